#include "denials/denial_log.h"

#include <algorithm>

#include "denials/debug_line.h"
#include "text/text.h"

namespace quorin {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// A large log (a year of a busy site is a few hundred MB) is read this
// much at a time, so that it is never held whole.
constexpr size_t kPieceBytes = 4u << 20;

uint64_t WhoKey(uint32_t user, uint32_t host) {
  return (static_cast<uint64_t>(user) << 32) | host;
}

// Moves the day on where the time of day goes back, and gives the line's
// time along the log.
int64_t StepClock(int32_t seconds, DenialLog& log) {
  if (log.last_seconds >= 0 && seconds < log.last_seconds) ++log.day_along;
  log.last_seconds = seconds;
  return log.day_along * kSecondsPerDay + seconds;
}

// The first TIMESTAMP dates the lines before it, counting back.
void ReadTimestamp(const DebugLine& line, DenialLog& log) {
  const bool first = !log.day_shift;
  log.day_shift = line.date - log.day_along;
  if (!first) return;
  log.changed_from = 0;
  ++log.epoch;
  for (Denial& denial : log.denials) {
    denial.day = static_cast<int32_t>(denial.along / kSecondsPerDay + *log.day_shift);
    denial.dated = true;
  }
}

// An OUT takes the truth from the denials of its user@host that stand at
// most kOutAfterSeconds before it.
void ReadOut(const DebugLine& line, int64_t along, DenialLog& log) {
  const uint64_t who = WhoKey(log.names.Add(line.user), log.names.Add(line.host));
  log.last_out[who] = along;
  for (size_t i = log.denials.size(); i-- > 0;) {
    Denial& d = log.denials[i];
    if (d.along < along - kOutAfterSeconds) break;
    if (WhoKey(d.user, d.host) != who || !d.true_denial) continue;
    d.true_denial = false;
    log.changed_from = std::min(log.changed_from, i);
  }
}

void ReadDenied(const DebugLine& line, int64_t along, DenialLog& log) {
  Denial denial;
  denial.seconds = line.seconds;
  denial.along = along;
  denial.user = log.names.Add(line.user);
  denial.host = log.names.Add(line.host);
  denial.feature = log.names.Add(line.feature);
  denial.reason = log.names.Add(line.reason);
  if (log.day_shift) {
    denial.day = static_cast<int32_t>(log.day_along + *log.day_shift);
    denial.dated = true;
  }
  auto out = log.last_out.find(WhoKey(denial.user, denial.host));
  denial.true_denial = out == log.last_out.end() || out->second < along - kOutBeforeSeconds;
  log.denials.push_back(denial);
  log.reason_pending = line.reason.empty();
}

}  // namespace

uint32_t NameTable::Add(std::string_view text) {
  auto found = ids_.find(std::string(text));
  if (found != ids_.end()) return found->second;
  texts_.emplace_back(text);
  const uint32_t id = static_cast<uint32_t>(texts_.size() - 1);
  ids_.emplace(texts_.back(), id);
  return id;
}

void DenialLog::ReadLine(std::string_view text) {
  const DebugLine line = ReadDebugLine(text);
  if (line.kind == DebugKind::kReason) {
    if (reason_pending && !denials.empty()) denials.back().reason = names.Add(line.reason);
    reason_pending = false;
    return;
  }
  if (line.kind == DebugKind::kOther) return;
  reason_pending = false;
  const int64_t along = StepClock(line.seconds, *this);
  switch (line.kind) {
    case DebugKind::kTimestamp: return ReadTimestamp(line, *this);
    case DebugKind::kOut: return ReadOut(line, along, *this);
    case DebugKind::kDenied: return ReadDenied(line, along, *this);
    default: return;  // IN and UNSUPPORTED only move the clock
  }
}

void DenialLog::ReadText(std::string_view text) {
  ForEachLine(text, [&](std::string_view line) {
    if (!line.empty()) ReadLine(line);
  });
}

void DenialLog::Clear() {
  const bool reported = missing_reported;
  const uint64_t next_epoch = epoch + 1;
  *this = DenialLog();
  missing_reported = reported;
  epoch = next_epoch;
}

size_t DenialLog::Settled() const {
  const int64_t now = day_along * kSecondsPerDay + last_seconds;
  size_t i = denials.size();
  while (i > 0 && denials[i - 1].along >= now - kOutAfterSeconds) --i;
  return i;
}

size_t DenialLog::TrueCount() const {
  size_t count = 0;
  for (const Denial& denial : denials) count += denial.true_denial;
  return count;
}

size_t DenialLog::UndatedCount() const {
  size_t count = 0;
  for (const Denial& denial : denials) count += !denial.dated;
  return count;
}

bool ReadDebugLog(Platform& platform, const std::string& path, DenialLog& log) {
  for (;;) {
    std::string added;
    GrowingFile file = log.file;
    const Growth growth = ReadAddedBytes(platform, path, file, added, kPieceBytes);
    if (growth == Growth::kMissing) {
      if (!log.missing_reported) {
        platform.LogProblem("debug log cannot be read, retried each cycle: " + path);
      }
      log.missing_reported = true;
      return false;
    }
    log.missing_reported = false;
    if (growth == Growth::kRestart) {
      if (!log.file.path.empty()) {
        platform.LogProblem("debug log shorter or rewritten, read again from its start: " + path);
      }
      log.Clear();
    }
    log.file = file;
    const size_t complete = ConsumeCompleteLines(added, log.file);
    log.ReadText(std::string_view(added).substr(0, complete));
    if (added.size() < kPieceBytes) return true;
    // A piece without a line end is no line of the log's: passed over.
    if (complete == 0) ConsumeAll(added, log.file);
  }
}

}  // namespace quorin
