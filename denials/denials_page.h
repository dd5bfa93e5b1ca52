#ifndef QUORIN_DENIALS_DENIALS_PAGE_H_
#define QUORIN_DENIALS_DENIALS_PAGE_H_

#include <string>

#include "denials/denial_summary.h"
#include "text/calendar.h"

namespace quorin {

// Appends the DENIALS page's body, which follows its head: a line with
// today's true and raw denials; today's true denials, newest first (Time in
// the locale's long form, User, Workstation, Feature, Product, Reason); per
// feature, sorted by product, the true denials, the distinct users turned
// away and the raw denials today, over 7 days and over 30 days; and, when
// some denials stand before the first TIMESTAMP of their log, a line
// saying how many are undated. Every text is escaped.
void AppendDenialsBody(const DenialsSummary& summary, const DateTime& today,
                       const DateFormatter& formats, std::string& page);

}  // namespace quorin

#endif  // QUORIN_DENIALS_DENIALS_PAGE_H_
