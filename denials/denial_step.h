#ifndef QUORIN_DENIALS_DENIAL_STEP_H_
#define QUORIN_DENIALS_DENIAL_STEP_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/config.h"
#include "denials/denial_log.h"
#include "denials/denial_summary.h"
#include "denials/denial_totals.h"
#include "platform/platform.h"
#include "platform/status.h"
#include "text/calendar.h"

namespace quorin {

// What the denials keep from one report step to the next.
struct DenialsState {
  std::map<std::string, DenialLog> logs;             // by path as configured
  std::vector<std::pair<std::string, bool>> read;    // each log of the key: read this step
  int64_t start = -1;  // seconds since 1970 of the first step; -1: none yet
  DenialSummariser summariser;  // made anew when the logs named change
  std::string page;             // the room the DENIALS page is made in
  DenialTotals totals;          // the true denials since the start, by feature
};

// The paths of "DebugLog:", separated as the server list is on this
// system (";" on Windows, ":" on POSIX), blanks around each dropped.
std::vector<std::string> DebugLogPaths(Platform& platform, const std::string& list);

// Reads what was added to each debug log of `config.DebugLog` (see
// ReadDebugLog) and sums up their denials for the day of `now`. A log no
// longer named is forgotten. The summary stays until the next call.
const DenialsSummary& ReadDenials(Platform& platform, const Config& config,
                                  const DateTime& now, DenialsState& state);

// Writes the DENIALS page (config.DenialsPage) with the head of the report's
// banner line `banner`, replaced whole. The page is made in `room`, which
// the caller keeps from step to step, so that a long day's page takes no
// new memory each time. Fails when it cannot be written.
Status WriteDenialsPage(Platform& platform, const Config& config, std::string_view banner,
                        const DateTime& now, const DenialsSummary& summary, std::string& room);

}  // namespace quorin

#endif  // QUORIN_DENIALS_DENIAL_STEP_H_
