// The debug-log reader's cost against its targets, on the real file system:
//   - a step that reads 1,000 new lines at the end of a 200 MB debug log:
//     under 5 ms;
//   - the first step over that log (about a year of a busy site): under 5 s,
//     and under 64 MB of memory beyond what the process held before.
// Prints each figure with PASS or FAIL; exits non-zero when a target is
// missed.
//
//   denials_bench [MEGABYTES]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "denials/denial_log.h"
#include "denials/denial_summary.h"
#include "report/feature_table.h"
#include "tests/bench/bench_site.h"
#include "text/calendar.h"

namespace quorin {
namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kStepTargetMs = 5;
constexpr double kFirstStepTargetS = 5;
constexpr long kMemoryTargetKb = 64 * 1024;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Lines of a busy site: 400 users on 60 features; one line in ten a denial,
// most of them followed by a seat; a TIMESTAMP every 4 hours.
class LogWriter {
 public:
  explicit LogWriter(int64_t first_day) : first_day_(first_day) {}

  std::string Lines(size_t count) {
    std::string text;
    char line[200];
    for (size_t i = 0; i < count; ++i) {
      seconds_ += 1 + random_() % 6;
      if (seconds_ / 14400 != stamped_) {
        stamped_ = seconds_ / 14400;
        const DateTime day = CivilFromDays(first_day_ + seconds_ / 86400);
        std::snprintf(line, sizeof line, "%s (lmgrd) TIMESTAMP %d/%d/%d\r\n", Clock(), day.month,
                      day.day, day.year);
        text += line;
      }
      const unsigned user = random_() % 400, feature = random_() % 60;
      const char* kind = (random_() % 10 == 0) ? "DENIED" : (random_() % 2 ? "OUT" : "IN");
      std::snprintf(line, sizeof line,
                    "%s (adskflex) %s: \"%05uACD_2026_0F\" user%03u@CAD-WS%03u%s\r\n", Clock(),
                    kind, 87000 + feature, user, user,
                    kind[0] == 'D' ? "  (Licensed number of users already reached. (-4,342:10054 \"\"))"
                                   : "");
      text += line;
    }
    return text;
  }

 private:
  const char* Clock() {
    const int64_t s = seconds_ % 86400;
    std::snprintf(clock_, sizeof clock_, "%02d:%02d:%02d", static_cast<int>(s / 3600),
                  static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
    return clock_;
  }
  int64_t first_day_;
  std::mt19937 random_{27};
  int64_t seconds_ = 0;
  int64_t stamped_ = -1;
  char clock_[16];
};

bool Report(const char* what, double figure, const char* unit, double target) {
  const bool pass = figure < target;
  std::cout << "  " << (pass ? "PASS " : "FAIL ") << what << ": " << figure << " " << unit
            << " (target under " << target << ")\n";
  return pass;
}

int Run(size_t megabytes) {
  std::unique_ptr<Platform> platform = CreatePlatform();
  TempDirectory directory("quorin-bench-denials");
  const std::string path = directory.path() + "/debug.log";
  // The log's last days are the last days before today: about 3 months of
  // this busy site fill 200 MB.
  const DateTime now = platform->Now();
  const int64_t today = DaysFromCivil(now.year, now.month, now.day);
  const int64_t program_start = ToSerialSeconds(now);
  LogWriter writer(today - static_cast<int64_t>(megabytes) * 90 / 200);
  {
    std::ofstream out(path, std::ios::binary);
    while (static_cast<size_t>(out.tellp()) < megabytes << 20) out << writer.Lines(10000);
  }
  bool ok = true;
  DenialLog log;
  const long before_kb = PeakKb();
  Clock::time_point start = Clock::now();
  ReadDebugLog(*platform, path, log);
  SummariseDenials({&log}, today, program_start, BuiltInFeatureTable());
  const double first_ms = MsSince(start);
  const long grown_kb = PeakKb() - before_kb;
  std::cout << "  " << megabytes << " MB log, " << log.denials.size() << " denials ("
            << log.TrueCount() << " true)\n";
  ok &= Report("first step", first_ms / 1000, "s", kFirstStepTargetS);
  ok &= Report("memory beyond the process before it", grown_kb / 1024.0, "MB",
               kMemoryTargetKb / 1024.0);
  double worst_ms = 0, worst_read_ms = 0;
  for (int step = 0; step < 10; ++step) {
    std::ofstream(path, std::ios::binary | std::ios::app) << writer.Lines(1000);
    start = Clock::now();
    ReadDebugLog(*platform, path, log);
    worst_read_ms = std::max(worst_read_ms, MsSince(start));
    SummariseDenials({&log}, today, program_start, BuiltInFeatureTable());
    worst_ms = std::max(worst_ms, MsSince(start));
  }
  std::cout << "  of which reading the new lines: " << worst_read_ms << " ms (worst of 10)\n";
  ok &= Report("a step reading 1,000 new lines (worst of 10)", worst_ms, "ms", kStepTargetMs);
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace bench
}  // namespace quorin

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
  return quorin::bench::Run(megabytes);
}
