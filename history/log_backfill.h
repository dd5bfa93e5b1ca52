#ifndef QUORIN_HISTORY_LOG_BACKFILL_H_
#define QUORIN_HISTORY_LOG_BACKFILL_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "history/usage_history.h"

namespace quorin {

// The day a usage log is for, from its name "z_Log_yyyy-mm-dd.log"; empty
// for any other name.
std::optional<int64_t> UsageLogDay(std::string_view file_name);

// A day's figures as its usage log tells them. The log holds one snapshot of
// the checkouts each time they changed, every line of a snapshot stamped
// with the same time; a feature's peak is the most lines it has in one
// snapshot, first reached at that snapshot's time, and its product is the
// log's description. The log does not tell Issued nor full use: both stay
// unknown. Lines that are not checkout lines (the header, a cut line) are
// skipped.
DayRecord DayFromUsageLog(std::string_view log_text);

}  // namespace quorin

#endif  // QUORIN_HISTORY_LOG_BACKFILL_H_
