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

// How many bytes the snapshots waiting for a log that cannot be written
// may hold in memory, room included (at a large site, about a week of
// changes).
constexpr size_t kMaxPendingBytes = 64u << 20;

// The file in the HTML directory that keeps the waiting snapshots from one
// run of the program to the next.
constexpr char kWaitingFileName[] = "Quorin-Log-Waiting.txt";

// A changed snapshot that could not be appended yet (the log locked by
// another program, read-only, or a directory in its place), stamped with the
// time it was taken, waiting for the next cycle that can append it. Only
// its stamped lines are held: the snapshot itself is not needed again.
struct PendingSnapshot {
  std::string file;      // the day's log it belongs to
  std::string stamped;   // its lines as they go into the file
  bool headed = false;   // stamped starts with the header line of a new file
  bool saved = false;    // also kept in the waiting file by an earlier run
  bool fresh = false;    // taken in this cycle's step
};

// The daily usage log's state, kept from cycle to cycle.
struct UsageLog {
  std::string LogText;      // this run's snapshot, each line "***" fields CR LF
  // The snapshot last taken for the log: appended, or waiting to be. A
  // snapshot equal to it is not taken again. While the last one taken
  // waits (last_waits), it is held once, stamped, as pending.back(), and
  // LastLogText is empty; it is made again once that one is appended.
  std::string LastLogText;
  bool last_waits = false;
  std::vector<PendingSnapshot> pending;  // in the order they were taken
  size_t max_pending_bytes = kMaxPendingBytes;
  // The buffer of the last stamped snapshot appended, emptied, for the
  // next one: a large site's snapshot is megabytes, made every cycle.
  std::string spare_stamped;
  // The waiting file the saved snapshots were read from; empty when none.
  std::string waiting_file;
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
// configured, and the snapshot differs from the last one taken; a new file
// gets the header line first. All lines of a snapshot get the time of day
// `taken`, put in place of the "***" that opens each line.
//
// Fails when a file cannot be written: the snapshot waits in `pending`,
// stamped, and is appended at the next cycle that can, so every changed
// snapshot reaches the log once. Snapshots keep their order within each
// day's file, and one day's file that cannot be written holds back no
// other day's. When the waiting snapshots hold more memory than
// max_pending_bytes, the oldest are dropped (the newest always stays), so a
// log that stays broken cannot take all memory. A snapshot of the waiting
// file appended meanwhile is taken out of that file.
Status WriteUsageLog(Platform& platform, const Config& config, UsageLog& log,
                     const DateTime& taken);
// The same, taken now.
Status WriteUsageLog(Platform& platform, const Config& config, UsageLog& log);

// The memory the waiting snapshots hold, their room included.
size_t PendingBytes(const UsageLog& log);

// Where the waiting snapshots are kept between runs: the HTML directory.
std::string WaitingFilePath(const Config& config);

// At start: takes the last snapshot of today's log (config.LogFile) as the
// last one taken, so that an unchanged snapshot is not logged again after a
// restart, then reads the waiting file that the last run left and appends
// its snapshots first, in order, before any of this run. A waiting
// snapshot that its log already ends with (the last run ended between the
// append and the file's rewrite) is not appended again. The waiting file is
// rewritten with what still waits, emptied when nothing does. Fails when a
// waiting snapshot cannot be appended yet (it then waits in `pending`) or
// the waiting file cannot be rewritten.
Status ResumeUsageLog(Platform& platform, const Config& config, UsageLog& log);

// At stop: appends what waits, if it can, and keeps what still cannot be
// appended in the waiting file, replaced whole so that a stop cut short
// loses nothing the file held before. Nothing is written when nothing
// waits and no waiting file was read. Fails when the file cannot be
// written; the snapshots are then lost.
Status SaveWaitingSnapshots(Platform& platform, const Config& config, UsageLog& log);

}  // namespace quorin

#endif  // QUORIN_HTML_USAGE_LOG_H_
