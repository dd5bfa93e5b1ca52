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
#include <string>

#include "denials/denial_log.h"
#include "denials/denial_step.h"
#include "denials/denial_summary.h"
#include "report/feature_table.h"
#include "tests/bench/bench_site.h"
#include "tests/bench/debug_log_writer.h"
#include "tests/bench/timing.h"
#include "text/calendar.h"

namespace quorin {
namespace bench {
namespace {

constexpr double kStepTargetMs = 5;
constexpr double kFirstStepTargetS = 5;
constexpr long kMemoryTargetKb = 64 * 1024;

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
  const DenialsSummary& summary = state.summariser.Summarise({&log}, today, start, BuiltInFeatureTable());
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
  DebugLogWriter writer(DaysFromCivil(2026, 1, 5));
  if (!writer.WriteLog(config.DebugLog, megabytes)) {
    std::cout << "  FAIL cannot write the log " << config.DebugLog << "\n";
    return 1;
  }
  // A quiet night: a log that stands late in the day goes on the next
  // morning, so that the steps measured after it stay on one day.
  if (writer.seconds() % 86400 > 14 * 3600) {
    writer.SkipTo(writer.seconds() - writer.seconds() % 86400 + 86400 + 6 * 3600);
  }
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
