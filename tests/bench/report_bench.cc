// The report step's speed against its two references, on generated reports
// of 100 to 32,767 checkouts, and the Vault reader's cycle on a 50 MB log.
// Every figure is real time on the real file system (a fresh directory
// under the system's temporary directory), the median of the repetitions;
// the summary at the end sets them side by side and against the targets.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "report/feature_table.h"
#include "app/report_step.h"
#include "tests/bench/bench_site.h"
#include "tests/bench/literal_report.h"
#include "tests/bench/summary.h"
#include "tests/bench/vault_activity.h"
#include "text/calendar.h"
#include "tools/report_generator.h"
#include "vault/vault_reader.h"

namespace quorin {
namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
using StepFunction = std::function<Status(Platform&, Config&, ReportState&)>;

constexpr size_t kVaultLogBytes = 50u << 20;
constexpr int kVaultNewLines = 1000;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The generated report of a size, made once.
const std::string& Report(int checkouts, int features) {
  static std::map<std::pair<int, int>, std::string> reports;
  std::string& report = reports[{checkouts, features}];
  if (report.empty()) {
    report = GenerateReport({checkouts, features, 1}, EmbeddedFeatureTableText()).value_or("");
  }
  return report;
}

// One step as a cycle in which the checkouts changed: the usage log gets a
// snapshot every time (into a fresh file, so the disk does not fill).
Status StepTime(const StepFunction& step, Platform& platform, const BenchSite& site,
                ReportState& report, double& seconds) {
  site.RemoveLog();
  report.log.LastLogText.clear();
  Config config = site.config();
  const Clock::time_point start = Clock::now();
  Status status = step(platform, config, report);
  seconds = SecondsSince(start);
  return status;
}

Status TimedStep(const StepFunction& step, Platform& platform, const BenchSite& site,
                 ReportState& report, benchmark::State& state) {
  double seconds = 0;
  Status status = StepTime(step, platform, site, report, seconds);
  state.SetIterationTime(seconds);
  return status;
}

// The report of a size put in a fresh site, and a check after the runs that
// the step read all of it.
class SizedSite {
 public:
  SizedSite(Platform& platform, const std::string& name, int checkouts, int features)
      : site_(platform, name), checkouts_(checkouts), features_(features) {
    site_.PutReport(Report(checkouts, features));
  }

  const BenchSite& site() const { return site_; }

  bool ReadWhole(const ReportState& report) const {
    return report.tables.CheckoutCount == checkouts_ && report.tables.FeatureCount == features_;
  }

 private:
  BenchSite site_;
  int checkouts_;
  int features_;
};

constexpr char kNotReadWhole[] = "the step did not read every checkout and feature of the report";

// The literal algorithms' step, each iteration timed, from the first.
void TimeLiteralStep(benchmark::State& state, const std::string& name, int size) {
  std::unique_ptr<Platform> platform = CreatePlatform();
  const SizedSite site(*platform, name, size, size);
  ReportState report;
  for (auto _ : state) {
    Status status = TimedStep(LiteralProcessReport, *platform, site.site(), report, state);
    if (!status.ok()) return state.SkipWithError(status.message().c_str());
  }
  if (!site.ReadWhole(report)) state.SkipWithError(kNotReadWhole);
}

// The bytes one real step writes: the four pages and the usage log.
struct WrittenBytes {
  std::vector<std::pair<std::string, std::string>> pages;  // path, bytes
  std::string log;
};

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

WrittenBytes WrittenByOneStep(Platform& platform, const BenchSite& site) {
  Config config = site.config();
  ReportState report;
  ProcessReport(platform, config, report);
  WrittenBytes written;
  for (const std::string* page :
       {&config.ServersPage, &config.ProductsPage, &config.UsersPage, &config.VaultPage}) {
    written.pages.emplace_back(*page, FileText(*page));
  }
  written.log = FileText(config.LogFile);
  return written;
}

// The I/O floor: the report read and the same bytes written the same way as
// the step writes them (each page replaced whole, the log appended), with
// nothing parsed or built. In a site of its own, so that its files and the
// step's are not the same.
class IoFloor {
 public:
  IoFloor(Platform& platform, const std::string& name, int checkouts, int features)
      : platform_(platform), site_(platform, name, checkouts, features),
        written_(WrittenByOneStep(platform, site_.site())) {}

  // One pass, in seconds.
  double Pass() const {
    const BenchSite& site = site_.site();
    site.RemoveLog();
    const Clock::time_point start = Clock::now();
    std::optional<std::string> read = platform_.ReadFile(site.config().ReportFile);
    for (const auto& page : written_.pages) platform_.ReplaceFile(page.first, page.second);
    platform_.AppendFile(site.config().LogFile, written_.log);
    const double seconds = SecondsSince(start);
    benchmark::DoNotOptimize(read);
    return seconds;
  }

  // The bytes each pass writes.
  double Bytes() const {
    size_t bytes = written_.log.size();
    for (const auto& page : written_.pages) bytes += page.second.size();
    return static_cast<double>(bytes);
  }

 private:
  Platform& platform_;
  SizedSite site_;
  const WrittenBytes written_;
};

// The step and its I/O floor, timed in turns: each iteration times a step
// right after an untimed one, and then a floor pass right after an untimed
// one. Each side is thus timed as it runs back to back, its caches and the
// file system in the state its own kind leaves them, while a host that
// slows down for a few seconds slows both sides alike instead of whichever
// was being timed. The iteration's time is the step's; the counter
// floor_ms the floor's, on average over the same iterations.
void TimeStepAndFloor(benchmark::State& state, const std::string& name, int checkouts,
                      int features) {
  std::unique_ptr<Platform> platform = CreatePlatform();
  const SizedSite site(*platform, "step-" + name, checkouts, features);
  const IoFloor floor(*platform, "floor-" + name, checkouts, features);
  ReportState report;
  double floor_seconds = 0;
  for (auto _ : state) {
    double untimed = 0;
    Status status = StepTime(ProcessReport, *platform, site.site(), report, untimed);
    if (status.ok()) status = TimedStep(ProcessReport, *platform, site.site(), report, state);
    if (!status.ok()) return state.SkipWithError(status.message().c_str());
    floor.Pass();
    floor_seconds += floor.Pass();
  }
  if (!site.ReadWhole(report)) return state.SkipWithError(kNotReadWhole);
  state.counters["floor_ms"] =
      benchmark::Counter(floor_seconds * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["report_MB"] = Report(checkouts, features).size() / 1e6;
  state.counters["written_MB"] = floor.Bytes() / 1e6;
}

// A 50 MB log read once, then 1,000 new lines: each iteration puts the log
// and the reader's state back to the first read, appends the lines and times
// the read. The file lies where the POSIX side maps \\vault01\c$\... to.
class VaultSite {
 public:
  explicit VaultSite(Platform& platform) : root_("vault") {
    platform.SetUncRoot(root_.path());
    const std::string folder =
        root_.path() + "/vault01/c$/ProgramData/Autodesk/VaultServer/FileStore";
    std::filesystem::create_directories(folder);
    log_path_ = folder + "/AVFS-log-" + FormatCompactDate(platform.Now()) + ".txt";
    VaultActivity activity(FormatIsoDate(platform.Now()), 1);
    const std::string day = activity.LinesOfAtLeast(kVaultLogBytes);
    day_bytes_ = day.size();
    std::ofstream(log_path_, std::ios::binary) << day;
    new_lines_ = activity.Lines(kVaultNewLines);
    config_.VaultServer = "vault01";
  }

  // Back to the log as the first read saw it, then the new lines added.
  void GrowLog() const {
    std::filesystem::resize_file(log_path_, day_bytes_);
    std::ofstream(log_path_, std::ios::binary | std::ios::app) << new_lines_;
  }

  Config& config() { return config_; }

 private:
  TempDirectory root_;
  std::string log_path_;
  size_t day_bytes_ = 0;
  std::string new_lines_;
  Config config_;
};

void TimeVaultCycle(benchmark::State& state) {
  std::unique_ptr<Platform> platform = CreatePlatform();
  VaultSite site(*platform);
  VaultState first_read;
  const Clock::time_point start = Clock::now();
  const std::vector<VaultEntry> day = ReadVaultUsers(*platform, site.config(), first_read);
  const double first_read_seconds = SecondsSince(start);
  site.GrowLog();
  VaultState fresh;
  const std::vector<VaultEntry> full = ReadVaultUsers(*platform, site.config(), fresh);
  std::vector<VaultEntry> grown;
  for (auto _ : state) {
    site.GrowLog();
    VaultState vault = first_read;
    const Clock::time_point cycle = Clock::now();
    grown = ReadVaultUsers(*platform, site.config(), vault);
    state.SetIterationTime(SecondsSince(cycle));
  }
  if (grown != full || day.size() < 2) {
    return state.SkipWithError("the read after the new lines differs from a full replay");
  }
  state.counters["first_read_ms"] = first_read_seconds * 1e3;
  state.counters["held"] = static_cast<double>(grown.size());
}

// The step with the metrics file written into the HTML directory.
Status StepWithMetrics(Platform& platform, Config& config, ReportState& report) {
  config.MetricsFile = config.HtmlPath + "quorin.prom";
  return ProcessReport(platform, config, report);
}

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// The metrics file's cost at the typical site: each iteration times the
// step without the file and then with it, one right after the other, and
// the cost is the median of the differences, which a load that comes and
// goes moves least. The time shown is the step with the file.
void TimeMetricsFile(benchmark::State& state) {
  std::unique_ptr<Platform> platform = CreatePlatform();
  BenchSite site(*platform, "typical-metrics");
  site.PutReport(Report(kTypicalCheckouts, kTypicalFeatures));
  ReportState report;
  std::vector<double> differences;
  for (auto _ : state) {
    double without = 0, with = 0;
    Status status = StepTime(ProcessReport, *platform, site, report, without);
    if (status.ok()) status = StepTime(StepWithMetrics, *platform, site, report, with);
    if (!status.ok()) return state.SkipWithError(status.message().c_str());
    state.SetIterationTime(with);
    differences.push_back(with - without);
  }
  if (FileBytes(site.config().HtmlPath + "quorin.prom") == 0) {
    return state.SkipWithError("the step wrote no metrics file");
  }
  state.counters["metrics_ms"] = Median(differences) * 1e3;
  state.counters["metrics_KB"] = FileBytes(site.config().HtmlPath + "quorin.prom") / 1e3;
}

benchmark::internal::Benchmark* Timed(benchmark::internal::Benchmark* b) {
  return b->UseManualTime()->Unit(benchmark::kMillisecond);
}

// The exchange sort and the copying concatenation grow with the square of
// the size: at the top a single run has to do.
void RegisterSize(int size) {
  const std::string n = std::to_string(size);
  Timed(benchmark::RegisterBenchmark(("report_step/" + n).c_str(), [=](benchmark::State& s) {
    TimeStepAndFloor(s, n, size, size);
  }))->MinTime(0.5);
  benchmark::internal::Benchmark* literal =
      Timed(benchmark::RegisterBenchmark(("literal/" + n).c_str(), [=](benchmark::State& s) {
        TimeLiteralStep(s, "literal-" + n, size);
      }));
  if (size >= kLargestSize) {
    literal->Iterations(1)->Repetitions(1);
  } else if (size >= 10000) {
    literal->Iterations(1)->Repetitions(3);
  } else {
    literal->MinTime(0.5);
  }
}

void RegisterAll() {
  for (int size : kSizes) RegisterSize(size);
  Timed(benchmark::RegisterBenchmark("typical_site", [](benchmark::State& s) {
    TimeStepAndFloor(s, "typical", kTypicalCheckouts, kTypicalFeatures);
  }))->MinTime(0.5);
  Timed(benchmark::RegisterBenchmark("typical_metrics", TimeMetricsFile))->MinTime(0.5);
  Timed(benchmark::RegisterBenchmark("vault_cycle", TimeVaultCycle))->MinTime(0.5);
}

}  // namespace
}  // namespace bench
}  // namespace quorin

// --running=FILE: the running program's figures to set beside the step's
// (tests/bench/run.sh measures them); taken out of the arguments.
std::string RunningFiguresFile(int& argc, char** argv) {
  const std::string flag = "--running=";
  std::string file;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind(flag, 0) == 0) {
      file = argument.substr(flag.size());
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return file;
}

int main(int argc, char** argv) {
  const std::string running = RunningFiguresFile(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  quorin::bench::RegisterAll();
  quorin::bench::SummaryReporter summary;
  if (!running.empty() && !summary.ReadRunningProgram(running)) {
    std::cerr << "report_bench: no figure of the running program in " << running << "\n";
  }
  benchmark::RunSpecifiedBenchmarks(&summary);
  benchmark::Shutdown();
  return summary.Print(std::cout) ? 0 : 1;
}
