#include "app/report_step.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "gtest/gtest.h"
#include "html/page_frame.h"
#include "html/page_tables.h"
#include "app/test_site.h"
#include "app/vault_table.h"
#include "platform/fake_platform.h"
#include "tests/source_tree.h"
#include "text/text.h"

namespace quorin {
namespace {

constexpr char kBanner[] = "Flexible License Manager status on Tue 5/12/2026 10:29";

// The fake platform, with the order of the effects that matter recorded.
class RecordingPlatform : public FakePlatform {
 public:
  std::vector<std::string> effects;

  void Beep() override {
    effects.push_back("beep");
    FakePlatform::Beep();
  }
  std::optional<std::string> ReadFile(const std::string& path) override {
    effects.push_back("read " + path);
    return FakePlatform::ReadFile(path);
  }
  Status CopyFile(const std::string& from, const std::string& to) override {
    effects.push_back("copy " + to);
    return Inner([&] { return FakePlatform::CopyFile(from, to); });
  }
  Status AppendFile(const std::string& path, const std::string& data) override {
    effects.push_back("append " + path);
    return FakePlatform::AppendFile(path, data);
  }
  Status WriteFile(const std::string& path, const std::string& data) override {
    if (!inner_) effects.push_back("write " + path);
    return FakePlatform::WriteFile(path, data);
  }
  Status ReplaceFile(const std::string& path, const std::string& data) override {
    effects.push_back("replace " + path);
    return Inner([&] { return FakePlatform::ReplaceFile(path, data); });
  }

 private:
  // The fake copies and replaces through WriteFile; only the outer call counts.
  template <typename Call>
  Status Inner(Call call) {
    inner_ = true;
    Status status = call();
    inner_ = false;
    return status;
  }
  bool inner_ = false;
};

class ProcessReportTest : public testing::Test {
 protected:
  ProcessReportTest() {
    platform_.locale = "us";
    config_ = TestSiteConfig();
    PutSupportFiles(platform_, "shipped ");
  }

  void Report(const std::string& text) { platform_.PutFile(config_.ReportFile, text); }

  Status Run() {
    platform_.effects.clear();
    return ProcessReport(platform_, config_, state_);
  }

  std::string File(const std::string& path) {
    auto it = platform_.files.find(path);
    return it == platform_.files.end() ? "<no file>" : it->second;
  }
  std::string Servers() { return File(config_.ServersPage); }
  std::string Products() { return File(config_.ProductsPage); }
  std::string Users() { return File(config_.UsersPage); }
  std::string Log() { return File(config_.LogFile); }

  // Puts a marker into every page, so a test can see they were left alone.
  void MarkPages() {
    for (const std::string* page : {&config_.ServersPage, &config_.ProductsPage,
                                    &config_.UsersPage, &config_.VaultPage}) {
      platform_.PutFile(*page, "last good page");
    }
  }
  void ExpectPagesLeftAlone() {
    for (const std::string* page : {&config_.ServersPage, &config_.ProductsPage,
                                    &config_.UsersPage, &config_.VaultPage}) {
      EXPECT_EQ(File(*page), "last good page") << *page;
    }
  }

  RecordingPlatform platform_;
  Config config_;
  ReportState state_;
};

std::string Head(int16_t page) {
  FakePlatform formats;
  formats.locale = "us";
  return PageHead(kBanner, page, formats).value() + kCrLf;
}

const std::string kEnd = std::string("</body></html>") + kCrLf + kCrLf;

// A checkout line of the usual shape.
std::string CheckoutLine(const std::string& user, int handle) {
  return "    " + user + " PC-" + user + " PC-" + user + " (v1.0) (adsk01/27000 " +
         std::to_string(handle) + "), start Tue 5/12 9:05\r\n";
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

std::string FeatureLine(const std::string& code) {
  return "Users of " + code +
         ":  (Total of 4 licenses issued;  Total of 1 license in use)\r\n";
}

// The rows of the Users page, one user name per row shown.
std::vector<std::string> UserColumn(const std::string& page) {
  std::vector<std::string> users;
  const std::string open = "  <tr>    <td>";
  for (size_t at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
    size_t from = at + open.size();
    users.push_back(page.substr(from, page.find("</td>", from) - from));
  }
  return users;
}

TEST_F(ProcessReportTest, PagesAreHeadTableAndFootWrittenLastAndWhole) {
  Report(std::string(kBanner) + "\r\n");
  ASSERT_TRUE(Run().ok());
  UsageTables empty;
  EXPECT_EQ(Servers(), Head(kServersPage) + ServersTable(empty) + kEnd);
  EXPECT_EQ(Products(), Head(kProductsPage) + ProductsTable(empty) + kEnd);
  EXPECT_EQ(Users(), Head(kUsersPage) + UsersTableHead() + TableClose() + kEnd);
  Config vault_config = config_;
  VaultState vault;
  FakePlatform vault_platform;
  std::string vault_table = VaultTable(vault_platform, vault_config, vault, empty);
  EXPECT_EQ(File(config_.VaultPage), Head(kVaultPage) + vault_table + kEnd);
}

TEST_F(ProcessReportTest, StepsRunInTheirOrder) {
  Report(std::string(kBanner) + "\r\n" + FeatureLine("87224ACD_2020_0F") +
         CheckoutLine("ann", 301));
  ASSERT_TRUE(Run().ok());
  std::vector<std::string> expected;
  for (const char* name : kSupportFiles) expected.push_back("copy C:\\Html\\" + std::string(name));
  expected.push_back("beep");
  expected.push_back("read C:\\Html\\Quorin.txt");
  expected.push_back("append C:\\Html\\z_Log_2026-05-12.log");
  for (const char* page : {"Servers", "Products", "Users", "Vault"}) {
    expected.push_back("replace C:\\Html\\Quorin-" + std::string(page) + ".htm");
  }
  std::vector<std::string> effects;
  for (const std::string& effect : platform_.effects) {
    // The Vault step may read its own files; they are not this step's business.
    if (effect.rfind("read ", 0) == 0 && effect != "read C:\\Html\\Quorin.txt") continue;
    effects.push_back(effect);
  }
  EXPECT_EQ(effects, expected);
}

// With History on, every page's bar links the HISTORY page, and the history
// is written after the four pages, so that its failure never costs them.
TEST_F(ProcessReportTest, HistoryFollowsThePagesAndEveryPageLinksIt) {
  config_.History = 30;
  Report(std::string(kBanner) + "\r\n" + FeatureLine("87224ACD_2020_0F") +
         CheckoutLine("ann", 301));
  ASSERT_TRUE(Run().ok());
  std::vector<std::string> replaced;
  for (const std::string& effect : platform_.effects) {
    if (effect.rfind("replace ", 0) == 0) replaced.push_back(effect.substr(8));
  }
  const std::vector<std::string> expected = {
      "C:\\Html\\Quorin-Servers.htm", "C:\\Html\\Quorin-Products.htm",
      "C:\\Html\\Quorin-Users.htm",   "C:\\Html\\Quorin-Vault.htm",
      "C:\\Html\\Quorin-History-2026-05.txt", "C:\\Html\\Quorin-History.csv",
      "C:\\Html\\Quorin-History.htm"};
  EXPECT_EQ(replaced, expected);
  FakePlatform formats;
  formats.locale = "us";
  for (int16_t page = kServersPage; page <= kVaultPage; ++page) {
    SCOPED_TRACE(page);
    EXPECT_EQ(File(expected[page - 1]).find(PageHead(kBanner, page, formats, true).value_or("-")),
              0u);
  }
  EXPECT_EQ(File(expected[6]).find(PageHead(kBanner, kHistoryPage, formats, true).value_or("-")),
            0u);
  EXPECT_NE(File(expected[5]).find("2026-05-12,87224ACD_2020_0F,"), std::string::npos) << File(expected[5]);
}

// A history file that cannot be written (a spreadsheet on the export)
// costs that file only: the step, its metrics, the other history files
// and the pages are the report's, one line says what was kept, and the
// next step that can writes the file.
TEST_F(ProcessReportTest, AHistoryFileNotWrittenCostsThatFileOnly) {
  config_.History = 7;
  config_.MetricsFile = "C:\\Html\\quorin.prom";
  Report(std::string(kBanner) + "\r\n" + FeatureLine("87224ACD_2020_0F"));
  platform_.fail_write = [](const std::string& path) { return Contains(path, ".csv"); };
  ASSERT_TRUE(Run().ok());
  EXPECT_NE(Products().find("87224ACD"), std::string::npos);
  const std::string metrics = File(config_.MetricsFile);
  EXPECT_NE(metrics.find("quorin_report_success 1\n"), std::string::npos) << metrics;
  EXPECT_NE(metrics.find("quorin_feature_in_use{"), std::string::npos) << metrics;
  EXPECT_NE(File("C:\\Html\\Quorin-History.htm").find("87224ACD_2020_0F"), std::string::npos);
  EXPECT_NE(File("C:\\Html\\Quorin-History-2026-05.txt").find("87224ACD_2020_0F"),
            std::string::npos);
  ASSERT_EQ(platform_.problems.size(), 1u);
  EXPECT_EQ(platform_.problems[0].rfind("history not written, kept for the next cycle: ", 0), 0u)
      << platform_.problems[0];
  EXPECT_NE(platform_.problems[0].find("Quorin-History.csv"), std::string::npos);
  platform_.fail_write = nullptr;
  ASSERT_TRUE(Run().ok());
  EXPECT_NE(File("C:\\Html\\Quorin-History.csv").find("2026-05-12,87224ACD_2020_0F,"),
            std::string::npos);
  EXPECT_EQ(platform_.problems.size(), 1u);
}

// An excerpt of a report, as some published samples are.
TEST_F(ProcessReportTest, ReportWithoutBannerGivesPagesWithoutHead) {
  Report("lmutil - Copyright (c) 1989-2019 Flexera. All Rights Reserved.\r\n"
         "License server status: 27000@adsk01\r\n");
  ASSERT_TRUE(Run().ok());
  EXPECT_EQ(Servers(), ServersTable(state_.tables) + kEnd);
  EXPECT_EQ(Users(), UsersTableHead() + TableClose() + kEnd);
}

// What a missing or failing utility leaves: no line the step reads. The
// pages, the log and the history stay as the last report left them.
TEST_F(ProcessReportTest, AReportWithNothingToReadIsSkippedLeavingEverything) {
  const char* const kNothingToRead[] = {
      "",
      "\r\n\r\n",
      "/bin/sh: 1: C:\\Quorin\\lmutil.exe: not found\n",
      "'\"C:\\Quorin\\lmutil.exe\"' is not recognized as an internal or external command,\r\n"
      "operable program or batch file.\r\n",
      "lmutil - Copyright (c) 1989-2019 Flexera. All Rights Reserved.\r\n",
      "Segmentation fault: core dumped\r\n\x01\x02\xff\r\n",
  };
  config_.History = 7;
  platform_.program_directory = "C:\\Quorin";
  Report(std::string(kBanner) + "\r\n" + FeatureLine("87224ACD_2020_0F") +
         CheckoutLine("ann", 301));
  ASSERT_TRUE(Run().ok());
  std::map<std::string, std::string> before = platform_.files;
  for (const char* report : kNothingToRead) {
    SCOPED_TRACE(report);
    Report(report);
    before[config_.ReportFile] = report;
    platform_.Advance(60000);
    const Status status = Run();
    EXPECT_EQ(status.message(),
              "report skipped: nothing readable in C:\\Html\\Quorin.txt; is lmutil.exe in "
              "C:\\Quorin?");
    EXPECT_EQ(platform_.files, before);
  }
}

// CR LF, a lone CR and a lone LF each end a line; each banner line adds a
// head to every page.
TEST_F(ProcessReportTest, EveryKindOfLineEndEndsALine) {
  Report(std::string(kBanner) + "\r" + kBanner + "\n" + kBanner + "\r\n" + kBanner);
  ASSERT_TRUE(Run().ok());
  std::string head = Head(kProductsPage);
  EXPECT_EQ(Products(), head + head + head + head + ProductsTable(UsageTables()) + kEnd);
}

TEST_F(ProcessReportTest, UnreadableBannerStillGivesEveryPageItsHead) {
  Report("Flexible License Manager status on Tue 5/12/2026 noon\r\n");
  ASSERT_TRUE(Run().ok());
  for (const std::string& page : {Servers(), Products(), Users(), File(config_.VaultPage)}) {
    EXPECT_NE(page.find("License status on: 5/12/2026 noon </h2>"), std::string::npos) << page;
  }
}

TEST_F(ProcessReportTest, MissingReportEndsTheRunLeavingThePages) {
  MarkPages();
  EXPECT_FALSE(Run().ok());
  ExpectPagesLeftAlone();
  EXPECT_EQ(Log(), "<no file>");
}

TEST_F(ProcessReportTest, HtmlDirectoryAndSupportFilesAreRestored) {
  Report(std::string(kBanner) + "\r\n");
  platform_.files["C:\\Html\\mnu_radaz.css"] = "edited";
  platform_.directories.erase("C:\\Html");
  ASSERT_TRUE(Run().ok());
  for (const char* name : kSupportFiles) {
    EXPECT_EQ(File("C:\\Html\\" + std::string(name)), std::string("shipped ") + name);
  }
}

// Later cycles look at the support files' stamps instead of reading them,
// and still restore a copy changed or removed since, or one whose shipped
// file changed.
TEST_F(ProcessReportTest, UnchangedSupportFilesAreNotReadAgainAndChangedOnesAreRestored) {
  Report(std::string(kBanner) + "\r\n");
  ASSERT_TRUE(Run().ok());
  auto support_effects = [&] {
    std::vector<std::string> effects;
    for (const std::string& effect : platform_.effects) {
      if (effect.find("C:\\Quorin\\") != std::string::npos ||
          (effect != "read " + config_.ReportFile && effect.rfind("read C:\\Html\\", 0) == 0) ||
          effect.rfind("copy ", 0) == 0) {
        effects.push_back(effect);
      }
    }
    return effects;
  };
  ASSERT_TRUE(Run().ok());  // finds every copy the same and remembers that
  ASSERT_TRUE(Run().ok());
  EXPECT_EQ(support_effects(), std::vector<std::string>());
  platform_.files["C:\\Html\\mnu_radaz.css"] = "edited";
  platform_.files.erase("C:\\Html\\sl01.png");
  platform_.files["C:\\Quorin\\sl02.png"] = "shipped anew";
  ASSERT_TRUE(Run().ok());
  EXPECT_EQ(File("C:\\Html\\mnu_radaz.css"), "shipped mnu_radaz.css");
  EXPECT_EQ(File("C:\\Html\\sl01.png"), "shipped sl01.png");
  EXPECT_EQ(File("C:\\Html\\sl02.png"), "shipped anew");
  const std::vector<std::string> copies = {"copy C:\\Html\\mnu_radaz.css",
                                           "copy C:\\Html\\sl01.png", "copy C:\\Html\\sl02.png"};
  std::vector<std::string> copied;
  for (const std::string& effect : support_effects()) {
    if (effect.rfind("copy ", 0) == 0) copied.push_back(effect);
  }
  EXPECT_EQ(copied, copies);
}

// With the history on, the help page's copy has the HISTORY button as the
// pages do; with it off again, the plain copy comes back.
TEST_F(ProcessReportTest, HelpPageCopyHasTheHistoryButtonWhileTheHistoryIsOn) {
  const std::string help =
      "<table class=\"navigacija\">\r\n  <tr>\r\n    <td></td>    <td class=\"navigacijaaktiven\">"
      " <a href=\"Quorin_Help.htm\"     class=\"navigacija\"> HELP     </a></td>\r\n  </tr>\r\n"
      "</table>\r\n";
  const std::string with_button = HelpPageWithHistoryButton(help);
  ASSERT_NE(with_button, help);
  platform_.files["C:\\Quorin\\Quorin_Help.htm"] = help;
  Report(std::string(kBanner) + "\r\n");
  for (int16_t history : {0, 30, 30, 0, 0, 7}) {
    SCOPED_TRACE(history);
    config_.History = history;
    ASSERT_TRUE(Run().ok());
    EXPECT_EQ(File("C:\\Html\\Quorin_Help.htm"), history > 0 ? with_button : help);
  }
  platform_.files["C:\\Html\\Quorin_Help.htm"] = "edited";
  ASSERT_TRUE(Run().ok());
  EXPECT_EQ(File("C:\\Html\\Quorin_Help.htm"), with_button);
}

// A missing picture costs the pages that picture, not their data.
TEST_F(ProcessReportTest, ASupportFileThatCannotBeCopiedIsSkippedAndThePagesWritten) {
  Report(FeatureLine("87224ACD_2020_0F") + CheckoutLine("ann", 301));
  MarkPages();
  platform_.files.erase("C:\\Quorin\\sl02.png");
  ASSERT_TRUE(Run().ok());
  EXPECT_EQ(UserColumn(Users()), std::vector<std::string>{"ann"});
  for (const char* name : kSupportFiles) {
    SCOPED_TRACE(name);
    const bool missing = std::string(name) == "sl02.png";
    EXPECT_EQ(File("C:\\Html\\" + std::string(name)),
              missing ? "<no file>" : std::string("shipped ") + name);
  }
  ASSERT_EQ(platform_.problems.size(), 1u);
  EXPECT_NE(platform_.problems[0].find("sl02.png"), std::string::npos) << platform_.problems[0];
}

TEST_F(ProcessReportTest, BeepsOnceOnlyWhenSoundIsOn) {
  Report(std::string(kBanner) + "\r\n");
  for (int16_t sound : {1, 5, 0, -1}) {
    SCOPED_TRACE(sound);
    config_.Sound = sound;
    platform_.beeps = 0;
    ASSERT_TRUE(Run().ok());
    EXPECT_EQ(platform_.beeps, sound > 0 ? 1 : 0);
  }
}

// A log held open by a spreadsheet, read-only, or a directory in its place:
// the pages go on, and each changed snapshot reaches the log once the log
// can be written again.
TEST_F(ProcessReportTest, ALogThatCannotBeWrittenStillGivesPagesAndLosesNoSnapshot) {
  platform_.fail_write = [this](const std::string& path) { return path == config_.LogFile; };
  const char* users[] = {"ann", "bob", "bob", "cy"};
  for (const char* user : users) {
    SCOPED_TRACE(user);
    Report(FeatureLine("87224ACD_2020_0F") + CheckoutLine(user, 301));
    MarkPages();
    ASSERT_TRUE(Run().ok());
    EXPECT_EQ(UserColumn(Users()), std::vector<std::string>{user});
    EXPECT_EQ(Log(), "<no file>");
    platform_.Advance(60000);
  }
  EXPECT_EQ(platform_.problems.size(), 4u);
  EXPECT_NE(platform_.problems[0].find("usage log not written"), std::string::npos);
  platform_.fail_write = nullptr;
  Report(FeatureLine("87224ACD_2020_0F") + CheckoutLine("cy", 301));
  ASSERT_TRUE(Run().ok());
  const std::string log = Log();
  EXPECT_EQ(log.find("Time\t"), 0u);
  EXPECT_EQ(CountOf(log, "Time\t"), 1u);
  // ann, bob (once: unchanged the second time) and cy, each with its own time.
  EXPECT_EQ(CountOf(log, "\tann\t"), 1u);
  EXPECT_EQ(CountOf(log, "\tbob\t"), 1u);
  EXPECT_EQ(CountOf(log, "\tcy\t"), 1u);
  EXPECT_LT(log.find("10:30:00\tann"), log.find("10:31:00\tbob"));
  EXPECT_LT(log.find("10:31:00\tbob"), log.find("10:33:00\tcy"));
}

TEST_F(ProcessReportTest, WithoutLogFileThePagesAreStillWritten) {
  config_.LogFile = "";
  Report(FeatureLine("87224ACD_2020_0F") + CheckoutLine("ann", 301));
  ASSERT_TRUE(Run().ok());
  EXPECT_EQ(UserColumn(Users()), std::vector<std::string>{"ann"});
  for (const auto& file : platform_.files) EXPECT_EQ(file.first.find("z_Log_"), std::string::npos);
}

// From here on the line parsers do the reading.

TEST_F(ProcessReportTest, ServerStatusLineNeedsAPositivePort) {
  Report(
      "License server status: \r\n"
      "License server status: 0@nowhere\r\n"
      "License server status: x27000@nowhere\r\n"
      "License server status: 27000@adsk01\r\n");
  ASSERT_TRUE(Run().ok());
  EXPECT_EQ(state_.tables.ServerCount, 1);
  EXPECT_NE(Servers().find("<td>ADSK01</td>    <td>27000</td>"), std::string::npos);
}

TEST_F(ProcessReportTest, FeatureLineWithErrorAddsNoFeature) {
  Report(FeatureLine("87224ACD_2020_0F") +
         "Users of 87545ACD_2022_0F:  (Error: 2 licenses, unsupported by licensed server)\r\n" +
         CheckoutLine("ann", 301));
  ASSERT_TRUE(Run().ok());
  EXPECT_EQ(state_.tables.FeatureCount, 1);
  EXPECT_NE(Users().find("<td>87224ACD_2020_0F</td>"), std::string::npos);
}

TEST_F(ProcessReportTest, LineGoesToEveryParserWhoseTextItHolds) {
  Report(FeatureLine("87224ACD_2020_0F") +
         "    ann PC1 PC1 (v1.0) (adsk01/27000 301), start Tue 5/12 9:05 RESERVATION\r\n");
  ASSERT_TRUE(Run().ok());
  EXPECT_NE(Products().find("<td>AutoCAD 2020     ann PC1 PC1</td>"), std::string::npos);
  EXPECT_EQ(UserColumn(Users()), std::vector<std::string>{"ann"});
}

TEST_F(ProcessReportTest, SortsFeaturesByProductAndCheckoutsByUserKeepingReportOrder) {
  Report("License server status: 27000@adsk01\r\n" + FeatureLine("ZETA") +
         CheckoutLine("bob", 1) + CheckoutLine("Zoe", 2) + FeatureLine("87224ACD_2020_0F") +
         CheckoutLine("ann", 3) + CheckoutLine("bob", 4) + FeatureLine("ALPHA") +
         CheckoutLine("ann", 5));
  ASSERT_TRUE(Run().ok());
  std::string products = Products();
  size_t acad = products.find("<td>AutoCAD 2020 </td>");
  size_t alpha = products.find("<td>Feature: ALPHA </td>");
  size_t zeta = products.find("<td>Feature: ZETA </td>");
  EXPECT_TRUE(acad < alpha && alpha < zeta) << products;
  // Upper case sorts before lower case; equal users stay in report order.
  EXPECT_EQ(UserColumn(Users()), (std::vector<std::string>{"Zoe", "ann", "ann", "bob", "bob"}));
  std::string users = Users();
  EXPECT_LT(users.find("<td>87224ACD_2020_0F</td>    <td>AutoCAD 2020,"),
            users.find("<td>ALPHA</td>"));
  EXPECT_LT(users.find("<td>ZETA</td>    <td>Feature: ZETA,"),
            users.find("<td>87224ACD_2020_0F</td>    <td>AutoCAD 2020,</td>  </tr>\r\n  <tr>"
                       "    <td>bob"));
}

// With many features and checkouts, the checkout lines are read on a
// second thread as the report is routed, and SERVERS and PRODUCTS built
// beside USERS and the log: every table still comes whole and in its
// order, and every checkout under its own feature, cycle after cycle.
TEST_F(ProcessReportTest, ManyFeaturesGiveEveryTableWholeAndSorted) {
  constexpr int kFeatures = 5000;
  std::string report = "License server status: 27000@adsk01\r\n";
  std::vector<std::string> codes, users;
  std::map<std::string, std::string> feature_of;  // by user
  for (int i = kFeatures - 1; i >= 0; --i) {
    char code[8], user[8];
    std::snprintf(code, sizeof code, "F%04d", i);
    std::snprintf(user, sizeof user, "u%04d", (i * 7919) % kFeatures);
    report += FeatureLine(code) + CheckoutLine(user, i);
    codes.insert(codes.begin(), code);
    users.push_back(user);
    feature_of[user] = code;
  }
  std::sort(users.begin(), users.end());
  Report(report);
  for (int cycle = 0; cycle < 2; ++cycle) {
    ASSERT_TRUE(Run().ok());
    std::vector<std::string> products;
    const std::string products_page = Products(), open = "<td>Feature: ";
    for (size_t at = products_page.find(open); at != std::string::npos;
         at = products_page.find(open, at + 1)) {
      products.push_back(products_page.substr(at + open.size(), 5));
    }
    EXPECT_EQ(products, codes);
    EXPECT_EQ(UserColumn(Users()), users);
    EXPECT_EQ(CountOf(Servers(), "<td>ADSK01</td>"), 1u);
    // A line for each checkout, written once: the second cycle changes none.
    const std::string log = Log();
    EXPECT_EQ(CountOf(log, "\tFeature: F"), static_cast<size_t>(kFeatures));
    for (size_t at = log.find("\tu"); at != std::string::npos; at = log.find("\tu", at + 1)) {
      const std::string user = log.substr(at + 1, 5);
      const size_t end = log.find("\r\n", at);
      ASSERT_EQ(log.substr(end - 5, 5), feature_of[user]) << log.substr(at, end - at);
    }
  }
}

// One odd line in the report must not keep every page stale.
// Rows of plain records are copied without a look at their characters, so
// markup anywhere in a line, or in the feature or server a plain line
// belongs to, must still reach the pages escaped.
TEST_F(ProcessReportTest, MarkupFromTheReportIsEscapedWhereverItStands) {
  Report("License server status: 27000@a<b\r\n" + FeatureLine("CO<DE") +
         CheckoutLine("dan", 300) +
         "    u&ser PC-1 PC-1 (v1.0) (adsk01/27000 301), start Tue 5/12 9:05\r\n" +
         FeatureLine("87224ACD_2020_0F") + CheckoutLine("ann", 302) +
         "    bob PC-bob PC\"bob (v1.0) (adsk01/27000 303), start Tue 5/12 9:05\r\n" +
         "    cy PC-cy PC-cy (v1.0) (ad>sk/27000 304), start Tue 5/12 9:05\r\n");
  ASSERT_TRUE(Run().ok());
  const std::string users = Users(), products = Products();
  for (const char* raw : {"<DE", "A<B", "u&ser", "PC\"bob", "ad>sk"}) {
    EXPECT_EQ(users.find(raw), std::string::npos) << raw << "\n" << users;
    EXPECT_EQ(products.find(raw), std::string::npos) << raw << "\n" << products;
  }
  EXPECT_EQ(CountOf(users, "<td>CO&lt;DE</td>    <td>Feature: CO&lt;DE,</td>"), 2u) << users;
  for (const char* escaped : {"<td>u&amp;ser</td>", "<td>ad&gt;sk</td>", "<td>bob</td>"}) {
    EXPECT_NE(users.find(escaped), std::string::npos) << escaped << "\n" << users;
  }
  EXPECT_NE(products.find("<td>CO&lt;DE</td>    <td>CO&lt;DE</td>    <td>A&lt;B</td>"),
            std::string::npos)
      << products;
  EXPECT_NE(products.find("<td>87224ACD_2020_0F</td>    <td>87224</td>    <td>A&lt;B</td>"),
            std::string::npos)
      << products;
}

TEST_F(ProcessReportTest, BadCheckoutLineKeepsItsFieldsAndTheRunGoesOn) {
  Report(FeatureLine("87224ACD_2020_0F") +
         "    zed WS9 WS9 (v1.0) (nohost 103), start Tue 5/12 9:07\r\n" +
         CheckoutLine("ann", 301));
  ASSERT_TRUE(Run().ok());
  std::string users = Users();
  EXPECT_NE(users.find("<td>zed</td>    <td>WS9</td>    <td></td>    <td>/</td>"),
            std::string::npos)
      << users;
  EXPECT_EQ(UserColumn(users), (std::vector<std::string>{"ann", "zed"}));
}

TEST_F(ProcessReportTest, BadLicenceFileLineLeavesItsServerAsItWas) {
  Report(
      "License server status: 27000@adsk01\r\n"
      "License file(s) on\r\n"
      "    License file(s) on adsk01: C:\\lic\\adsk01.lic:\r\n");
  ASSERT_TRUE(Run().ok());
  EXPECT_NE(Servers().find("<td>ADSK01</td>    <td>27000</td>    <td> C\\lic\\adsk01.lic</td>"),
            std::string::npos)
      << Servers();
}

// A report holding more records than the tables take is read up to the
// record that no longer fits; the USERS page and standard error say how many
// checkouts that leaves out. A full features table leaves out the checkouts
// of every feature after it as well.
TEST_F(ProcessReportTest, AReportPastTheTablesLimitIsReadUpToItAndSaysWhatItLeftOut) {
  const std::string report = std::string(kBanner) + "\r\n" + FeatureLine("AAA_F") +
                             CheckoutLine("ann", 1) + CheckoutLine("bob", 2) +
                             CheckoutLine("cy", 3) + FeatureLine("BBB_F") +
                             CheckoutLine("dan", 4) + CheckoutLine("eve", 5);
  struct Case {
    int32_t most;
    std::vector<std::string> shown;
    int left_out;  // -1: the report is read whole
  } cases[] = {
      {5, {"ann", "bob", "cy", "dan", "eve"}, -1},
      {4, {"ann", "bob", "cy", "dan"}, 1},
      {2, {"ann", "bob"}, 3},  // the features table is full at the second feature
      {1, {"ann"}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.most);
    platform_.problems.clear();
    state_.tables.MaxRecords = c.most;
    Report(report);
    ASSERT_TRUE(Run().ok());
    EXPECT_EQ(UserColumn(Users()), c.shown);
    if (c.left_out < 0) {
      EXPECT_EQ(Users().find("not shown"), std::string::npos);
      EXPECT_TRUE(platform_.problems.empty());
      continue;
    }
    const std::string count = std::to_string(c.left_out);
    const std::string noun = c.left_out == 1 ? " checkout" : " checkouts";
    EXPECT_NE(Users().find("</table><BR>\r\n<P><B>" + count + noun +
                           " of the report not shown: the report holds more than " +
                           std::to_string(c.most) +
                           " records of one kind, and the tables stop there.</B></P>\r\n</body>"),
              std::string::npos)
        << Users();
    EXPECT_EQ(platform_.problems,
              std::vector<std::string>{"report read in part: " + count +
                                       " checkouts left out, as the report holds more than " +
                                       std::to_string(c.most) + " records of one kind"});
  }
}

// Far more checkouts than 16-bit counters hold, read on a second thread as a
// large report is: every one is shown, and the limit is the tables' own.
TEST_F(ProcessReportTest, AReportOfFortyThousandCheckoutsIsReadWhole) {
  ASSERT_GE(state_.tables.MaxRecords, 1000000);
  std::string report = std::string(kBanner) + "\r\n" + FeatureLine("AAA_F");
  for (int i = 1; i <= 40000; ++i) report += CheckoutLine("u" + std::to_string(i), i);
  Report(report);
  ASSERT_TRUE(Run().ok());
  EXPECT_EQ(state_.tables.CheckoutCount, 40000);
  EXPECT_EQ(CountOf(Users(), "  <tr>    <td>u"), 40000u);
  EXPECT_EQ(Users().find("not shown"), std::string::npos);
  // The same report past a smaller limit keeps the second thread's records in place.
  state_.tables.MaxRecords = 30000;
  ASSERT_TRUE(Run().ok());
  EXPECT_EQ(CountOf(Users(), "  <tr>    <td>u"), 30000u);
  EXPECT_NE(Users().find("<P><B>10000 checkouts of the report not shown"), std::string::npos);
}

// Golden runs: whole reports of tests/fixtures/pages through the report step,
// every page and the usage log compared byte for byte with tests/golden/<report>/.
// QUORIN_UPDATE_GOLDEN=1 rewrites the golden files from the current output.

struct GoldenCase {
  const char* report;
  const char* locale;
  int16_t glance = 0;  // "Glance:"; its golden files lie in <report>_glance
};

bool IsSupportFile(const std::string& name) {
  return std::find(std::begin(kSupportFiles), std::end(kSupportFiles), name) !=
         std::end(kSupportFiles);
}

// What the report step wrote into the HTML directory: the pages and the log.
std::map<std::string, std::string> WrittenFiles(const FakePlatform& platform) {
  const std::string html = "C:\\Html\\";
  std::map<std::string, std::string> written;
  for (const auto& [path, data] : platform.files) {
    if (path.rfind(html, 0) != 0) continue;
    std::string name = path.substr(html.size());
    if (name != "Quorin.txt" && !IsSupportFile(name)) written[name] = data;
  }
  return written;
}

void UpdateGolden(const std::filesystem::path& golden,
                  const std::map<std::string, std::string>& written) {
  std::filesystem::remove_all(golden);
  std::filesystem::create_directories(golden);
  for (const auto& [name, data] : written) std::ofstream(golden / name, std::ios::binary) << data;
}

void ExpectGolden(const std::filesystem::path& golden,
                  const std::map<std::string, std::string>& written) {
  ASSERT_TRUE(std::filesystem::is_directory(golden))
      << golden << " is missing; QUORIN_UPDATE_GOLDEN=1 writes it";
  std::set<std::string> golden_names;
  for (const auto& entry : std::filesystem::directory_iterator(golden)) {
    golden_names.insert(entry.path().filename().string());
  }
  std::set<std::string> written_names;
  for (const auto& file : written) written_names.insert(file.first);
  EXPECT_EQ(written_names, golden_names);
  for (const auto& [name, data] : written) {
    SCOPED_TRACE(name);
    EXPECT_EQ(data, ReadBytes(golden / name));
  }
}

TEST(ProcessReportGolden, PagesAndLogMatchTheGoldenFiles) {
  const GoldenCase kCases[] = {{"site_week", "us"}, {"odd_lines", "iso"}, {"server_down", "us"},
                              {"plain_site", "us"},     {"queued_site", "us", 1},
                              {"site_week", "us", 1}};
  const std::filesystem::path root = SourceRoot();
  for (const GoldenCase& c : kCases) {
    SCOPED_TRACE(c.report);
    const std::string report =
        ReadBytes(root / "tests/fixtures/pages" / (std::string(c.report) + ".txt"));
    ASSERT_FALSE(report.empty());
    FakePlatform platform;
    platform.locale = c.locale;
    Config config = TestSiteConfig();
    config.Glance = c.glance;
    PutSupportFiles(platform);
    platform.PutFile(config.ReportFile, report);
    ReportState state;
    ASSERT_TRUE(ProcessReport(platform, config, state).ok());
    const std::filesystem::path golden =
        root / "tests/golden" / (std::string(c.report) + (c.glance > 0 ? "_glance" : ""));
    if (std::getenv("QUORIN_UPDATE_GOLDEN") != nullptr) {
      UpdateGolden(golden, WrittenFiles(platform));
    } else {
      ExpectGolden(golden, WrittenFiles(platform));
    }
  }
}

// Published lmstat reports from other sites, read where the shared samples
// are at hand: every one must give four complete pages.
TEST(ProcessReportSamples, EveryRealReportGivesFourPages) {
  const std::filesystem::path samples = SourceRoot() / "../shared/samples/lmstat";
  if (!std::filesystem::is_directory(samples)) GTEST_SKIP() << "no samples at " << samples;
  for (const auto& entry : std::filesystem::directory_iterator(samples)) {
    if (entry.path().extension() != ".txt") continue;
    SCOPED_TRACE(entry.path().filename().string());
    FakePlatform platform;
    Config config = TestSiteConfig();
    PutSupportFiles(platform);
    platform.PutFile(config.ReportFile, ReadBytes(entry.path()));
    ReportState state;
    ASSERT_TRUE(ProcessReport(platform, config, state).ok());
    for (const std::string* page : {&config.ServersPage, &config.ProductsPage, &config.UsersPage,
                                    &config.VaultPage}) {
      const std::string& text = platform.files[*page];
      ASSERT_GE(text.size(), kEnd.size()) << *page;
      EXPECT_EQ(text.substr(text.size() - kEnd.size()), kEnd) << *page;
    }
  }
}

// Two people hold the AEC Collection and nothing else: each gets a row of
// their own, and a log line, as PRODUCTS counts them in use.
TEST(ProcessReportSamples, AnAecCollectionHeldAloneHasARowForEachHolder) {
  const std::filesystem::path sample = SourceRoot() / "../shared/samples/lmstat" /
                                       "AmberDante_flexlm-stat-json_two_servers_adsk_mapinfo.txt";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no sample at " << sample;
  FakePlatform platform;
  platform.locale = "iso";
  Config config = TestSiteConfig();
  PutSupportFiles(platform);
  platform.PutFile(config.ReportFile, ReadBytes(sample));
  ReportState state;
  ASSERT_TRUE(ProcessReport(platform, config, state).ok());
  const std::string& users = platform.files[config.UsersPage];
  const std::string row_end =
      "    <td>iss.samba.gazpromproject.ru</td>    <td>86815AECCOL_T_F</td>"
      "    <td>AEC Collection Package,</td>  </tr>\r\n";
  EXPECT_NE(users.find("  <tr>    <td>1</td>    <td>GM-007028</td>    <td>2025-10-01 11:44</td>"
                       "    <td>49d8h12m</td>" + row_end),
            std::string::npos)
      << users;
  EXPECT_NE(users.find("  <tr>    <td>eprus</td>    <td>spb-00-001686</td>"
                       "    <td>2025-09-28 12:43</td>    <td>/</td>" + row_end),
            std::string::npos)
      << users;
  const std::string& log = platform.files[config.LogFile];
  EXPECT_NE(log.find("\t1\tGM-007028\tGM-007028\t"), std::string::npos) << log;
  EXPECT_NE(log.find("\teprus\tSPB-00-001686\tspb-00-001686\t"), std::string::npos) << log;
}

}  // namespace
}  // namespace quorin
