#ifndef QUORIN_DENIALS_DENIAL_LOG_H_
#define QUORIN_DENIALS_DENIAL_LOG_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "logfile/growing_file.h"
#include "platform/platform.h"

namespace quorin {

// Texts that come again and again (users, hosts, features, reasons), each
// kept once and named by its number.
class NameTable {
 public:
  uint32_t Add(std::string_view text);
  const std::string& operator[](uint32_t id) const { return texts_[id]; }

 private:
  std::vector<std::string> texts_;
  std::unordered_map<std::string, uint32_t> ids_;
};

// A request that the licence server turned away.
struct Denial {
  int32_t day = 0;      // days since 1970-01-01; meaningless unless `dated`
  int32_t seconds = 0;  // time of day
  int64_t along = 0;    // seconds along the log, for the nearness of an OUT
  uint32_t user = 0, host = 0, feature = 0, reason = 0;  // in DenialLog::names
  bool dated = false;
  bool true_denial = true;
};

// A request denied although an OUT of the same user@host stands this many
// seconds before it, or this many after it, got its seat: products ask for
// several features in turn, and a denial of one is followed by the grant of
// another.
inline constexpr int64_t kOutBeforeSeconds = 5;
inline constexpr int64_t kOutAfterSeconds = 2;

// The denials of one licence server debug log, read line by line, and what
// the reader needs to go on with the next lines.
//
// Dating: a TIMESTAMP line gives the date at its time; a later line whose
// time of day goes back from the line before it is on the next day. Lines
// before the first TIMESTAMP are dated back from it the same way once it
// comes; until then they are undated.
struct DenialLog {
  GrowingFile file;
  NameTable names;
  std::vector<Denial> denials;  // in log order
  // The time along the log of the last OUT of each user@host.
  std::unordered_map<uint64_t, int64_t> last_out;
  int64_t day_along = 0;  // days stepped since the first line
  int32_t last_seconds = -1;
  std::optional<int64_t> day_shift;  // date minus day_along, from the last TIMESTAMP
  bool reason_pending = false;       // the last line was a denial without its reason
  bool missing_reported = false;
  // Goes up whenever denials read before may have changed other than by
  // the truth of those not yet settled: the log read again from its start
  // (Clear), or its undated denials dated by the first TIMESTAMP. Kept
  // across Clear, so that whoever counted denials knows to count afresh.
  uint64_t epoch = 0;
  // The lowest index of `denials` whose truth or date changed since the
  // summary last kept its past counts.
  size_t changed_from = SIZE_MAX;

  // Reads one line into the denials.
  void ReadLine(std::string_view line);
  // Reads every line of `text`.
  void ReadText(std::string_view text);
  // Forgets everything read, keeping `missing_reported`.
  void Clear();

  // The number of leading denials that no later line can change: an OUT
  // takes the truth only from denials at most kOutAfterSeconds before it,
  // and lines only go on.
  size_t Settled() const;

  size_t TrueCount() const;
  size_t UndatedCount() const;
};

// How far a count has gone through a log's settled denials, so that a
// count beside the summary takes each settled denial once.
struct SettledMark {
  uint64_t epoch = 0;
  size_t next = 0;  // the first denial not looked at yet
};

// Calls `count(denial)` for each dated denial of `log` settled since `mark`
// and moves the mark past them. When the log's epoch moved on (read again
// from its start, or its first denials dated), `afresh()` is called first
// and the log is gone through again from its first denial.
template <typename Afresh, typename Count>
void CountSettled(const DenialLog& log, SettledMark& mark, Afresh afresh, Count count) {
  if (mark.epoch != log.epoch) {
    afresh();
    mark = SettledMark{log.epoch, 0};
  }
  const size_t settled = log.Settled();
  for (; mark.next < settled; ++mark.next) {
    if (log.denials[mark.next].dated) count(log.denials[mark.next]);
  }
}

// Reads the lines added to the debug log at `path` since the last call into
// `log`: only the complete lines; an unfinished last line is read once it
// is whole. A log that shrank or was rewritten is read again from its start.
// A log that cannot be read keeps what was read before it went, and is
// reported (LogProblem) once until it can be read again. A large log is
// read a few MB at a time, never held whole. False when it cannot be read.
bool ReadDebugLog(Platform& platform, const std::string& path, DenialLog& log);

}  // namespace quorin

#endif  // QUORIN_DENIALS_DENIAL_LOG_H_
