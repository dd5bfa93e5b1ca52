#ifndef QUORIN_HTML_USAGE_LOG_H_
#define QUORIN_HTML_USAGE_LOG_H_

#include <string>

#include "config/config.h"
#include "platform/platform.h"
#include "platform/status.h"
#include "report/usage_tables.h"

namespace quorin {

// The daily usage log's state, kept from cycle to cycle.
struct UsageLog {
  std::string LogText;      // this run's snapshot, each line "***" fields CR LF
  std::string LastLogText;  // the snapshot last written to the log
};

// The snapshot line of one checkout: the time placeholder "***" directly
// followed by its eleven fields joined by TAB, then CR LF. When the line is
// written, the placeholder becomes "hh:mm:ss" and a TAB.
std::string LogLine(const CheckoutRecord& checkout);
// The same line, appended to the snapshot `log_text`.
void AppendLogLine(const CheckoutRecord& checkout, std::string& log_text);

// Appends LogText to the day's log file when logging is on, a log file is
// configured, and the snapshot differs from the last one written; a new file
// gets the header line first. All lines of a snapshot get the same time of
// day, put in place of the "***" that opens each line. Fails when the file
// cannot be written, leaving LastLogText as it was so the next cycle tries
// again.
Status WriteUsageLog(Platform& platform, const Config& config, UsageLog& log);

}  // namespace quorin

#endif  // QUORIN_HTML_USAGE_LOG_H_
