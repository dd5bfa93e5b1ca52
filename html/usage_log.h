#ifndef QUORIN_HTML_USAGE_LOG_H_
#define QUORIN_HTML_USAGE_LOG_H_

#include <string>
#include <vector>

#include "config/config.h"
#include "html/buffered_text.h"
#include "platform/platform.h"
#include "platform/status.h"
#include "report/usage_tables.h"

namespace quorin {

// How many bytes of stamped snapshots may wait for a log that cannot be
// written (at a large site, about a week of changes).
constexpr size_t kMaxPendingBytes = 64u << 20;

// A changed snapshot that could not be appended yet (the log locked by
// another program, read-only, or a directory in its place), stamped with the
// time it was taken, waiting for the next cycle that can append it.
struct PendingSnapshot {
  std::string file;      // the day's log it belongs to
  std::string snapshot;  // as LogText held it
  std::string stamped;   // its lines as they go into the file
  bool headed = false;   // stamped starts with the header line of a new file
};

// The daily usage log's state, kept from cycle to cycle.
struct UsageLog {
  std::string LogText;      // this run's snapshot, each line "***" fields CR LF
  std::string LastLogText;  // the snapshot last written to the log
  std::vector<PendingSnapshot> pending;  // oldest first
  size_t max_pending_bytes = kMaxPendingBytes;
  // The buffer of the last stamped snapshot appended, emptied, for the
  // next one: a large site's snapshot is megabytes, made every cycle.
  std::string spare_stamped;
};

// The snapshot line of one checkout: the time placeholder "***" directly
// followed by its eleven fields joined by TAB, then CR LF. When the line is
// written, the placeholder becomes "hh:mm:ss" and a TAB.
std::string LogLine(const CheckoutRecord& checkout);
// The same line, appended to the snapshot `log_text`.
void AppendLogLine(const CheckoutRecord& checkout, std::string& log_text);
// The same line, for a snapshot written line after line through a buffer
// (the Users table writes one a row).
void AppendLogLine(const CheckoutRecord& checkout, BufferedText& log_text);

// Appends LogText to the day's log file when logging is on, a log file is
// configured, and the snapshot differs from the last one written (or
// waiting to be); a new file gets the header line first. All lines of a
// snapshot get the same time of day, put in place of the "***" that opens
// each line.
//
// Fails when a file cannot be written, leaving LastLogText as it was: the
// snapshot waits in `pending`, stamped, and is appended before anything
// newer at the next cycle that can, so every changed snapshot reaches the
// log once, in order. Waiting snapshots beyond the limit are dropped,
// oldest first, so a log that stays broken cannot take all memory.
Status WriteUsageLog(Platform& platform, const Config& config, UsageLog& log);


}  // namespace quorin

#endif  // QUORIN_HTML_USAGE_LOG_H_
