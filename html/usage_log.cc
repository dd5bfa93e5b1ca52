#include "html/usage_log.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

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

// Puts the time of day `clock` and a TAB in place of the placeholder that
// opens each line of the snapshot `text`, in the snapshot's own buffer: at a
// large site it is a hundred megabytes or more, and a stamped copy beside
// it would hold as much again at the busiest moment of the cycle. A "***"
// inside a field is data and stays. `room` bytes more are left free at its
// end, for the header line that a new file starts with.
void StampInPlace(std::string& text, const std::string& clock, size_t room) {
  const std::string_view placeholder = kPlaceholder;
  std::vector<size_t> stamped;  // where the lines that get a time start
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find(kCrLf, start);
    if (text.compare(start, placeholder.size(), placeholder) == 0) stamped.push_back(start);
    start = end == std::string::npos ? text.size() : end + 2;
  }
  const size_t grow = clock.size() + 1 - placeholder.size();
  const size_t old_size = text.size();
  text.reserve(old_size + grow * stamped.size() + room);
  text.resize(old_size + grow * stamped.size());
  // From the end, so that each line moves into room that was already moved.
  char* const data = &text[0];
  size_t from_end = old_size;
  size_t to_end = text.size();
  for (size_t i = stamped.size(); i-- > 0;) {
    const size_t rest = stamped[i] + placeholder.size();
    to_end -= from_end - rest;
    std::memmove(data + to_end, data + rest, from_end - rest);
    data[--to_end] = '\t';
    to_end -= clock.size();
    std::memcpy(data + to_end, clock.data(), clock.size());
    from_end = stamped[i];
  }
}

// The snapshot of the stamped lines `text` holds from `from` on, all
// stamped with one time, made in the same buffer: each line's time and its
// TAB put back to the placeholder. What comes before `from` is dropped.
void UnstampInPlace(std::string& text, size_t from) {
  const std::string_view placeholder = kPlaceholder;
  char* const data = &text[0];
  size_t to = 0;
  for (size_t start = from; start < text.size();) {
    size_t end = text.find(kCrLf, start);
    end = end == std::string::npos ? text.size() : end + 2;
    size_t rest = text.find('\t', start);
    // A stamped line's time is longer than the placeholder, so the line
    // never moves over bytes not yet read.
    if (rest < end && rest - start >= placeholder.size()) {
      std::memcpy(data + to, placeholder.data(), placeholder.size());
      to += placeholder.size();
      ++rest;
    } else {
      rest = start;
    }
    std::memmove(data + to, data + rest, end - rest);
    to += end - rest;
    start = end;
  }
  text.resize(to);
}

// The lines of a waiting snapshot, without the header of a new file.
std::string_view StampedLines(const PendingSnapshot& waiting) {
  return std::string_view(waiting.stamped).substr(waiting.headed ? kHeaderBytes : 0);
}

// True when the snapshot `log_text` has the lines of `stamped` but for
// their times: each line's "***" against a time of day and its TAB.
bool SameButTimes(std::string_view log_text, std::string_view stamped) {
  constexpr size_t kTimeBytes = 9;  // "hh:mm:ss" TAB
  const size_t placeholder = std::string_view(kPlaceholder).size();
  while (!log_text.empty()) {
    if (log_text.substr(0, placeholder) != kPlaceholder || stamped.size() < kTimeBytes) {
      return false;
    }
    size_t end = log_text.find("\r\n");
    end = end == std::string_view::npos ? log_text.size() : end + 2;
    const std::string_view rest = log_text.substr(placeholder, end - placeholder);
    if (stamped.substr(kTimeBytes, rest.size()) != rest) return false;
    log_text.remove_prefix(end);
    stamped.remove_prefix(std::min(stamped.size(), kTimeBytes + rest.size()));
  }
  return stamped.empty();
}

bool SameAsLastTaken(const UsageLog& log) {
  if (!log.last_waits || log.pending.empty()) return log.LogText == log.LastLogText;
  return SameButTimes(log.LogText, StampedLines(log.pending.back()));
}

bool ShouldWrite(const Config& config, const UsageLog& log) {
  return config.Logging > 0 && !config.LogFile.empty() && !SameAsLastTaken(log);
}

std::string LastSnapshot(std::string_view text, bool* whole = nullptr);

// Appends one waiting snapshot, after the header when its file is new.
Status AppendOne(Platform& platform, PendingSnapshot& next) {
  // A new file starts with the header, written in the same append.
  const bool new_file = !platform.FileExists(next.file);
  if (new_file && !next.headed) next.stamped.insert(0, kHeaderLine);
  if (!new_file && next.headed) next.stamped.erase(0, kHeaderBytes);
  next.headed = new_file;
  if (next.stamped.empty()) return Status::Ok();
  return platform.AppendFile(next.file, next.stamped);
}

// Keeps the buffer of a snapshot appended for the next one, when larger.
void Recycle(PendingSnapshot& done, UsageLog& log) {
  done.stamped.clear();
  if (done.stamped.capacity() > log.spare_stamped.capacity()) log.spare_stamped.swap(done.stamped);
}

// Appends the waiting snapshots in order. Once one of a file fails, the
// later ones of that file wait behind it, but those of other files (another
// day's log) are still tried. The status is that of the first failure.
Status AppendPending(Platform& platform, UsageLog& log) {
  std::vector<std::string> blocked;
  Status first_failure;
  size_t kept = 0;
  for (size_t i = 0; i < log.pending.size(); ++i) {
    PendingSnapshot& next = log.pending[i];
    if (std::find(blocked.begin(), blocked.end(), next.file) == blocked.end()) {
      Status status = AppendOne(platform, next);
      if (status.ok()) {
        if (next.fresh && i + 1 == log.pending.size()) {
          // The snapshot just taken goes back to what it was, in its own
          // buffer, to compare the next one with.
          UnstampInPlace(next.stamped, next.headed ? kHeaderBytes : 0);
          log.LastLogText.swap(next.stamped);
          continue;
        }
        if (log.last_waits && i + 1 == log.pending.size()) {
          log.LastLogText = LastSnapshot(StampedLines(next));
          log.last_waits = false;
        }
        Recycle(next, log);
        continue;
      }
      blocked.push_back(next.file);
      if (first_failure.ok()) first_failure = status;
    }
    if (kept != i) log.pending[kept] = std::move(next);
    ++kept;
  }
  log.pending.erase(log.pending.begin() + static_cast<std::ptrdiff_t>(kept), log.pending.end());
  return first_failure;
}

// The memory a waiting snapshot holds. The room of a string counts: a
// buffer grown for a larger snapshot holds all of it.
size_t HeldBytes(const PendingSnapshot& waiting) {
  return sizeof waiting + waiting.file.capacity() + waiting.stamped.capacity();
}

// A snapshot that waits gives back the room it does not use.
void GiveBackRoom(UsageLog& log) {
  for (PendingSnapshot& waiting : log.pending) {
    if (waiting.stamped.capacity() > waiting.stamped.size() + waiting.stamped.size() / 8) {
      waiting.stamped.shrink_to_fit();
    }
  }
}

// The memory a snapshot will hold while it waits for `file`, about.
size_t StampedRoom(const std::string& log_text, const std::string& file) {
  return sizeof(PendingSnapshot) + file.size() + kHeaderBytes + log_text.size() +
         log_text.size() / 8;
}

// Drops the oldest waiting snapshots until `room` more fits within the
// limit, keeping the largest buffer dropped for the next snapshot, so that
// a log that stays blocked neither holds more than the limit nor makes and
// frees megabytes every cycle. True when it dropped any.
bool MakeRoom(size_t room, UsageLog& log) {
  size_t bytes = PendingBytes(log);
  size_t dropped = 0;
  while (dropped < log.pending.size() && bytes + room > log.max_pending_bytes) {
    PendingSnapshot& oldest = log.pending[dropped++];
    bytes -= HeldBytes(oldest);
    Recycle(oldest, log);
  }
  log.pending.erase(log.pending.begin(),
                    log.pending.begin() + static_cast<std::ptrdiff_t>(dropped));
  return dropped > 0;
}

// Stamps LogText, in its own buffer, into a new waiting snapshot, which
// becomes the last taken. LogText gets the buffer of the snapshot taken
// before (or a larger spare one) for the next run to fill.
void Take(const Config& config, const DateTime& taken, UsageLog& log) {
  PendingSnapshot next;
  next.file = config.LogFile;
  next.fresh = true;
  StampInPlace(log.LogText, FormatClock(taken), kHeaderBytes);
  next.stamped.swap(log.LogText);
  log.LogText.swap(log.LastLogText);
  if (log.spare_stamped.capacity() > log.LogText.capacity()) log.LogText.swap(log.spare_stamped);
  log.LogText.clear();
  log.last_waits = false;
  log.pending.push_back(std::move(next));
}

// The last snapshot taken waits: it is held once, as it waits, and
// LastLogText gives its buffer to LogText for the next snapshot.
void HoldLastOnce(UsageLog& log) {
  log.pending.back().fresh = false;
  log.LastLogText.clear();
  if (log.LastLogText.capacity() > log.LogText.capacity()) log.LogText.swap(log.LastLogText);
  std::string().swap(log.LastLogText);
  log.last_waits = true;
}

// Drops the oldest waiting snapshots beyond the limit; false when it had to.
bool TrimPending(UsageLog& log) {
  size_t bytes = PendingBytes(log);
  size_t dropped = 0;
  while (bytes > log.max_pending_bytes && dropped + 1 < log.pending.size()) {
    bytes -= HeldBytes(log.pending[dropped++]);
  }
  log.pending.erase(log.pending.begin(),
                    log.pending.begin() + static_cast<std::ptrdiff_t>(dropped));
  return dropped == 0;
}

// ---- The waiting file ----

// A line of the waiting file that starts the snapshot of the log it names;
// the snapshot's stamped lines follow, without the header. A stamped line
// starts with a time of day, never with this.
constexpr std::string_view kWaitingFor = "Log file: ";

size_t SavedCount(const UsageLog& log) {
  return static_cast<size_t>(std::count_if(log.pending.begin(), log.pending.end(),
                                           [](const PendingSnapshot& p) { return p.saved; }));
}

// The waiting file's text for the snapshots that `keep` selects.
template <typename Keep>
std::string WaitingText(const UsageLog& log, Keep keep) {
  // Sized first: tens of megabytes may wait, and a text grown by doubling
  // would hold them up to three times over while it is made.
  size_t size = 0;
  for (const PendingSnapshot& waiting : log.pending) {
    if (!keep(waiting)) continue;
    size += kWaitingFor.size() + waiting.file.size() + 2 + waiting.stamped.size();
  }
  std::string text;
  text.reserve(size);
  for (const PendingSnapshot& waiting : log.pending) {
    if (!keep(waiting)) continue;
    text.append(kWaitingFor).append(waiting.file).append(kCrLf);
    text.append(std::string_view(waiting.stamped).substr(waiting.headed ? kHeaderBytes : 0));
  }
  return text;
}

// The snapshots of a waiting file, in order, marked as saved.
std::vector<PendingSnapshot> ReadWaiting(std::string_view text) {
  // Twice over the text: first the size of each snapshot, then its lines
  // into a buffer of that size, so that what waits is held once, not in
  // buffers grown by doubling.
  std::vector<PendingSnapshot> read;
  std::vector<size_t> sizes;
  ForEachLine(text, [&](std::string_view line) {
    if (line.substr(0, kWaitingFor.size()) == kWaitingFor) {
      read.emplace_back();
      read.back().file = std::string(line.substr(kWaitingFor.size()));
      read.back().saved = true;
      sizes.push_back(0);
    } else if (!line.empty() && !read.empty()) {
      sizes.back() += line.size() + 2;  // the line and its CR LF
    }
  });
  for (size_t i = 0; i < read.size(); ++i) read[i].stamped.reserve(sizes[i]);
  size_t at = 0;
  ForEachLine(text, [&](std::string_view line) {
    if (line.substr(0, kWaitingFor.size()) == kWaitingFor) {
      ++at;
    } else if (!line.empty() && at > 0) {
      read[at - 1].stamped.append(line).append(kCrLf);
    }
  });
  return read;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The last `bytes` bytes of a file (all of it when shorter), or empty when
// it cannot be read.
std::optional<std::string> ReadTail(Platform& platform, const std::string& path, size_t bytes) {
  const std::optional<uint64_t> size = platform.FileSize(path);
  if (!size) return std::nullopt;
  return platform.ReadFileFrom(path, *size > bytes ? *size - bytes : 0);
}

// Leaves out the waiting snapshots of `file` that it holds already: all up
// to the last one it ends with. An empty snapshot tells nothing.
void LeaveOutAppended(Platform& platform, const std::string& file,
                      std::vector<PendingSnapshot>& read) {
  // Only the end of the log can match: a day's log may be far larger than
  // memory should hold.
  size_t longest = 0;
  for (const PendingSnapshot& waiting : read) {
    if (waiting.file == file) longest = std::max(longest, waiting.stamped.size());
  }
  std::optional<std::string> log = ReadTail(platform, file, longest);
  if (!log) return;
  size_t last = read.size();
  for (size_t i = 0; i < read.size(); ++i) {
    if (read[i].file == file && !read[i].stamped.empty() && EndsWith(*log, read[i].stamped)) {
      last = i;
    }
  }
  if (last == read.size()) return;
  size_t kept = 0;
  for (size_t i = 0; i < read.size(); ++i) {
    if (i <= last && read[i].file == file) continue;
    if (kept != i) read[kept] = std::move(read[i]);
    ++kept;
  }
  read.erase(read.begin() + static_cast<std::ptrdiff_t>(kept), read.end());
}

// The snapshot whose stamped lines end `text`: the last lines that share
// one time of day, each line's time put back to the placeholder. Empty
// when the text ends with the header or holds no stamped line.
//
// `whole` is cleared when the snapshot may begin before `text` does (its
// lines reach the start of a text that is only the end of the file).
std::string LastSnapshot(std::string_view text, bool* whole) {
  std::vector<std::string_view> lines;
  ForEachLine(text, [&](std::string_view line) {
    if (!line.empty()) lines.push_back(line);
  });
  size_t first = lines.size();
  std::string_view time;
  while (first > 0) {
    const std::string_view line = lines[first - 1];
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) break;
    if (first < lines.size() && line.substr(0, tab) != time) break;
    time = line.substr(0, tab);
    --first;
  }
  if (first < lines.size() && time == "Time") return std::string();  // the header alone
  if (whole != nullptr) *whole = first > 0;
  std::string snapshot;
  for (size_t i = first; i < lines.size(); ++i) {
    snapshot.append(kPlaceholder).append(lines[i].substr(lines[i].find('\t') + 1)).append(kCrLf);
  }
  return snapshot;
}

// The last snapshot with checkouts taken for today's log: the newest
// waiting one for it, else the one its file ends with. (A snapshot without
// checkouts leaves nothing in the file, so the file cannot tell one.)
std::string LastTakenToday(Platform& platform, const Config& config, const UsageLog& log) {
  for (auto it = log.pending.rbegin(); it != log.pending.rend(); ++it) {
    const std::string_view lines = std::string_view(it->stamped).substr(it->headed ? kHeaderBytes : 0);
    if (it->file == config.LogFile && !lines.empty()) return LastSnapshot(lines);
  }
  // Read from the end, more each time until the last snapshot starts
  // within what was read: a day's log may be gigabytes at a large site.
  const std::optional<uint64_t> size = platform.FileSize(config.LogFile);
  if (!size) return std::string();
  for (uint64_t bytes = uint64_t{1} << 20;; bytes *= 2) {
    const uint64_t from = *size > bytes ? *size - bytes : 0;
    std::optional<std::string> tail = platform.ReadFileFrom(config.LogFile, from);
    if (!tail) return std::string();
    std::string_view lines = *tail;
    if (from > 0) {  // the first line may be cut: begin after it
      const size_t end = lines.find('\n');
      lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
    }
    bool whole = true;
    std::string snapshot = LastSnapshot(lines, &whole);
    if (whole || from == 0) return snapshot;
  }
}

// Rewrites the waiting file with the saved snapshots still waiting, after
// some of them were appended or dropped.
Status RewriteWaiting(Platform& platform, UsageLog& log) {
  Status status = platform.ReplaceFile(
      log.waiting_file, WaitingText(log, [](const PendingSnapshot& p) { return p.saved; }));
  if (!status.ok()) return Status::Error("waiting file not rewritten: " + status.message());
  if (SavedCount(log) == 0) log.waiting_file.clear();
  return status;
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

Status WriteUsageLog(Platform& platform, const Config& config, UsageLog& log,
                     const DateTime& taken) {
  const size_t saved = SavedCount(log);
  // Waiting snapshots are tried first, and even while logging is off: they
  // were taken while it was on.
  Status status = AppendPending(platform, log);
  bool dropped = false;
  if (ShouldWrite(config, log)) {
    // A snapshot that may have to wait is given room within the cap before
    // it is made, in the buffer of the oldest one dropped for it.
    if (!status.ok()) dropped = MakeRoom(StampedRoom(log.LogText, config.LogFile), log);
    Take(config, taken, log);
    status = AppendPending(platform, log);
    if (!log.pending.empty() && log.pending.back().fresh) HoldLastOnce(log);
  }
  GiveBackRoom(log);
  if (!TrimPending(log)) dropped = true;
  if (dropped) {
    status = Status::Error(status.message() + "; the oldest waiting snapshots were dropped");
  }
  if (SavedCount(log) == saved) return status;
  Status rewritten = RewriteWaiting(platform, log);
  if (status.ok()) return rewritten;
  return status;
}

Status WriteUsageLog(Platform& platform, const Config& config, UsageLog& log) {
  return WriteUsageLog(platform, config, log, platform.Now());
}

size_t PendingBytes(const UsageLog& log) {
  size_t bytes = 0;
  for (const PendingSnapshot& waiting : log.pending) bytes += HeldBytes(waiting);
  return bytes;
}

std::string WaitingFilePath(const Config& config) { return config.HtmlPath + kWaitingFileName; }

Status ResumeUsageLog(Platform& platform, const Config& config, UsageLog& log) {
  const std::string path = WaitingFilePath(config);
  std::optional<std::string> text = platform.ReadFile(path);
  std::vector<PendingSnapshot> read = text ? ReadWaiting(*text) : std::vector<PendingSnapshot>();
  const bool saved_any = text && !text->empty();
  text.reset();  // the snapshots hold it now: not twice in memory
  const size_t saved = read.size() + SavedCount(log);
  std::vector<std::string> files;
  for (const PendingSnapshot& waiting : read) {
    if (std::find(files.begin(), files.end(), waiting.file) == files.end()) {
      files.push_back(waiting.file);
    }
  }
  for (const std::string& file : files) LeaveOutAppended(platform, file, read);
  // The saved snapshots were taken before any of this run.
  log.pending.insert(log.pending.begin(), std::make_move_iterator(read.begin()),
                     std::make_move_iterator(read.end()));
  if (saved_any) log.waiting_file = path;
  if (!config.LogFile.empty()) {
    log.LastLogText = LastTakenToday(platform, config, log);
    log.last_waits = false;
  }
  Status status = AppendPending(platform, log);
  GiveBackRoom(log);
  if (log.waiting_file.empty()) return status;
  // Rewritten whatever was appended: snapshots the log held already were
  // left out above. A file that still holds exactly what waits is left be.
  if (SavedCount(log) == saved && saved > 0) return status;
  Status rewritten = RewriteWaiting(platform, log);
  return status.ok() ? rewritten : status;
}

Status SaveWaitingSnapshots(Platform& platform, const Config& config, UsageLog& log) {
  if (!log.pending.empty()) AppendPending(platform, log);
  if (log.pending.empty() && log.waiting_file.empty()) return Status::Ok();
  if (log.waiting_file.empty()) log.waiting_file = WaitingFilePath(config);
  for (PendingSnapshot& waiting : log.pending) waiting.saved = true;
  return RewriteWaiting(platform, log);
}

}  // namespace quorin
