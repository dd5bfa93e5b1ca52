// Runs the report step 10,000 times in one process through the fake
// platform, on reports that change from cycle to cycle, and compares the
// resident memory after the last cycle with that after the first 100: a
// step that keeps something from every cycle shows as growth.
//   cycle_memory [CYCLES]
// With --blocked-log, the report step over 30,000-checkout reports, a new
// one every cycle, while the usage log cannot be written: the snapshots
// wait up to the queue's cap, and the peak resident memory must stay
// within the cap and 32 MB.
//   cycle_memory --blocked-log [CYCLES]

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "report/feature_table.h"
#include "app/report_step.h"
#include "html/usage_log.h"
#include "tools/report_generator.h"

namespace quorin {
namespace bench {
namespace {

constexpr int kReports = 16;
constexpr int kWarmUpCycles = 100;
constexpr double kMostGrowthMb = 1.0;

// Resident set size from /proc/self/statm, in megabytes.
double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// Sixteen reports of 100 to 3,100 checkouts, each with its own seed.
std::vector<std::string> Reports() {
  std::vector<std::string> reports;
  for (int i = 0; i < kReports; ++i) {
    const int checkouts = 100 + i * 200;
    ReportShape shape{checkouts, 20 + checkouts / 5, static_cast<uint64_t>(i + 1)};
    reports.push_back(GenerateReport(shape, EmbeddedFeatureTableText()).value_or(""));
  }
  return reports;
}

// A site on the fake platform: the program in /opt/quorin, the pages in
// /srv/quorin/html/, no Vault server.
Config FakeSite(FakePlatform& platform) {
  platform.program_directory = "/opt/quorin";
  for (const char* file : {"mnu_arrow.gif", "mnu_blank.gif", "mnu_radaz.css", "Quorin_Help.htm",
                           "sl01.png", "sl02.png"}) {
    platform.PutFile(platform.program_directory + "/" + file, std::string(2048, 'x'));
  }
  platform.MakeDirectories("/srv/quorin/html");
  Config config;
  config.Sound = 0;
  config.ProgramDirectory = platform.program_directory;
  config.HtmlPath = "/srv/quorin/html/";
  config.ServersPage = config.HtmlPath + "Quorin-Servers.htm";
  config.ProductsPage = config.HtmlPath + "Quorin-Products.htm";
  config.UsersPage = config.HtmlPath + "Quorin-Users.htm";
  config.VaultPage = config.HtmlPath + "Quorin-Vault.htm";
  config.ReportFile = config.HtmlPath + "Quorin.txt";
  config.LogFile = config.HtmlPath + "z_Log_2026-05-12.log";
  return config;
}

// Peak resident set size (VmHWM) from /proc/self/status, in megabytes.
double PeakResidentMb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long kb = 0;
  while (status >> key) {
    if (key == "VmHWM:") {
      status >> kb;
      break;
    }
  }
  return static_cast<double>(kb) / 1024.0;
}

constexpr int kBlockedLogCheckouts = 30000;
constexpr double kMostAboveCapMb = 32.0;

// The report `base` with the first checkout's user name changed to hold
// `cycle`, so that every cycle's snapshot differs from every other.
void MarkReport(const std::string& base, int cycle, std::string& report) {
  report = base;
  const size_t start = report.find(", start ");
  size_t name = report.rfind('\n', start) + 1;
  while (report[name] == ' ') ++name;
  const std::string mark = std::to_string(1000000 + cycle).substr(1);
  for (size_t i = 0; i < mark.size() && report[name + i] != ' '; ++i) report[name + i] = mark[i];
}

// The peak is measured from what the bench itself holds before the first
// step (the report "on disk" twice: the one it is made from and the file),
// so that it is the report step's alone.
int BlockedLog(int cycles) {
  FakePlatform platform('/');
  const Config site = FakeSite(platform);
  platform.fail_write = [&site](const std::string& path) { return path == site.LogFile; };
  ReportShape shape{kBlockedLogCheckouts, 20 + kBlockedLogCheckouts / 5, 1};
  const std::string base = GenerateReport(shape, EmbeddedFeatureTableText()).value_or("");
  MarkReport(base, 0, platform.files[site.ReportFile]);
  const double before = ResidentMb();
  ReportState state;
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    MarkReport(base, cycle, platform.files[site.ReportFile]);
    Config config = site;
    Status status = ProcessReport(platform, config, state);
    if (!status.ok()) {
      std::printf("  FAIL cycle %d: %s\n", cycle, status.message().c_str());
      return 1;
    }
    // The pages are on disk, not kept by the program.
    for (const std::string* page :
         {&site.ServersPage, &site.ProductsPage, &site.UsersPage, &site.VaultPage}) {
      platform.files.erase(*page);
    }
    platform.problems.clear();
    platform.Advance(60 * 1000);
  }
  const double cap_mb = static_cast<double>(kMaxPendingBytes) / 1048576.0;
  const double peak = PeakResidentMb() - before;
  const double waiting = static_cast<double>(PendingBytes(state.log)) / 1048576.0;
  const bool pass = peak <= cap_mb + kMostAboveCapMb && state.log.pending.size() > 1;
  std::printf("  %d cycles of %d checkouts (report %.1f MB), log blocked: %zu snapshots wait, "
              "holding %.1f MB\n",
              cycles, kBlockedLogCheckouts, static_cast<double>(base.size()) / 1048576.0,
              state.log.pending.size(), waiting);
  std::printf("  %s peak resident memory of the steps %.1f MB, at most the cap %.0f MB + %.0f MB\n",
              pass ? "PASS" : "FAIL", peak, cap_mb, kMostAboveCapMb);
  return pass ? 0 : 1;
}

}  // namespace
}  // namespace bench
}  // namespace quorin

int main(int argc, char** argv) {
  using namespace quorin;
  using namespace quorin::bench;
  if (argc > 1 && std::string(argv[1]) == "--blocked-log") {
    return BlockedLog(argc > 2 ? std::atoi(argv[2]) : 40);
  }
  const int cycles = argc > 1 ? std::atoi(argv[1]) : 10000;
  const std::vector<std::string> reports = Reports();
  FakePlatform platform('/');
  const Config site = FakeSite(platform);
  ReportState state;
  double after_warm_up = 0;
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    platform.files[site.ReportFile] = reports[(cycle * 7) % kReports];
    Config config = site;
    Status status = ProcessReport(platform, config, state);
    if (!status.ok()) {
      std::printf("  FAIL cycle %d: %s\n", cycle, status.message().c_str());
      return 1;
    }
    // The log is written to disk, not kept by the program: the fake's copy
    // of it is let go, as the disk would hold it. (The step names the log
    // of the day it reads the report.)
    platform.files.erase(config.LogFile);
    platform.Advance(60 * 1000);
    if (cycle == kWarmUpCycles) after_warm_up = ResidentMb();
  }
  const double after_last = ResidentMb();
  const double growth = after_last - after_warm_up;
  const bool pass = growth <= kMostGrowthMb;
  std::printf("  resident %.2f MB after %d cycles, %.2f MB after %d (%+.2f MB)\n", after_warm_up,
              kWarmUpCycles, after_last, cycles, growth);
  std::printf("  %s resident memory after the last cycle within 1 MB of that after the first %d\n",
              pass ? "PASS" : "FAIL", kWarmUpCycles);
  return pass ? 0 : 1;
}
