// The debug-log reader's cost against its targets, on the real file system:
//   - a step that reads 1,000 new lines at the end of a 200 MB debug log,
//     sums up the denials and writes the DENIALS page: under 5 ms;
//   - the first step over that log (about a year of a busy site): under 5 s,
//     and under 64 MB of memory beyond what the process held before.
// Prints each figure with PASS or FAIL; exits non-zero when a target is
// missed.
//
//   denials_bench [MEGABYTES]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "denials/denial_log.h"
#include "denials/denial_step.h"
#include "denials/denial_summary.h"
#include "report/feature_table.h"
#include "tests/bench/bench_site.h"
#include "tests/bench/timing.h"
#include "text/calendar.h"

namespace quorin {
namespace bench {
namespace {

constexpr double kStepTargetMs = 5;
constexpr double kFirstStepTargetS = 5;
constexpr long kMemoryTargetKb = 64 * 1024;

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

  // A quiet night: a log that stands late in the day goes on the next
  // morning, so that the steps measured after it stay on one day.
  void SkipToMorningIfLate() {
    if (seconds_ % 86400 > 14 * 3600) seconds_ += 86400 - seconds_ % 86400 + 6 * 3600;
  }

  // The date and time of the log's last line.
  DateTime Now() const {
    DateTime now = CivilFromDays(first_day_ + seconds_ / 86400);
    now.hour = static_cast<int>(seconds_ % 86400 / 3600);
    now.minute = static_cast<int>(seconds_ / 60 % 60);
    now.second = static_cast<int>(seconds_ % 60);
    return now;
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

constexpr char kBanner[] = "Flexible License Manager status on Tue 5/12/2026 10:29";

// One step of the program over the log: what was added read, the denials
// summed up and the page written; the time each part took goes to `ms`.
bool Step(Platform& platform, const Config& config, const DateTime& now, int64_t start,
          DenialLog& log, DenialsState& state, double (&ms)[3]) {
  const int64_t today = DaysFromCivil(now.year, now.month, now.day);
  Clock::time_point begin = Clock::now();
  ReadDebugLog(platform, config.DebugLog, log);
  ms[0] = MsSince(begin);
  begin = Clock::now();
  const DenialsSummary summary = state.summariser.Summarise({&log}, today, start, BuiltInFeatureTable());
  ms[1] = MsSince(begin);
  begin = Clock::now();
  const Status page = WriteDenialsPage(platform, config, kBanner, now, summary, state.page);
  ms[2] = MsSince(begin);
  return page.ok();
}

int Run(size_t megabytes) {
  std::unique_ptr<Platform> platform = CreatePlatform();
  BenchSite site(*platform, "denials");
  Config config = site.config();
  config.DebugLog = site.root() + "/debug.log";
  config.DenialsPage = config.HtmlPath + "Quorin-Denials.htm";
  // The program starts at the time of the log's last line: its last day is
  // today, the days before it fill the spans. About 4 months of this busy
  // site fill 200 MB.
  LogWriter writer(DaysFromCivil(2026, 1, 5));
  {
    std::ofstream out(config.DebugLog, std::ios::binary);
    while (static_cast<size_t>(out.tellp()) < megabytes << 20) out << writer.Lines(10000);
  }
  writer.SkipToMorningIfLate();
  const DateTime now = writer.Now();
  const int64_t program_start = ToSerialSeconds(now);
  bool ok = true;
  DenialLog log;
  DenialsState state;  // the summariser and the page's room of the program's step
  double ms[3];
  const long before_kb = PeakKb();
  Clock::time_point start = Clock::now();
  ok &= Step(*platform, config, now, program_start, log, state, ms);
  const double first_ms = MsSince(start);
  const long grown_kb = PeakKb() - before_kb;
  std::cout << "  " << megabytes << " MB log up to " << FormatIsoDate(now) << ", "
            << log.denials.size() << " denials (" << log.TrueCount() << " true)\n";
  ok &= Verdict("first step", first_ms / 1000, "s", kFirstStepTargetS);
  ok &= Verdict("memory beyond the process before it", grown_kb / 1024.0, "MB",
                kMemoryTargetKb / 1024.0);
  double worst_ms = 0, worst[3] = {0, 0, 0};
  for (int step = 0; step < 10; ++step) {
    std::ofstream(config.DebugLog, std::ios::binary | std::ios::app) << writer.Lines(1000);
    start = Clock::now();
    ok &= Step(*platform, config, writer.Now(), program_start, log, state, ms);
    worst_ms = std::max(worst_ms, MsSince(start));
    for (int part = 0; part < 3; ++part) worst[part] = std::max(worst[part], ms[part]);
  }
  std::cout << "  of which (worst of 10 each) reading the new lines: " << worst[0]
            << " ms, summing up: " << worst[1] << " ms, the page ("
            << FileBytes(config.DenialsPage) / 1024 << " KB, up to " << FormatClock(writer.Now())
            << "): " << worst[2] << " ms\n";
  ok &= Verdict("a step reading 1,000 new lines (worst of 10)", worst_ms, "ms", kStepTargetMs);
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace bench
}  // namespace quorin

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
  return quorin::bench::Run(megabytes);
}
