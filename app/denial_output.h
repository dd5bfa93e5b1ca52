#ifndef QUORIN_APP_DENIAL_OUTPUT_H_
#define QUORIN_APP_DENIAL_OUTPUT_H_

#include <string>
#include <string_view>

#include "config/config.h"
#include "denials/denial_step.h"
#include "platform/platform.h"
#include "text/calendar.h"

namespace quorin {

// The denials part of a report step, with "DebugLog:" set: reads what the
// debug logs gained, writes the DENIALS page and, unless `figures` is
// null, appends the denials' metrics to it. A page that cannot be written
// is reported (LogProblem) and costs that page only.
void UpdateDenials(Platform& platform, const Config& config, std::string_view banner,
                   const DateTime& now, DenialsState& state, std::string* figures);

}  // namespace quorin

#endif  // QUORIN_APP_DENIAL_OUTPUT_H_
