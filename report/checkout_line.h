#ifndef QUORIN_REPORT_CHECKOUT_LINE_H_
#define QUORIN_REPORT_CHECKOUT_LINE_H_

#include <string_view>

#include "platform/status.h"
#include "report/usage_tables.h"
#include "text/calendar.h"

namespace quorin {

// "user host display (v1.0) (server/27000 301), start Mon 5/12 9:05": appends
// a checkout record tied to the current feature. A line with one, two, or
// four and more names before the version ("user11 server19 (v61.3) ...")
// is split into user, host and display by their count. `now` is the local
// clock (its year completes the start date); `formats` gives the short date.
// A line ending in "(linger: N)" shows the day its borrow ends, any other
// linger part the period.
// Fails when the line cannot be read; the record appended stays with the
// fields set before the failure.
Status ParseCheckoutLine(std::string_view line, const DateTime& now,
                         const DateFormatter& formats, UsageTables& tables);

// ParseCheckoutLine reading every line through its token list, which it
// otherwise leaves to lines of other than the usual shape: for tests that
// compare the two readings.
Status ParseCheckoutLineByTokens(std::string_view line, const DateTime& now,
                                 const DateFormatter& formats, UsageTables& tables);

}  // namespace quorin

#endif  // QUORIN_REPORT_CHECKOUT_LINE_H_
