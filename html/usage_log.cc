#include "html/usage_log.h"

#include <algorithm>

#include "text/calendar.h"
#include "text/text.h"

namespace quorin {
namespace {

constexpr char kPlaceholder[] = "***";

constexpr char kHeaderLine[] =
    "Time\tName\tHost\tDisp\tVers\tServ\tPort\tHand\tStrt\tLing\tFeat\tDesc\r\n";
constexpr size_t kHeaderBytes = sizeof kHeaderLine - 1;

// The fields of a snapshot line that a TAB follows, in their order; the
// description ends the line. The loops over them are unrolled: left as
// loops by the compiler, their counting and jumping cost about a fifth of
// the line.
constexpr Field CheckoutRecord::*kTabbedFields[] = {
    &CheckoutRecord::UserName,   &CheckoutRecord::UserHost,   &CheckoutRecord::Display,
    &CheckoutRecord::Version,    &CheckoutRecord::ServerHost, &CheckoutRecord::ServerPort,
    &CheckoutRecord::Handle,     &CheckoutRecord::StartTime,  &CheckoutRecord::Linger,
    &CheckoutRecord::FeatureName};

// The bytes of a checkout's snapshot line, known before it is written.
size_t LogLineBytes(const CheckoutRecord& checkout) {
  size_t bytes = std::string_view(kPlaceholder).size() + checkout.Description.size() +
                 std::string_view(kCrLf).size();
#pragma GCC unroll 10
  for (Field CheckoutRecord::*field : kTabbedFields) bytes += (checkout.*field).size() + 1;
  return bytes;
}

// Writes the line from `out` on, into LogLineBytes of room, and returns
// its end.
char* WriteLogLine(const CheckoutRecord& checkout, char* out) {
  out = CopyText(kPlaceholder, out);
#pragma GCC unroll 10
  for (Field CheckoutRecord::*field : kTabbedFields) {
    out = CopyText(checkout.*field, out);
    *out++ = '\t';
  }
  out = CopyText(checkout.Description, out);
  return CopyText(kCrLf, out);
}

// Appends the snapshot to `out` with the time of day put in place of the
// placeholder that opens each line. A "***" inside a field is data and stays.
void AppendStamped(const std::string& log_text, const std::string& clock, std::string& out) {
  out.reserve(out.size() + log_text.size() + log_text.size() / 8);
  // A line at a time through a buffer: three appends a line cost more than
  // copying the line.
  BufferedText stamped(out);
  const std::string_view text = log_text;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    end = end == std::string_view::npos ? text.size() : end + 2;
    std::string_view line = text.substr(start, end - start);
    char* at = stamped.Room(clock.size() + 1 + line.size());
    if (line.substr(0, 3) == kPlaceholder) {
      at = CopyText(clock, at);
      *at++ = '\t';
      line.remove_prefix(3);
    }
    stamped.Wrote(CopyText(line, at));
    start = end;
  }
  stamped.Flush();
}

// The snapshot the log holds or will hold once the waiting ones are in.
const std::string& LastTaken(const UsageLog& log) {
  return log.pending.empty() ? log.LastLogText : log.pending.back().snapshot;
}

bool ShouldWrite(const Config& config, const UsageLog& log) {
  return config.Logging > 0 && !config.LogFile.empty() && log.LogText != LastTaken(log);
}

// Appends the waiting snapshots in order, each after the header when its
// file is new, until one fails. Each one appended becomes LastLogText.
Status AppendPending(Platform& platform, UsageLog& log) {
  size_t done = 0;
  Status status;
  for (; done < log.pending.size(); ++done) {
    PendingSnapshot& next = log.pending[done];
    // A new file starts with the header, written in the same append.
    const bool new_file = !platform.FileExists(next.file);
    if (new_file && !next.headed) next.stamped.insert(0, kHeaderLine);
    if (!new_file && next.headed) next.stamped.erase(0, kHeaderBytes);
    next.headed = new_file;
    if (!next.stamped.empty()) status = platform.AppendFile(next.file, next.stamped);
    if (!status.ok()) break;
    // The snapshot moves over instead of being copied, and the buffers it
    // leaves are kept for the next cycle's snapshot.
    log.LastLogText.swap(next.snapshot);
    next.snapshot.clear();
    if (next.snapshot.capacity() > log.LogText.capacity()) log.LogText.swap(next.snapshot);
    next.stamped.clear();
    if (next.stamped.capacity() > log.spare_stamped.capacity()) log.spare_stamped.swap(next.stamped);
  }
  log.pending.erase(log.pending.begin(), log.pending.begin() + static_cast<std::ptrdiff_t>(done));
  return status;
}

// Drops the oldest waiting snapshots beyond the limit; false when it had to.
bool TrimPending(UsageLog& log) {
  size_t bytes = 0;
  for (const PendingSnapshot& waiting : log.pending) bytes += waiting.stamped.size();
  size_t dropped = 0;
  while (bytes > log.max_pending_bytes && dropped + 1 < log.pending.size()) {
    bytes -= log.pending[dropped++].stamped.size();
  }
  log.pending.erase(log.pending.begin(),
                    log.pending.begin() + static_cast<std::ptrdiff_t>(dropped));
  return dropped == 0;
}

}  // namespace

std::string LogLine(const CheckoutRecord& checkout) {
  std::string line;
  AppendLogLine(checkout, line);
  return line;
}

void AppendLogLine(const CheckoutRecord& checkout, std::string& log_text) {
  // The room is made once and the fields copied into it, instead of two
  // appends a field.
  const size_t start = log_text.size();
  log_text.resize(start + LogLineBytes(checkout));
  WriteLogLine(checkout, &log_text[start]);
}

void AppendLogLine(const CheckoutRecord& checkout, BufferedText& log_text) {
  log_text.Wrote(WriteLogLine(checkout, log_text.Room(LogLineBytes(checkout))));
}

Status WriteUsageLog(Platform& platform, const Config& config, UsageLog& log) {
  if (ShouldWrite(config, log)) {
    PendingSnapshot taken{config.LogFile, std::string(), std::string()};
    taken.stamped.swap(log.spare_stamped);
    AppendStamped(log.LogText, FormatClock(platform.Now()), taken.stamped);
    // The snapshot moves over instead of being copied; LogText keeps the
    // old buffer for the next run to fill.
    taken.snapshot.swap(log.LogText);
    log.LogText.clear();
    log.pending.push_back(std::move(taken));
  }
  // Waiting snapshots are tried even while logging is off: they were taken
  // while it was on.
  Status status = AppendPending(platform, log);
  if (!TrimPending(log)) {
    return Status::Error(status.message() + "; the oldest waiting snapshots were dropped");
  }
  return status;
}

}  // namespace quorin
