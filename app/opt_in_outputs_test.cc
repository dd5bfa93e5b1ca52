// The report step with the opt-in outputs: with "DebugLog:" the DENIALS page
// and the denials' metrics as golden files, the DENIALS button, and the logs
// followed from step to step; with "Expiry:" the PRODUCTS page's Expires
// column and the expiry metric as golden files.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/report_step.h"
#include "gtest/gtest.h"
#include "app/test_site.h"
#include "platform/fake_platform.h"
#include "tests/source_tree.h"

namespace quorin {
namespace {

constexpr char kLogA[] = "\\\\cadlic01\\adsk\\debug.log";
constexpr char kLogB[] = "C:\\Licences\\old-server.log";
constexpr char kLogMissing[] = "C:\\Licences\\gone.log";
constexpr char kMetricsFile[] = "C:\\Metrics\\quorin.prom";
constexpr char kDenialsPage[] = "C:\\Html\\Quorin-Denials.htm";
const std::string kFull = "  (Licensed number of users already reached. (-4,342:10054 \"\"))\r\n";

// Three days of one server: true and raw denials, a product's collection
// asked for first, an UNSUPPORTED probe, a user whose name needs escaping.
const std::string kServerA =
    "08:00:00 (lmgrd) TIMESTAMP 5/10/2026\r\n"
    "09:00:00 (adskflex) DENIED: \"87224ACD_2020_0F\" ann@WS-1" + kFull +
    "23:59:58 (adskflex) DENIED: \"64300ACD_F\" bob@WS-2" + kFull +
    "00:00:01 (adskflex) OUT: \"64300ACD_F\" bob@WS-2\r\n"  // next day, 3 s on: still true
    "06:00:00 (lmgrd) TIMESTAMP 5/11/2026\r\n"
    "08:00:00 (lmgrd) TIMESTAMP 5/12/2026\r\n"
    "09:15:00 (adskflex) DENIED: \"87224ACD_2020_0F\" ann@WS-1" + kFull +
    "09:15:01 (adskflex) OUT: \"87545ACD_2024_0F\" ann@WS-1\r\n"  // a seat a second later: raw
    "10:02:14 (adskflex) DENIED: \"87224ACD_2020_0F\" cy<r>@WS-3" + kFull +
    "10:02:14 (adskflex) UNSUPPORTED: \"87048INVPROSA_F\" cy<r>@WS-3  (License server system "
    "does not support this feature. (-18,327:10054 \"\"))\r\n"
    "10:05:00 (adskflex) DENIED: \"87224ACD_2020_0F\" dee@WS-4" + kFull;

// An older server that writes no TIMESTAMP yet: its denial is undated.
const std::string kServerB = "10:00:00 (lmgrd) DENIED: OLDFEATURE eve@WS-5  (Licensed number of users already reached.)\n";

class OptInOutputs : public ::testing::Test {
 protected:
  OptInOutputs() {
    config = TestSiteConfig();
    config.DenialsPage = kDenialsPage;
    config.DebugLog = std::string(kLogA) + "; " + kLogB + ";" + kLogMissing;
    config.MetricsFile = kMetricsFile;
    PutSupportFiles(platform);
    platform.MakeDirectories("C:\\Metrics");
    platform.PutFile(config.ReportFile,
                     ReadBytes(SourceRoot() / "tests/fixtures/metrics/small_site.txt"));
    platform.now = DateTime{2026, 5, 12, 10, 30, 0};
  }

  Status Run() {
    Config copy = config;
    Status status = ProcessReport(platform, copy, state);
    if (!status.ok()) ADD_FAILURE() << status.message();
    return status;
  }

  std::string File(const std::string& path) {
    auto found = platform.files.find(path);
    return found == platform.files.end() ? "<no file>" : found->second;
  }

  FakePlatform platform;
  Config config;
  ReportState state;
};

void ExpectGolden(const std::string& written, const char* folder, const char* name) {
  const std::filesystem::path golden = SourceRoot() / "tests/golden" / folder / name;
  if (std::getenv("QUORIN_UPDATE_GOLDEN") != nullptr) {
    std::filesystem::create_directories(golden.parent_path());
    std::ofstream(golden, std::ios::binary) << written;
  }
  EXPECT_EQ(written, ReadBytes(golden)) << name;
}

// Two steps: the second finds a denial added after the program started,
// which alone the counter holds.
TEST_F(OptInOutputs, PageAndMetricsMatchTheGoldenFiles) {
  platform.PutFile(kLogA, kServerA);
  platform.PutFile(kLogB, kServerB);
  ASSERT_TRUE(Run().ok());
  // The counter counts a denial once it has settled: a line 3 s on.
  platform.files[kLogA] += "10:31:00 (adskflex) DENIED: \"64300ACD_F\" fay@WS-6" + kFull +
                           "10:31:03 (adskflex) IN: \"87224ACD_2020_0F\" ann@WS-1\r\n";
  platform.now.minute = 31;
  platform.now.second = 30;
  ASSERT_TRUE(Run().ok());
  ExpectGolden(File(kDenialsPage), "denials", "Quorin-Denials.htm");
  ExpectGolden(File(kMetricsFile), "denials", "denials.prom");
  // A missing log is said once, not every step.
  EXPECT_EQ(platform.problems,
            std::vector<std::string>{"debug log cannot be read, retried each cycle: " +
                                     std::string(kLogMissing)});
}

// With "History:" too, the days' true denials and users turned away go into
// the record: the HISTORY page's two columns and chart marks, the export's
// two last columns and the month file's two fields. The 10th, before the
// program ran, is filled from the log at the first step; fay's denial,
// settled at the second, joins today's figures.
TEST_F(OptInOutputs, HistoryWithDenialsMatchesTheGoldenFiles) {
  config.History = 7;
  platform.PutFile(kLogA, kServerA);
  platform.PutFile(kLogB, kServerB);
  ASSERT_TRUE(Run().ok());
  platform.files[kLogA] += "10:31:00 (adskflex) DENIED: \"64300ACD_F\" fay@WS-6" + kFull +
                           "10:31:30 (adskflex) IN: \"87545ACD_2024_0F\" ann@WS-1\r\n";
  platform.now.minute = 31;
  platform.now.second = 30;
  ASSERT_TRUE(Run().ok());
  Config written = config;
  ASSERT_TRUE(WriteWaitingHistory(platform, written, state.history).ok());
  ExpectGolden(File("C:\\Html\\Quorin-History.htm"), "denials", "Quorin-History.htm");
  ExpectGolden(File("C:\\Html\\Quorin-History.csv"), "denials", "Quorin-History.csv");
  ExpectGolden(File("C:\\Html\\Quorin-History-2026-05.txt"), "denials",
               "Quorin-History-2026-05.txt");
}

TEST_F(OptInOutputs, EveryPageLinksTheDenialsPage) {
  platform.PutFile(kLogA, kServerA);
  ASSERT_TRUE(Run().ok());
  const std::string button =
      "<td class=\"navigacija\"> <a href=\"Quorin-Denials.htm\"  class=\"navigacija\"> DENIALS";
  for (const std::string& page : {config.ServersPage, config.ProductsPage, config.UsersPage,
                                  config.VaultPage}) {
    SCOPED_TRACE(page);
    EXPECT_NE(File(page).find(button), std::string::npos);
  }
  EXPECT_NE(File(kDenialsPage).find("navigacijaaktiven\"> <a href=\"Quorin-Denials.htm\""),
            std::string::npos);
}

TEST_F(OptInOutputs, WithoutTheKeyNothingOfItIsWritten) {
  config.DebugLog.clear();
  platform.PutFile(kLogA, kServerA);
  ASSERT_TRUE(Run().ok());
  EXPECT_EQ(File(kDenialsPage), "<no file>");
  EXPECT_EQ(File(config.ServersPage).find("DENIALS"), std::string::npos);
  EXPECT_EQ(File(kMetricsFile).find("denials"), std::string::npos);
}

// A site whose licences expire on 15 December, three weeks from now, with
// a warning of 30 days; one feature is permanent.
TEST_F(OptInOutputs, ExpiresColumnAndMetricsMatchTheGoldenFiles) {
  config.DebugLog.clear();
  config.Expiry = 30;
  platform.locale = "us";
  platform.now = DateTime{2026, 11, 24, 9, 0, 0};
  platform.PutFile(config.ReportFile,
                   ReadBytes(SourceRoot() / "tests/fixtures/pages/plain_site.txt"));
  ASSERT_TRUE(Run().ok());
  ExpectGolden(File(config.ProductsPage), "expiry", "Quorin-Products.htm");
  ExpectGolden(File(kMetricsFile), "expiry", "expiry.prom");
}

}  // namespace
}  // namespace quorin
