// Writes a busy site's debug log for the running program's bench, dated so
// that its last line stands a few hours before now (today, when the day is
// that far on), and the lines that follow it, for the bench to append
// while the program runs.
//   debug_log_generator MEGABYTES LOG MORE LINES
// LOG gets MEGABYTES MB, MORE the next LINES lines.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "tests/bench/debug_log_writer.h"
#include "text/calendar.h"

namespace quorin {
namespace bench {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
// The appended lines start this long before now, so that a few runs of the
// bench go on on the same day.
constexpr int64_t kBeforeNow = 6 * 3600;

int Run(size_t megabytes, const std::string& log, const std::string& more, size_t lines) {
  // The span of the log's lines from its first day's midnight, the same
  // lines wherever they start.
  int64_t span = 0;
  {
    DebugLogWriter measure(0);
    if (!measure.WriteLog(log, megabytes)) return 2;
    span = measure.seconds();
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int64_t today = DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  const int64_t time_of_day = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  const int64_t resume = time_of_day > kBeforeNow ? time_of_day - kBeforeNow : 0;
  const int64_t first_day = today - span / kSecondsPerDay - (span % kSecondsPerDay > resume);
  DebugLogWriter writer(first_day);
  if (!writer.WriteLog(log, megabytes)) return 2;
  writer.SkipTo((today - first_day) * kSecondsPerDay + resume);
  std::ofstream out(more, std::ios::binary);
  out << writer.Lines(lines);
  return out ? 0 : 2;
}

}  // namespace
}  // namespace bench
}  // namespace quorin

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: debug_log_generator MEGABYTES LOG MORE LINES\n");
    return 2;
  }
  return quorin::bench::Run(std::strtoul(argv[1], nullptr, 10), argv[2], argv[3],
                            std::strtoul(argv[4], nullptr, 10));
}
