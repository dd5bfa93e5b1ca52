// The report step with "Expiry:" set: the PRODUCTS page's Expires column
// and the expiry metric as golden files.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/report_step.h"
#include "gtest/gtest.h"
#include "platform/fake_platform.h"
#include "tests/source_tree.h"

namespace quorin {
namespace {

constexpr char kMetricsFile[] = "C:\\Metrics\\quorin.prom";

void ExpectGolden(const std::string& written, const char* name) {
  const std::filesystem::path golden = SourceRoot() / "tests/golden/expiry" / name;
  if (std::getenv("QUORIN_UPDATE_GOLDEN") != nullptr) {
    std::filesystem::create_directories(golden.parent_path());
    std::ofstream(golden, std::ios::binary) << written;
  }
  EXPECT_EQ(written, ReadBytes(golden)) << name;
}

// A site whose licences expire on 15 December, three weeks from now, with
// a warning of 30 days; one feature is permanent.
TEST(ExpiresColumn, ProductsPageAndMetricsMatchTheGoldenFiles) {
  FakePlatform platform;
  platform.locale = "us";
  platform.now = DateTime{2026, 11, 24, 9, 0, 0};
  Config config;
  config.ProgramDirectory = "C:\\Quorin";
  config.HtmlPath = "C:\\Html\\";
  config.ReportFile = "C:\\Html\\Quorin.txt";
  config.ServersPage = "C:\\Html\\Quorin-Servers.htm";
  config.ProductsPage = "C:\\Html\\Quorin-Products.htm";
  config.UsersPage = "C:\\Html\\Quorin-Users.htm";
  config.VaultPage = "C:\\Html\\Quorin-Vault.htm";
  config.MetricsFile = kMetricsFile;
  config.Expiry = 30;
  platform.MakeDirectories("C:\\Metrics");
  platform.PutFile(config.ReportFile, ReadBytes(SourceRoot() / "tests/fixtures/pages/plain_site.txt"));
  ReportState state;
  ASSERT_TRUE(ProcessReport(platform, config, state).ok());
  ExpectGolden(platform.files[config.ProductsPage], "Quorin-Products.htm");
  ExpectGolden(platform.files[kMetricsFile], "expiry.prom");
}

}  // namespace
}  // namespace quorin
