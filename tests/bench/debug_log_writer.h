#ifndef QUORIN_TESTS_BENCH_DEBUG_LOG_WRITER_H_
#define QUORIN_TESTS_BENCH_DEBUG_LOG_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "text/calendar.h"

namespace quorin {
namespace bench {

// Lines of a licence server debug log of a busy site: 400 users on 60
// features, a line every 1 to 6 seconds; one line in ten a denial, the
// others seats taken and given back; a TIMESTAMP every 4 hours. The same
// lines each time.
class DebugLogWriter {
 public:
  // The first line stands on `first_day` (days since 1970-01-01).
  explicit DebugLogWriter(int64_t first_day) : first_day_(first_day) {}

  // The next `count` lines, CR LF ended.
  std::string Lines(size_t count);

  // Writes lines to `path` until it holds `megabytes` MB. False when it
  // cannot be written.
  bool WriteLog(const std::string& path, size_t megabytes);

  // A quiet time: the next line stands `seconds` after the first day's
  // midnight, when that is later than the last line and less than a day
  // after it (so that the log's dates still follow).
  void SkipTo(int64_t seconds);

  // Seconds from the first day's midnight to the last line.
  int64_t seconds() const { return seconds_; }

  // The date and time of the last line.
  DateTime Now() const;

 private:
  const char* Clock();

  int64_t first_day_;
  std::mt19937 random_{27};
  int64_t seconds_ = 0;
  int64_t stamped_ = -1;
  char clock_[16];
};

}  // namespace bench
}  // namespace quorin

#endif  // QUORIN_TESTS_BENCH_DEBUG_LOG_WRITER_H_
