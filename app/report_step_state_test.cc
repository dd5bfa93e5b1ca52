// The report step with the optional outputs switched on: the State column of
// the Servers table for published reports, the metrics file's exact text
// for a small report (golden), and what a failed step leaves in that file.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/report_step.h"
#include "gtest/gtest.h"
#include "app/test_site.h"
#include "platform/fake_platform.h"
#include "tests/source_tree.h"

namespace quorin {
namespace {

constexpr char kMetricsFile[] = "C:\\Metrics\\quorin.prom";

// A program directory with its support files and an HTML directory, on
// the fake platform.
class Site {
 public:
  Site() {
    config = TestSiteConfig();
    PutSupportFiles(platform);
    platform.MakeDirectories("C:\\Metrics");
  }

  Status Run(const std::string& report) {
    platform.PutFile(config.ReportFile, report);
    return Run();
  }
  Status Run() {
    Config copy = config;  // the step changes a few values, as a cycle's re-read undoes
    return ProcessReport(platform, copy, state);
  }

  std::string File(const std::string& path) {
    auto found = platform.files.find(path);
    return found == platform.files.end() ? "<no file>" : found->second;
  }

  FakePlatform platform;
  Config config;
  ReportState state;
};

// The last cell of every data row of the Servers table.
std::vector<std::string> StateCells(const std::string& page) {
  std::vector<std::string> cells;
  const std::string row_start = "  <tr>    <td>";
  for (size_t row = page.find(row_start); row != std::string::npos;
       row = page.find(row_start, row + 1)) {
    const size_t end = page.find("</td>  </tr>", row);
    const size_t cell = page.rfind("<td>", end) + 4;
    cells.push_back(page.substr(cell, end - cell));
  }
  return cells;
}

struct SampleCase {
  const char* file;
  std::vector<std::string> states;  // escaped, one a server
};

TEST(ServerStateColumn, ShowsEveryMemberAndVendorDaemonOfThePublishedReports) {
  const std::filesystem::path samples = SourceRoot() / "../shared/samples/lmstat";
  if (!std::filesystem::is_directory(samples)) GTEST_SKIP() << "no samples at " << samples;
  const SampleCase kCases[] = {
      {"mjtrangoni_flexlm_exporter_server_down.txt",
       {"host1: UP v11.13.0; host2: UP (MASTER) v11.13.0; host3: Cannot connect to license "
        "server system. (-15,570:115 &quot;Operation now in progress&quot;); daemon UP v11.13.1"}},
      {"mjtrangoni_flexlm_exporter_issue60_triad_excerpt.txt",
       {"mxxxx2: UP (MASTER) v11.14.0; mxxxx2-xxx01: UP v11.14.0; mxxxx2-xx02: UP v11.14.0; "
        "dvtlmd UP v11.14.0"}},
      {"mjtrangoni_flexlm_exporter_app3.txt",
       {"host1: UP (MASTER) v11.14; host2: UP v11.14; host3: UP v11.14; daemon1 UP v11.14; "
        "DAEMON2 UP v11.13"}},
      {"mjtrangoni_flexlm_exporter_server_up_win.txt",
       {"BVS15004: UP (MASTER) v11.12; bvs15004: UP v11.12; ptc_d UP v11.14.0"}},
      {"AmberDante_flexlm-stat-json_two_servers_adsk_mapinfo.txt",
       {"UP (MASTER) v11.16.2; adskflex UP v11.16.2", "UP v11.13.0; unisw20 UP v11.13.0"}},
      {"radixy0_lmutil_parser_py_siemens_multivendor.txt",
       {"UP (MASTER) v11.16.4; selmd UP v11.14.1; ugslmd UP v11.16.4"}},
      {"phpLicenseWatcher_phpLicenseWatcher_issue187_error_status.txt", {}},
  };
  for (const SampleCase& c : kCases) {
    SCOPED_TRACE(c.file);
    Site site;
    site.config.ServerState = 1;
    ASSERT_TRUE(site.Run(ReadBytes(samples / c.file)).ok());
    const std::string page = site.File(site.config.ServersPage);
    EXPECT_NE(page.find("<th>Lic File</td>    <th>State</td>  </tr>"), std::string::npos);
    EXPECT_EQ(StateCells(page), c.states);
  }
}

// A server whose status line could not be read and a whole report that
// failed: lines before any server stay off the page.
TEST(ServerStateColumn, ADownServerOfTheFixtureShowsItsReason) {
  Site site;
  site.config.ServerState = 1;
  ASSERT_TRUE(site.Run(ReadBytes(SourceRoot() / "tests/fixtures/pages/server_down.txt")).ok());
  EXPECT_EQ(StateCells(site.File(site.config.ServersPage)),
            std::vector<std::string>{"Cannot read data from license server system. (-16,287)"});
}

// The one server asked is down and the report holds only the error: the
// listed server gets a row with the error as its State, a down sample and
// a problem line. Without the State column the pages stay as they were.
TEST(ServerStateColumn, AListedServerTheReportDoesNotShowGetsARowAndIsDown) {
  const std::filesystem::path sample =
      SourceRoot() / "../shared/samples/lmstat/phpLicenseWatcher_phpLicenseWatcher_issue187_error_status.txt";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no sample at " << sample;
  const std::string error =
      "Error getting status: Cannot read data from license server system. (-16,287)";
  Site plain;
  ASSERT_TRUE(plain.Run(ReadBytes(sample)).ok());
  for (int server_state : {0, 1}) {
    SCOPED_TRACE(server_state);
    Site site;
    site.config.ServerState = server_state;
    site.config.ServerList = "27000@licsrv1";
    site.config.MetricsFile = kMetricsFile;
    ASSERT_TRUE(site.Run(ReadBytes(sample)).ok());
    const std::string page = site.File(site.config.ServersPage);
    if (server_state > 0) {
      EXPECT_EQ(StateCells(page), std::vector<std::string>{error});
      EXPECT_NE(page.find("<td>LICSRV1</td>    <td>27000</td>"), std::string::npos) << page;
    } else {
      EXPECT_EQ(page, plain.File(plain.config.ServersPage));
    }
    const std::string metrics = site.File(kMetricsFile);
    EXPECT_NE(metrics.find("\nquorin_server_up{server=\"LICSRV1\",port=\"27000\"} 0\n"),
              std::string::npos)
        << metrics;
    EXPECT_EQ(site.platform.problems,
              std::vector<std::string>{"server not in the report, shown as down: 27000@LICSRV1 (" +
                                       error + ")"});
  }
}

// Metrics golden: tests/fixtures/metrics/<report>.txt through the report
// step, its metrics file compared byte for byte with
// tests/golden/metrics/<report>.prom. QUORIN_UPDATE_GOLDEN=1 rewrites it.
// The small site: a triad with a member down (its section without a
// licence-file line, so the record keeps the triad's whole name), a server
// whose lmgrd is not running, one whose vendor daemon is down, repeated
// checkouts, a package, an uncounted feature, and a user and host whose
// names need escaping and conversion to UTF-8.
TEST(MetricsFileGolden, SmallSiteMatchesTheGoldenFile) {
  const std::filesystem::path root = SourceRoot();
  Site site;
  site.config.MetricsFile = kMetricsFile;
  ASSERT_TRUE(site.Run(ReadBytes(root / "tests/fixtures/metrics/small_site.txt")).ok());
  const std::string written = site.File(kMetricsFile);
  const std::filesystem::path golden = root / "tests/golden/metrics/small_site.prom";
  if (std::getenv("QUORIN_UPDATE_GOLDEN") != nullptr) {
    std::filesystem::create_directories(golden.parent_path());
    std::ofstream(golden, std::ios::binary) << written;
  }
  EXPECT_EQ(written, ReadBytes(golden));
}

// A full feature with a request queued for it, and a user holding sixteen
// licences on one line: the metrics show both, while the default pages
// read as they would without the queued line.
TEST(MetricsFileStep, QueuedRequestsAndLicencesHeldReachTheMetricsNotTheDefaultPages) {
  const std::string head =
      "Flexible License Manager status on Tue 5/12/2026 10:29\r\n"
      "License server status: 27000@licsrv1\r\n"
      "licsrv1: license server UP (MASTER) v11.18.2\r\n"
      "Users of ACD:  (Total of 17 licenses issued;  Total of 17 licenses in use)\r\n"
      "    anna PC-ANNA PC-ANNA (v1.0) (licsrv1/27000 1), start Tue 5/12 8:50, 16 licenses\r\n"
      "    bob PC-BOB PC-BOB (v1.0) (licsrv1/27000 2), start Tue 5/12 9:10\r\n";
  const std::string queued =
      "    carl PC-CARL PC-CARL (v1.0) (licsrv1/27000 3) queued for 2 licenses\r\n";
  Site plain;
  ASSERT_TRUE(plain.Run(head).ok());
  Site site;
  site.config.MetricsFile = kMetricsFile;
  ASSERT_TRUE(site.Run(head + queued).ok());
  for (const std::string* page : {&site.config.ProductsPage, &site.config.UsersPage}) {
    EXPECT_EQ(site.File(*page), plain.File(*page)) << *page;
  }
  const std::string metrics = site.File(kMetricsFile);
  for (const char* sample :
       {"\nquorin_feature_queued{server=\"LICSRV1\",feature=\"ACD\",product=\"Feature: ACD\"} 2\n",
        "\nquorin_checkouts{server=\"LICSRV1\",feature=\"ACD\",user=\"anna\",host=\"PC-ANNA\"} "
        "16\n",
        "\nquorin_checkouts{server=\"LICSRV1\",feature=\"ACD\",user=\"bob\",host=\"PC-BOB\"} 1\n"}) {
    EXPECT_NE(metrics.find(sample), std::string::npos) << sample << metrics;
  }
}

// A page is stale after three of its rewrites: a cycle is a second plus
// Delay and Interval, and never counts less than the pages' 30-second
// refresh. The written time is the clock's.
TEST(GlanceStep, TheWrittenTimeAndTheRewritePeriodReachEveryPage) {
  const struct {
    int32_t delay_ms;
    int32_t interval_ms;
    const char* period;
  } cases[] = {{0, 0, "30"}, {2000, 300000, "303"}, {2500, 26000, "30"}, {5000, 60000, "66"}};
  const std::string report = ReadBytes(SourceRoot() / "tests/fixtures/metrics/small_site.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.period);
    Site site;
    site.config.Glance = 1;
    site.config.DelayMs = c.delay_ms;
    site.config.IntervalMs = c.interval_ms;
    const Status status = site.Run(report);
    ASSERT_TRUE(status.ok()) << status.message();
    const std::string written = "id=\"written\" data-time=\"" +
                                std::to_string(site.platform.UnixTime()) + "\" data-period=\"" +
                                c.period + "\">";
    for (const std::string* page : {&site.config.ServersPage, &site.config.ProductsPage,
                                    &site.config.UsersPage, &site.config.VaultPage}) {
      EXPECT_NE(site.File(*page).find(written), std::string::npos) << *page;
    }
  }
}

TEST(MetricsFileStep, TheDefaultsWriteNothingBeyondThePagesAndTheLog) {
  Site site;
  site.platform.PutFile(site.config.ReportFile,
                        ReadBytes(SourceRoot() / "tests/fixtures/metrics/small_site.txt"));
  std::set<std::string> before;
  for (const auto& file : site.platform.files) before.insert(file.first);
  ASSERT_TRUE(site.Run().ok());
  std::set<std::string> added;
  for (const auto& file : site.platform.files) {
    if (before.count(file.first) == 0) added.insert(file.first);
  }
  std::set<std::string> expected = {site.config.ServersPage, site.config.ProductsPage,
                                    site.config.UsersPage, site.config.VaultPage,
                                    site.config.LogFile};
  for (const char* name : kSupportFiles) expected.insert(site.config.HtmlPath + name);
  EXPECT_EQ(added, expected);
  EXPECT_EQ(site.File(site.config.ServersPage).find("State"), std::string::npos);
}

TEST(MetricsFileStep, AFailedStepSaysSoKeepsTheLastSuccessAndShowsNoStaleFigures) {
  Site site;
  site.config.MetricsFile = kMetricsFile;
  ASSERT_TRUE(site.Run(ReadBytes(SourceRoot() / "tests/fixtures/metrics/small_site.txt")).ok());
  const std::string good = site.File(kMetricsFile);
  EXPECT_NE(good.find("\nquorin_report_success 1\n"), std::string::npos);
  EXPECT_NE(good.find("\nquorin_last_report_timestamp_seconds 1778581800\n"), std::string::npos);
  const std::string pages = site.File(site.config.ServersPage);

  site.platform.Advance(120000);
  site.platform.files.erase(site.config.ReportFile);  // the utility wrote no report
  EXPECT_FALSE(site.Run().ok());
  const std::string failed = site.File(kMetricsFile);
  EXPECT_NE(failed.find("\nquorin_report_success 0\n"), std::string::npos) << failed;
  EXPECT_NE(failed.find("\nquorin_last_report_timestamp_seconds 1778581800\n"),
            std::string::npos);
  EXPECT_EQ(failed.find("quorin_checkouts"), std::string::npos);
  EXPECT_EQ(site.File(site.config.ServersPage), pages);
}

// An empty report (the utility missing or failing) is no report: the file
// says so, keeps the last good time and repeats none of its figures.
TEST(MetricsFileStep, AReportWithNothingToReadWritesAFailedStep) {
  Site site;
  site.config.MetricsFile = kMetricsFile;
  ASSERT_TRUE(site.Run(ReadBytes(SourceRoot() / "tests/fixtures/metrics/small_site.txt")).ok());
  const std::string pages = site.File(site.config.UsersPage);
  site.platform.Advance(120000);
  EXPECT_FALSE(site.Run("").ok());
  EXPECT_EQ(site.File(kMetricsFile),
            MetricsText(/*completed=*/false, /*last_success=*/1778581800, ""));
  EXPECT_EQ(site.File(site.config.UsersPage), pages);
}

// After a step that failed or was skipped, nothing says success until a
// report is read again.
TEST(MetricsFileStep, ASkippedStepWritesNoFigures) {
  Site site;
  site.config.MetricsFile = kMetricsFile;
  ASSERT_TRUE(site.Run(ReadBytes(SourceRoot() / "tests/fixtures/metrics/small_site.txt")).ok());
  site.platform.Advance(120000);
  ASSERT_TRUE(WriteSkippedStepMetrics(site.platform, kMetricsFile, site.state).ok());
  EXPECT_EQ(site.File(kMetricsFile), MetricsText(false, 1778581800, ""));
  site.platform.files.erase(kMetricsFile);
  ASSERT_TRUE(WriteSkippedStepMetrics(site.platform, "", site.state).ok());
  EXPECT_EQ(site.File(kMetricsFile), "<no file>");
}

TEST(MetricsFileStep, AMetricsFileThatCannotBeWrittenFailsTheStepAfterThePages) {
  Site site;
  site.config.MetricsFile = "C:\\NoSuchDirectory\\quorin.prom";
  EXPECT_FALSE(site.Run(ReadBytes(SourceRoot() / "tests/fixtures/metrics/small_site.txt")).ok());
  EXPECT_NE(site.File(site.config.UsersPage).find("anna"), std::string::npos);
}

TEST(MetricsFileStep, VaultLicencesOnlyWhenAVaultServerIsSet) {
  Site site;
  site.config.MetricsFile = kMetricsFile;
  const std::string report = ReadBytes(SourceRoot() / "tests/fixtures/metrics/small_site.txt");
  ASSERT_TRUE(site.Run(report).ok());
  EXPECT_EQ(site.File(kMetricsFile).find("quorin_vault_licences"), std::string::npos);

  site.config.VaultServer = "vault01";
  site.platform.directories.insert(R"(\\vault01\C$)");
  site.platform.PutFile(
      R"(\\vault01\\c$\ProgramData\Autodesk\VaultServer\FileStore\AVFS-log-20260512.txt)",
      "2026-05-12 08:01:15 Acquired (username=jsmith) (license=VLT-1) (userid=42) "
      "(host=10.0.0.7)\r\n");
  ASSERT_TRUE(site.Run(report).ok());
  const std::string text = site.File(kMetricsFile);
  EXPECT_NE(text.find("\nquorin_vault_licences 1\n"), std::string::npos) << text;
  // The checkouts were counted before the Vault rows took their table.
  EXPECT_NE(text.find("user=\"anna\""), std::string::npos);
  EXPECT_EQ(text.find("jsmith"), std::string::npos);
}

}  // namespace
}  // namespace quorin
