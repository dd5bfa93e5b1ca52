// The usage history's cost against its targets, on the real file system (a
// fresh directory under the system's temporary directory):
//   - one step of the history (record, month file, export and page) on a
//     site of 300 features with 365 days recorded: under 10 ms;
//   - the backfill of 365 daily usage logs of a 1,000-checkout site, once,
//     at the first step: under 5 s.
//   - an hour of a steady site (300 features, 365 days, the same licences in
//     use, a step every 30 s): the history's bytes written at least 20 times
//     below those of writing the page, the export and the month file at every
//     step, and the step no slower than the 10 ms above.
// Prints each figure with PASS or FAIL; exits non-zero when a target is
// missed.
//
//   history_bench [REPETITIONS [step|backfill|writes]]

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "history/history_step.h"
#include "history/month_file.h"
#include "html/usage_log.h"
#include "tests/bench/bench_site.h"
#include "tests/bench/timing.h"
#include "text/calendar.h"
#include "text/text.h"

namespace quorin {
namespace bench {
namespace {

constexpr int kFeatures = 300;
constexpr int kDays = 365;
constexpr int kCheckouts = 1000;
constexpr int kLogFeatures = 200;
// Snapshots in each day's usage log: the log gains one whenever the
// checkouts change, about every half hour over a working day and night.
constexpr int kSnapshotsPerDay = 48;
constexpr double kStepTargetMs = 10;
constexpr double kBackfillTargetS = 5;
constexpr char kBanner[] = "Flexible License Manager status on Tue 5/12/2026 10:29";

std::string Code(int feature) { return "F" + std::to_string(10000 + feature) + "_2026_0F"; }
std::string Product(int feature) {
  return "Autodesk Product " + std::to_string(feature % 97) + ", edition " +
         std::to_string(feature);
}

// A year of figures before today for every feature, as month files.
void PutYear(Platform& platform, const Config& config) {
  DayRecords days;
  const int64_t today = DayOf(platform.Now());
  for (int64_t day = today - kDays + 1; day < today; ++day) {
    for (int f = 0; f < kFeatures; ++f) {
      DayFigures& figures = days[day][Code(f)];
      figures.Product = Product(f);
      figures.PeakInUse = (day * 7 + f * 13) % 40;
      figures.PeakTime = static_cast<int32_t>((day + f) % 86400);
      figures.Issued = 30 + f % 10;
      figures.FullUseSteps = figures.PeakInUse >= *figures.Issued ? 3 : 0;
    }
  }
  for (int64_t month = FirstOfMonth(today - kDays); month <= today;
       month = FirstOfMonth(month + 31)) {
    platform.WriteFile(config.HtmlPath + MonthFileName(month), MonthFileText(days, month));
  }
}

// The site's features with the licences `in_use(feature)` in use.
template <typename InUse>
UsageTables SiteTables(InUse in_use) {
  UsageTables tables;
  for (int f = 0; f < kFeatures; ++f) {
    FeatureRecord feature;
    feature.FeatureName = tables.Texts.Keep(Code(f));
    feature.Description = tables.Texts.Keep(Product(f));
    feature.Issued = tables.Texts.Keep(std::to_string(30 + f % 10));
    feature.InUse = tables.Texts.Keep(std::to_string(in_use(f)));
    tables.Features.push_back(feature);
    ++tables.FeatureCount;
  }
  return tables;
}

// A step of the site: today's figures lie within the year's, as they do on
// a site whose licences are used as through the year.
UsageTables StepTables(int step) {
  return SiteTables([step](int f) { return (step * 3 + f) % 40; });
}

bool StepBench(int repetitions) {
  std::unique_ptr<Platform> platform = CreatePlatform();
  BenchSite site(*platform, "history-step");
  Config config = site.config();
  config.History = kDays;
  PutYear(*platform, config);
  HistoryState state;
  Status status = UpdateHistory(*platform, config, StepTables(0), kBanner, state);
  std::vector<double> ms;
  for (int i = 1; i <= repetitions && status.ok(); ++i) {
    const UsageTables tables = StepTables(i);
    const Clock::time_point start = Clock::now();
    status = UpdateHistory(*platform, config, tables, kBanner, state);
    ms.push_back(MsSince(start));
  }
  if (!status.ok()) {
    std::cout << "  FAIL the step failed: " << status.message() << "\n";
    return false;
  }
  std::cout << "  one step, " << kFeatures << " features x " << kDays << " days: "
            << Median(ms) << " ms (median of " << repetitions << "); page "
            << FileBytes(config.HtmlPath + "Quorin-History.htm") / 1024 << " KB, export "
            << FileBytes(config.HtmlPath + "Quorin-History.csv") / 1024 << " KB\n";
  return Verdict("page + export + record", Median(ms), "ms", kStepTargetMs);
}

// A step of a steady site: each feature's licences in use move a little
// below the level of the first step, never above it, and none is at its
// limit.
UsageTables SteadyTables(int step) {
  return SiteTables([step](int f) { return std::max(0, f % 25 - step % 3); });
}

// The bytes of the files of `paths` that a step wrote: a file replaced gets
// a new modification time.
class WrittenBytes {
 public:
  explicit WrittenBytes(std::vector<std::string> paths) : paths_(std::move(paths)) { Look(); }

  // The bytes written since the last look, and the bytes the files hold.
  size_t Look() {
    size_t written = 0;
    held_ = 0;
    stamps_.resize(paths_.size());
    for (size_t i = 0; i < paths_.size(); ++i) {
      std::error_code error;
      const auto stamp = std::filesystem::last_write_time(paths_[i], error);
      const size_t bytes = FileBytes(paths_[i]);
      held_ += bytes;
      if (!error && stamp != stamps_[i]) written += bytes;
      stamps_[i] = stamp;
    }
    return written;
  }
  size_t held() const { return held_; }

 private:
  std::vector<std::string> paths_;
  std::vector<std::filesystem::file_time_type> stamps_;
  size_t held_ = 0;
};

constexpr int kStepsPerHour = 3600 / 30;
constexpr double kWritesTarget = 20;

bool WritesBench() {
  std::unique_ptr<Platform> platform = CreatePlatform();
  BenchSite site(*platform, "history-writes");
  Config config = site.config();
  config.History = kDays;
  PutYear(*platform, config);
  DateTime now = platform->Now();
  now.hour = 9;
  now.minute = now.second = 0;
  const int64_t start = ToSerialSeconds(now);
  HistoryState state;
  Status status = UpdateHistory(*platform, config, SteadyTables(0), kBanner, now, state);
  WrittenBytes files({config.HtmlPath + "Quorin-History.htm", config.HtmlPath + "Quorin-History.csv",
                      config.HtmlPath + MonthFileName(FirstOfMonth(DayOf(now)))});
  // What a step that writes every file writes, as each step did before.
  const size_t every_step = files.held();
  size_t written = 0;
  std::vector<double> ms;
  for (int i = 1; i <= kStepsPerHour && status.ok(); ++i) {
    const UsageTables tables = SteadyTables(i);
    const DateTime at = FromSerialSeconds(start + 30 * i);
    const Clock::time_point begin = Clock::now();
    status = UpdateHistory(*platform, config, tables, kBanner, at, state);
    ms.push_back(MsSince(begin));
    written += files.Look();
  }
  if (status.ok()) status = WriteWaitingHistory(*platform, config, state);
  written += files.Look();
  if (!status.ok()) {
    std::cout << "  FAIL the step failed: " << status.message() << "\n";
    return false;
  }
  const double before_mb = every_step * double(kStepsPerHour) / 1e6, after_mb = written / 1e6;
  std::cout << "  an hour of a steady site, a step every 30 s, " << kFeatures << " features x "
            << kDays << " days: history bytes written " << after_mb << " MB (the stop included);"
            << " every file at every step: " << before_mb << " MB\n"
            << "  one steady step: " << Median(ms) << " ms (median of " << ms.size() << ")\n";
  const bool fewer = written * kWritesTarget <= every_step * double(kStepsPerHour);
  std::cout << "  " << (fewer ? "PASS " : "FAIL ") << "bytes written an hour at least "
            << kWritesTarget << " times below every file at every step\n";
  return Verdict("a steady step", Median(ms), "ms", kStepTargetMs) && fewer;
}

// One day's log: snapshots of 1,000 checkouts over 200 features.
std::string DayLog(int day) {
  std::string log = "Time\tName\tHost\tDisp\tVers\tServ\tPort\tHand\tStrt\tLing\tFeat\tDesc\r\n";
  CheckoutRecord checkout;
  checkout.Version = "v2026.0";
  checkout.ServerHost = "licsrv01";
  checkout.ServerPort = "27000";
  checkout.Linger = "/";
  for (int s = 0; s < kSnapshotsPerDay; ++s) {
    const std::string time = FormatClock(DateTime{2026, 1, 1, s / 2, (s % 2) * 30, 0});
    std::string snapshot;
    TextStore texts;  // each line is written before the next is made
    for (int c = 0; c < kCheckouts - (s * 7 + day) % 50; ++c) {
      texts.Clear();
      checkout.UserName = texts.Keep("user" + std::to_string(c));
      checkout.UserHost = checkout.Display = texts.Keep("pc" + std::to_string(c));
      checkout.Handle = texts.Keep(std::to_string(100 + c));
      checkout.StartTime = "Tue 5/12 8:01";
      const int feature = (c * 31 + s) % kLogFeatures;
      checkout.FeatureName = texts.Keep(Code(feature));
      checkout.Description = texts.Keep(Product(feature));
      AppendLogLine(checkout, snapshot);
    }
    log += ReplaceAll(snapshot, "***", time + "\t");
  }
  return log;
}

bool BackfillBench() {
  std::unique_ptr<Platform> platform = CreatePlatform();
  BenchSite site(*platform, "history-backfill");
  Config config = site.config();
  config.History = kDays;
  const int64_t today = DayOf(platform->Now());
  size_t bytes = 0;
  for (int i = 0; i < kDays; ++i) {
    const std::string log = DayLog(i);
    bytes += log.size();
    Status written = platform->WriteFile(
        config.HtmlPath + "z_Log_" + FormatIsoDate(CivilFromDays(today - i)) + ".log", log);
    if (!written.ok()) {
      std::cout << "  FAIL cannot lay out the logs: " << written.message() << "\n";
      return false;
    }
  }
  HistoryState state;
  const Clock::time_point start = Clock::now();
  Status status = UpdateHistory(*platform, config, StepTables(0), kBanner, state);
  const double seconds = MsSince(start) / 1000;
  if (!status.ok() || state.days.size() != static_cast<size_t>(kDays)) {
    std::cout << "  FAIL the backfill filled " << state.days.size() << " days, not " << kDays
              << " " << status.message() << "\n";
    return false;
  }
  std::cout << "  backfill of " << kDays << " logs (" << kSnapshotsPerDay << " snapshots of up to "
            << kCheckouts << " checkouts a day, " << bytes / (1 << 20) << " MB): " << seconds
            << " s (" << bytes / (1 << 20) / seconds << " MB/s)\n";
  return Verdict("backfill of a year of logs", seconds, "s", kBackfillTargetS);
}

}  // namespace
}  // namespace bench
}  // namespace quorin

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const std::string only = argc > 2 ? argv[2] : "";
  bool pass = (!only.empty() && only != "step") || quorin::bench::StepBench(repetitions);
  pass = ((!only.empty() && only != "writes") || quorin::bench::WritesBench()) && pass;
  pass = ((!only.empty() && only != "backfill") || quorin::bench::BackfillBench()) && pass;
  return pass ? 0 : 1;
}
