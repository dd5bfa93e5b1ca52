// The whole program over many cycles in one process, through the fake
// platform: reports that change every few cycles, a usage log that is now
// and then not writable, STOP and a new start now and then (the log
// blocked or not), and days that pass. Whatever happens, the usage log
// must hold each changed snapshot exactly once, in the order it was seen.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/program.h"
#include "platform/fake_platform.h"
#include "text/text.h"

namespace quorin {
namespace {

constexpr char kIni[] = "C:\\Quorin\\Quorin.ini";
constexpr char kWeb[] = "C:\\Web";
constexpr char kReport[] = "C:\\Web\\Quorin.txt";
constexpr char kUsersPage[] = "C:\\Web\\Quorin-Users.htm";
constexpr char kVaultPage[] = "C:\\Web\\Quorin-Vault.htm";
constexpr char kLogPrefix[] = "C:\\Web\\z_Log_";
constexpr char kHeader[] =
    "Time\tName\tHost\tDisp\tVers\tServ\tPort\tHand\tStrt\tLing\tFeat\tDesc\r\n";
constexpr char kPageEnd[] = "</html>\r\n\r\n";

// One licence checkout of a report: who holds it and under which handle.
struct Checkout {
  std::string user;
  std::string handle;
  bool operator==(const Checkout& o) const { return user == o.user && handle == o.handle; }
};
using Snapshot = std::vector<Checkout>;

// The report the status utility would print for these checkouts.
std::string ReportText(const Snapshot& checkouts) {
  std::string text =
      "lmutil - Copyright (c) 1989-2019 Flexera. All Rights Reserved.\r\n"
      "Flexible License Manager status on Tue 5/12/2026 10:29\r\n"
      "\r\n"
      "License server status: 27000@licsrv1\r\n"
      "    License file(s) on licsrv1: C:\\Autodesk\\site.lic:\r\n"
      "\r\n"
      "   licsrv1: license server UP (MASTER) v11.16.2\r\n"
      "\r\n"
      "Feature usage info:\r\n"
      "\r\n"
      "Users of 87224ACD_2020_0F:  (Total of 25 licenses issued;  Total of " +
      std::to_string(checkouts.size()) +
      " licenses in use)\r\n"
      "\r\n"
      "  \"87224ACD_2020_0F\" v1.000, vendor: adskflex, expiry: permanent(no expiration date)\r\n"
      "  floating license\r\n"
      "\r\n";
  for (const Checkout& c : checkouts) {
    text += "    " + c.user + " PC-" + c.user + " PC-" + c.user + " (v1.0) (licsrv1/27000 " +
            c.handle + "), start Tue 5/12 8:50\r\n";
  }
  return text;
}

// The checkouts as the log and the USERS page list them: by user name.
Snapshot Sorted(Snapshot checkouts) {
  std::stable_sort(checkouts.begin(), checkouts.end(),
                   [](const Checkout& a, const Checkout& b) { return a.user < b.user; });
  return checkouts;
}

// The log files in date order (their names sort by date), read back as the
// snapshots they hold: consecutive lines with the same time of day are one
// snapshot. Cycles lie more than a minute apart, so two snapshots never
// share a time. A header anywhere but at the top of a file is reported.
struct LogContents {
  std::vector<Snapshot> snapshots;
  std::vector<std::string> problems;
  size_t files = 0;
};

LogContents ReadLogs(const FakePlatform& platform) {
  LogContents contents;
  for (const auto& [path, text] : platform.files) {
    if (path.rfind(kLogPrefix, 0) != 0) continue;
    ++contents.files;
    if (text.rfind(kHeader, 0) != 0) contents.problems.push_back(path + " does not open with the header");
    std::string last_time;
    size_t line_number = 0;
    ForEachLine(text.substr(std::min(text.size(), sizeof kHeader - 1)), [&](std::string_view line) {
      ++line_number;
      if (line.empty()) return;
      std::vector<std::string> fields = Split(line, '\t');
      if (fields.size() != 12 || fields[0] == "Time") {
        contents.problems.push_back(path + " line " + std::to_string(line_number + 1) +
                                    " is no snapshot line: " + std::string(line));
        return;
      }
      if (fields[0] != last_time || contents.snapshots.empty()) contents.snapshots.emplace_back();
      last_time = fields[0];
      contents.snapshots.back().push_back(Checkout{fields[1], fields[7]});
    });
  }
  return contents;
}

class CyclesTest : public ::testing::Test {
 protected:
  CyclesTest() {
    platform_.MakeDirectories(kWeb);
    platform_.files[kIni] =
        "Delay: 2\r\nInterval: 60\r\nSound: 0\r\nServers: 27000@licsrv1\r\nHtmlPath: C:\\Web\r\n";
    platform_.files["C:\\Quorin\\Quorin-Users.htm"] = "waiting";
    for (const char* name : {"mnu_arrow.gif", "mnu_blank.gif", "mnu_radaz.css", "Quorin_Help.htm",
                             "sl01.png", "sl02.png"}) {
      platform_.files[std::string("C:\\Quorin\\") + name] = name;
    }
    platform_.fail_write = [this](const std::string& path) {
      return !log_writable_ && path.rfind(kLogPrefix, 0) == 0;
    };
  }

  // One whole cycle from the query on: the utility prints `report` and
  // ends before the report step, then the restart re-reads Quorin.ini.
  void Cycle(const std::string& report) {
    ASSERT_TRUE(platform_.FireNextTimer());  // query
    ASSERT_EQ(platform_.running.size(), 1u) << "the query was not started";
    platform_.files[kReport] = report;
    platform_.running.clear();
    ASSERT_TRUE(platform_.FireNextTimer());  // report
    report_day_ = platform_.now.day;
    ASSERT_TRUE(platform_.FireNextTimer());  // restart
    ASSERT_EQ(platform_.ArmedTimers(), 1u);
  }

  // STOP and a new start: the old copy keeps what waits and is gone with
  // its timer; the new one reads the configuration and arms its first cycle.
  void Restart() {
    program_->ShutDown();
    platform_.timers.clear();
    program_ = std::make_unique<Program>(platform_);
    ASSERT_FALSE(program_->StartUp().has_value());
  }

  std::string File(const std::string& path) const {
    auto it = platform_.files.find(path);
    return it == platform_.files.end() ? std::string() : it->second;
  }

  FakePlatform platform_;
  std::unique_ptr<Program> program_ = std::make_unique<Program>(platform_);
  bool log_writable_ = true;
  int report_day_ = 0;  // the day of the month of the last report step
};

// Small deterministic generator, so a failure can be replayed.
class Lcg {
 public:
  uint32_t Next(uint32_t bound) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state_ >> 33) % bound;
  }

 private:
  uint64_t state_ = 20260512;
};

TEST_F(CyclesTest, TenThousandCyclesLogEveryChangedSnapshotOnceAndInOrder) {
  // Nobody; two users; a third joins; one alone; the first two again but one
  // with a new handle (a changed field); three others.
  const std::vector<Snapshot> variants = {
      {},
      {{"boris", "2003"}, {"anna", "1402"}},
      {{"boris", "2003"}, {"anna", "1402"}, {"carla", "1101"}},
      {{"carla", "1101"}},
      {{"boris", "2003"}, {"anna", "1403"}},
      {{"erik", "5100"}, {"dmitri", "3301"}, {"anna", "1402"}},
  };
  std::vector<std::string> reports;
  for (const Snapshot& v : variants) reports.push_back(ReportText(v));
  const std::vector<std::string> roster = {"anna", "boris", "carla", "dmitri", "erik"};

  constexpr int kCycles = 10000;
  ASSERT_FALSE(program_->StartUp().has_value());
  Lcg random;
  size_t variant = 0;
  int run_left = 0;
  size_t last_taken = 0;  // the empty snapshot counts as logged at start
  // The last snapshot with checkouts taken for each day's log: a new start
  // takes it from that day's log as the last one logged.
  std::map<int, size_t> last_of_day;
  std::vector<Snapshot> expected;
  int failed_cycles = 0;
  int restarts = 0;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    if (run_left-- <= 0) {
      variant = random.Next(static_cast<uint32_t>(variants.size()));  // may stay the same
      run_left = static_cast<int>(random.Next(5));
    }
    log_writable_ = random.Next(40) != 0;
    failed_cycles += log_writable_ ? 0 : 1;
    Cycle(reports[variant]);
    if (HasFatalFailure()) return;
    // A snapshot the log cannot take now waits for a cycle that can.
    if (variant != last_taken) {
      if (!variants[variant].empty()) {
        expected.push_back(Sorted(variants[variant]));
        last_of_day[report_day_] = variant;
      }
      last_taken = variant;
    }
    // Whether or not the log can be written, every cycle's USERS page shows
    // exactly this report's users.
    const std::string users_page = File(kUsersPage);
    ASSERT_GE(users_page.size(), sizeof kPageEnd - 1)
        << "cycle " << cycle << ": " << (platform_.problems.empty() ? "" : platform_.problems.back());
    ASSERT_EQ(users_page.substr(users_page.size() - (sizeof kPageEnd - 1)), kPageEnd);
    for (const std::string& user : roster) {
      bool listed = std::any_of(variants[variant].begin(), variants[variant].end(),
                                [&](const Checkout& c) { return c.user == user; });
      ASSERT_EQ(Contains(users_page, user), listed) << user << " in cycle " << cycle;
    }
    // Now and then STOP and a new start, the log writable or not.
    if (random.Next(50) == 0) {
      log_writable_ = random.Next(2) == 0;
      ++restarts;
      Restart();
      if (HasFatalFailure()) return;
      auto today = last_of_day.find(platform_.now.day);
      last_taken = today == last_of_day.end() ? 0 : today->second;
    }
  }

  // One last cycle that can write appends whatever still waits.
  log_writable_ = true;
  Cycle(reports[variant]);
  if (HasFatalFailure()) return;

  LogContents logs = ReadLogs(platform_);
  std::printf(
      "%d cycles: %zu snapshots logged in %zu daily files, log not writable in %d, %d restarts\n",
      kCycles, logs.snapshots.size(), logs.files, failed_cycles, restarts);
  EXPECT_EQ(File("C:\\Web\\Quorin-Log-Waiting.txt"), "") << "snapshots still wait";
  EXPECT_GT(restarts, 100);
  EXPECT_TRUE(logs.problems.empty()) << logs.problems.front();
  EXPECT_GT(logs.files, 5u) << "the run should span several days";
  EXPECT_GT(failed_cycles, 100);
  EXPECT_GT(expected.size(), 2000u);
  ASSERT_EQ(logs.snapshots.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(logs.snapshots[i], expected[i]) << "snapshot " << i;
  }
}

// The cycle starts before midnight and its report is read after: the
// report is of the new day, in its log and its history.
TEST_F(CyclesTest, AReportReadAfterMidnightGoesIntoTheNewDaysLogAndHistory) {
  platform_.files[kIni] += "History: 30\r\n";
  platform_.now = {2026, 5, 12, 23, 59, 58};
  ASSERT_FALSE(program_->StartUp().has_value());
  Cycle(ReportText({{"anna", "1402"}}));
  if (HasFatalFailure()) return;
  ASSERT_EQ(report_day_, 13);
  EXPECT_EQ(platform_.files.count(std::string(kLogPrefix) + "2026-05-12.log"), 0u);
  EXPECT_TRUE(Contains(File(std::string(kLogPrefix) + "2026-05-13.log"), "\tanna\t"));
  const std::string month = File("C:\\Web\\Quorin-History-2026-05.txt");
  EXPECT_TRUE(Contains(month, "2026-05-13")) << month;
  EXPECT_FALSE(Contains(month, "2026-05-12")) << month;
}

TEST_F(CyclesTest, AfterMidnightTheLogAndTheVaultPageMoveToTheNewDay) {
  platform_.files[kIni] +=
      "VaultServer: vault01\r\nVaultStore: c$\\Logs\r\n";
  platform_.directories.insert("\\\\vault01\\C$");
  auto vault_line = [](const std::string& date, const std::string& user) {
    return date + " 08:00:00 Acquired (username=" + user + ") (license=VLT-" + user +
           ") (userid=u-" + user + ") (host=10.0.0.7)\r\n";
  };
  platform_.PutFile("\\\\vault01\\c$\\Logs\\AVFS-log-20260512.txt",
                    vault_line("2026-05-12", "nightowl"));
  platform_.PutFile("\\\\vault01\\c$\\Logs\\AVFS-log-20260513.txt",
                    vault_line("2026-05-13", "earlybird"));
  const std::string before = ReportText({{"anna", "1402"}});
  const std::string after = ReportText({{"anna", "1402"}, {"boris", "2003"}});
  const std::string old_log = std::string(kLogPrefix) + "2026-05-12.log";
  const std::string new_log = std::string(kLogPrefix) + "2026-05-13.log";

  platform_.now = {2026, 5, 12, 23, 57, 0};
  ASSERT_FALSE(program_->StartUp().has_value());
  Cycle(before);
  ASSERT_EQ(report_day_, 12);
  EXPECT_TRUE(Contains(File(kVaultPage), "nightowl"));
  const std::string old_log_text = File(old_log);
  EXPECT_EQ(old_log_text.rfind(kHeader, 0), 0u) << old_log_text;
  EXPECT_TRUE(Contains(old_log_text, "\tanna\t"));
  // Until the first report of the new day, with the same checkouts: they
  // were logged yesterday, so no new file is opened yet.
  for (int cycle = 0; report_day_ == 12 && cycle < 10; ++cycle) {
    Cycle(before);
    if (HasFatalFailure()) return;
  }
  ASSERT_EQ(report_day_, 13);
  EXPECT_EQ(platform_.files.count(new_log), 0u) << "an unchanged snapshot opened a new file";
  EXPECT_TRUE(Contains(File(kVaultPage), "earlybird"));
  EXPECT_FALSE(Contains(File(kVaultPage), "nightowl"));

  Cycle(after);
  if (HasFatalFailure()) return;
  const std::string new_log_text = File(new_log);
  EXPECT_EQ(new_log_text.rfind(kHeader, 0), 0u) << new_log_text;
  EXPECT_TRUE(Contains(new_log_text, "\tboris\t"));
  EXPECT_TRUE(Contains(new_log_text, "\tanna\t"));
  EXPECT_EQ(File(old_log), old_log_text) << "the old day's log changed after midnight";
}

}  // namespace
}  // namespace quorin
