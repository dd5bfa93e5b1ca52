// Runs the report step 10,000 times in one process through the fake
// platform, on reports that change from cycle to cycle, and compares the
// resident memory after the last cycle with that after the first 100: a
// step that keeps something from every cycle shows as growth.
//   cycle_memory [CYCLES]

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "report/feature_table.h"
#include "app/report_step.h"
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

}  // namespace
}  // namespace bench
}  // namespace quorin

int main(int argc, char** argv) {
  using namespace quorin;
  using namespace quorin::bench;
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
    // of it is let go, as the disk would hold it.
    platform.files.erase(site.LogFile);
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
