/*
 * Generates synthetic licence-server debug log text from a fixed-seed generator and a seconds
 * counter measured from midnight of first_day_. Lines moves the counter forward and emits
 * TIMESTAMP and checkout lines. WriteLog calls Lines in batches until the file is large enough,
 * SkipTo opens a gap, and Now and Clock format the counter. The output therefore depends only on
 * first_day_ and the order of calls.
 */
#include "tests/bench/debug_log_writer.h"

#include <cstdio>
#include <fstream>

namespace quorin {
namespace bench {

std::string DebugLogWriter::Lines(size_t count) {
  std::string text;
  char line[200];
  for (size_t i = 0; i < count; ++i) {
    seconds_ += 1 + random_() % 6;
    // stamped_ holds the last four-hour block stamped; its starting value of -1 forces a stamp on
    // the first line.
    if (seconds_ / 14400 != stamped_) {
      stamped_ = seconds_ / 14400;
      const DateTime day = CivilFromDays(first_day_ + seconds_ / 86400);
      std::snprintf(line, sizeof line, "%s (lmgrd) TIMESTAMP %d/%d/%d\r\n", Clock(), day.month,
                    day.day, day.year);
      text += line;
    }
    const unsigned user = random_() % 400, feature = random_() % 60;
    // Short-circuiting skips the second draw for denials, so the number of draws differs from line
    // to line.
    const char* kind = (random_() % 10 == 0) ? "DENIED" : (random_() % 2 ? "OUT" : "IN");
    std::snprintf(line, sizeof line,
                  "%s (adskflex) %s: \"%05uACD_2026_0F\" user%03u@CAD-WS%03u%s\r\n", Clock(), kind,
                  87000 + feature, user, user,
                  kind[0] == 'D' ? "  (Licensed number of users already reached. (-4,342:10054 \"\"))"
                                 : "");
    text += line;
  }
  return text;
}

bool DebugLogWriter::WriteLog(const std::string& path, size_t megabytes) {
  std::ofstream out(path, std::ios::binary);
  while (out && static_cast<size_t>(out.tellp()) < megabytes << 20) out << Lines(10000);
  return static_cast<bool>(out);
}

void DebugLogWriter::SkipTo(int64_t seconds) {
  if (seconds > seconds_ && seconds - seconds_ < 86400) seconds_ = seconds;
}

DateTime DebugLogWriter::Now() const {
  DateTime now = CivilFromDays(first_day_ + seconds_ / 86400);
  now.hour = static_cast<int>(seconds_ % 86400 / 3600);
  now.minute = static_cast<int>(seconds_ / 60 % 60);
  now.second = static_cast<int>(seconds_ % 60);
  return now;
}

const char* DebugLogWriter::Clock() {
  // The buffer is reused, so each snprintf call may use Clock() only once.
  const int64_t s = seconds_ % 86400;
  std::snprintf(clock_, sizeof clock_, "%02d:%02d:%02d", static_cast<int>(s / 3600),
                static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
  return clock_;
}

}  // namespace bench
}  // namespace quorin
