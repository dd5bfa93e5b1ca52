#include "history/history_step.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "html/usage_log.h"
#include "platform/fake_platform.h"
#include "text/text.h"

namespace quorin {
namespace {

constexpr char kBanner[] = "Flexible License Manager status on Tue 5/12/2026 10:29";
constexpr char kHtml[] = "C:\\Html\\";
constexpr char kExport[] = "C:\\Html\\Quorin-History.csv";
constexpr char kPage[] = "C:\\Html\\Quorin-History.htm";
constexpr char kMay[] = "C:\\Html\\Quorin-History-2026-05.txt";
constexpr char kInventor[] = "Inventor, \"Pro\"";

// One server's line of a feature: code, product, Issued, In Use.
struct Served {
  const char* code;
  const char* product;
  const char* issued;
  const char* in_use;
};

// One report step of the crafted week.
struct Step {
  int day;  // of May 2026
  int hour;
  int minute;
  std::vector<Served> features;
};

// A week with a weekend and a holiday without reports (the 7th, 9th to
// 11th), a licence added on the 12th, a feature on two servers (ACD), one
// uncounted (UNC) and a product name that needs quoting. The 5th lies
// before the 7-day window but in its month.
const std::vector<Step>& CraftedWeek() {
  static const std::vector<Step> kWeek = {
      {5, 9, 0, {{"ACD", "AutoCAD", "10", "1"}}},
      {6, 9, 0, {{"ACD", "AutoCAD", "10", "4"}, {"ACD", "AutoCAD", "5", "2"},
                 {"INV", kInventor, "4", "4"}}},
      {6, 12, 0, {{"ACD", "AutoCAD", "10", "8"}, {"ACD", "AutoCAD", "5", "5"},
                  {"INV", kInventor, "4", "2"}}},
      {8, 10, 0, {{"ACD", "AutoCAD", "10", "10"}, {"ACD", "AutoCAD", "5", "5"},
                  {"INV", kInventor, "4", "4"}, {"UNC", "Uncounted tool", "uncounted", ""}}},
      {8, 11, 0, {{"ACD", "AutoCAD", "10", "10"}, {"ACD", "AutoCAD", "5", "5"},
                  {"INV", kInventor, "4", "1"}, {"UNC", "Uncounted tool", "uncounted", ""}}},
      {12, 8, 30, {{"ACD", "AutoCAD", "12", "3"}, {"ACD", "AutoCAD", "5", "0"},
                   {"INV", kInventor, "4", "0"}}},
  };
  return kWeek;
}

const char kWeekExport[] =
    "Date,Feature,Product,Issued,Peak In Use,Peak Time,Full Use Steps\r\n"
    "2026-05-06,ACD,AutoCAD,15,13,12:00:00,0\r\n"
    "2026-05-06,INV,\"Inventor, \"\"Pro\"\"\",4,4,09:00:00,1\r\n"
    "2026-05-08,ACD,AutoCAD,15,15,10:00:00,2\r\n"
    "2026-05-08,INV,\"Inventor, \"\"Pro\"\"\",4,4,10:00:00,1\r\n"
    "2026-05-08,UNC,Uncounted tool,,0,10:00:00,0\r\n"
    "2026-05-12,ACD,AutoCAD,17,3,08:30:00,0\r\n"
    "2026-05-12,INV,\"Inventor, \"\"Pro\"\"\",4,0,08:30:00,0\r\n";

UsageTables Tables(const std::vector<Served>& features) {
  UsageTables tables;
  for (const Served& served : features) {
    FeatureRecord feature;
    feature.FeatureName = served.code;
    feature.Description = served.product;
    feature.Issued = served.issued;
    feature.InUse = served.in_use;
    tables.Features.push_back(feature);
    ++tables.FeatureCount;
  }
  return tables;
}

class HistoryStepTest : public testing::Test {
 protected:
  HistoryStepTest() {
    platform_.MakeDirectories("C:\\Html");
    config_.HtmlPath = kHtml;
    config_.History = 7;
  }

  Status RunStep(const Step& step, HistoryState& state) {
    platform_.now = DateTime{2026, 5, step.day, step.hour, step.minute, 0};
    return UpdateHistory(platform_, config_, Tables(step.features), kBanner, state);
  }

  // The week's steps; with `restart_each_day` the program starts afresh
  // (with an empty history in memory) at each new day.
  void RunWeek(bool restart_each_day) {
    HistoryState state;
    int day = 0;
    for (const Step& step : CraftedWeek()) {
      if (restart_each_day && step.day != day) state = HistoryState();
      day = step.day;
      ASSERT_TRUE(RunStep(step, state).ok());
    }
  }

  std::string File(const std::string& path) {
    auto it = platform_.files.find(path);
    return it == platform_.files.end() ? "<no file>" : it->second;
  }

  // The text cells of each table row of the page (the chart left out).
  std::vector<std::vector<std::string>> PageRows() {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : SplitLines(File(kPage))) {
      if (line.rfind("  <tr>    <td>", 0) != 0) continue;
      std::string cells = line.substr(14, line.find("<svg") - 14);
      std::vector<std::string> row;
      for (size_t at = 0, end; (end = cells.find("</td>    <td>", at)) != std::string::npos;
           at = end + 13) {
        row.push_back(cells.substr(at, end - at));
      }
      rows.push_back(row);
    }
    return rows;
  }

  FakePlatform platform_;
  Config config_;
};

// The same week, whether the program ran through it or started afresh
// every day, gives the same export, the same month file and the same page.
TEST_F(HistoryStepTest, CraftedWeekGivesTheExactExportWithOrWithoutRestarts) {
  for (bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "restarted each day" : "one run");
    platform_.files.clear();
    RunWeek(restart);
    EXPECT_EQ(File(kExport), kWeekExport);
    // The month file keeps the 5th, which lies before the window.
    EXPECT_EQ(File(kMay).substr(0, File(kMay).find("2026-05-06")),
              "Date\tFeature\tPeak In Use\tPeak Time\tIssued\tFull Use Steps\tProduct\r\n"
              "2026-05-05\tACD\t1\t09:00:00\t10\t0\tAutoCAD\r\n");
    EXPECT_NE(File(kMay).find("2026-05-08\tUNC\t0\t10:00:00\t\t0\tUncounted tool\r\n"),
              std::string::npos);
  }
}

TEST_F(HistoryStepTest, CraftedWeekGivesThePageFigures) {
  RunWeek(false);
  const std::vector<std::vector<std::string>> expected = {
      // Feature, Product, Issued, today, 7 days, 30 days, window, full use days, unused;
      // the features most often at full use first.
      {"INV", "Inventor, &quot;Pro&quot;", "4", "0", "4", "4", "4", "2", "0"},
      {"ACD", "AutoCAD", "17", "3", "15", "15", "15", "1", "2"},
      {"UNC", "Uncounted tool", "", "", "0", "0", "0", "0", ""},
  };
  EXPECT_EQ(PageRows(), expected);
  const std::string page = File(kPage);
  EXPECT_NE(page.find("<p>Last 7 days: 2026-05-06 to 2026-05-12. "
                      "Recorded: 2026-05-06 to 2026-05-12.</p>"),
            std::string::npos);
  EXPECT_EQ(page.find("<!DOCTYPE"), 0u);
  EXPECT_NE(page.find("navigacijaaktiven\"> <a href=\"Quorin-History.htm\""), std::string::npos);
  EXPECT_EQ(page.substr(page.size() - 18), "</body></html>\r\n\r\n");
}

// With 30 days the 5th joins the window: its peak counts for 30 days and
// the window, not for 7 days.
TEST_F(HistoryStepTest, LongerWindowReadsTheEarlierDaysBack) {
  RunWeek(false);
  config_.History = 30;
  HistoryState state;
  ASSERT_TRUE(RunStep(CraftedWeek().back(), state).ok());
  EXPECT_NE(File(kExport).find("2026-05-05,ACD,AutoCAD,10,1,09:00:00,0\r\n"), std::string::npos);
  EXPECT_NE(File(kPage).find("Recorded: 2026-05-05 to 2026-05-12."), std::string::npos);
}

// The logs fill the days the record lacks, and only those: the 8th keeps
// its recorded figures, a log before the window's month and files that are
// no log are left alone.
TEST_F(HistoryStepTest, UsageLogsFillTheDaysWithoutRecord) {
  RunWeek(false);
  auto line = [](const char* time, const char* user, const char* code, const char* product) {
    CheckoutRecord checkout;
    checkout.UserName = user;
    checkout.FeatureName = code;
    checkout.Description = product;
    return ReplaceAll(LogLine(checkout), "***", std::string(time) + "\t");
  };
  platform_.PutFile("C:\\Html\\z_Log_2026-05-10.log",
                    line("09:15:00", "anna", "ACD", "AutoCAD") +
                        line("09:15:00", "bob", "ACD", "AutoCAD") +
                        line("09:20:00", "carl", "NEW", "New, tool"));
  platform_.PutFile("C:\\Html\\z_Log_2026-05-08.log", line("07:00:00", "x", "ACD", "AutoCAD"));
  platform_.PutFile("C:\\Html\\z_Log_2026-04-01.log", line("07:00:00", "x", "OLD", "Old"));
  platform_.PutFile("C:\\Html\\z_Log_backup.log", line("07:00:00", "x", "BAK", "Backup"));
  HistoryState restarted;
  ASSERT_TRUE(RunStep(CraftedWeek().back(), restarted).ok());
  const std::string csv = File(kExport);
  EXPECT_NE(csv.find("2026-05-08,ACD,AutoCAD,15,15,10:00:00,2\r\n"
                     "2026-05-08,INV"),
            std::string::npos);
  EXPECT_NE(csv.find("2026-05-10,ACD,AutoCAD,,2,09:15:00,\r\n"
                     "2026-05-10,NEW,\"New, tool\",,1,09:20:00,\r\n"
                     "2026-05-12,ACD"),
            std::string::npos);
  EXPECT_EQ(csv.find("OLD"), std::string::npos);
  EXPECT_EQ(csv.find("BAK"), std::string::npos);
  EXPECT_NE(File(kMay).find("2026-05-10\tNEW\t1\t09:20:00\t\t\tNew, tool\r\n"), std::string::npos);
}

// A year of logs shows as a year of history at the first step.
TEST_F(HistoryStepTest, FirstStepFillsTheWholeWindowFromTheLogs) {
  config_.History = 365;
  DateTime day{2026, 5, 12};
  for (int i = 0; i < 365; ++i) {
    CheckoutRecord checkout;
    checkout.FeatureName = "ACD";
    checkout.Description = "AutoCAD";
    platform_.PutFile("C:\\Html\\z_Log_" + FormatIsoDate(day) + ".log",
                      ReplaceAll(LogLine(checkout), "***", "12:00:00\t"));
    day = CivilFromDays(DaysFromCivil(day.year, day.month, day.day) - 1);
  }
  HistoryState state;
  ASSERT_TRUE(RunStep({12, 13, 0, {}}, state).ok());
  EXPECT_NE(File(kPage).find("Recorded: 2025-05-13 to 2026-05-12."), std::string::npos);
  EXPECT_EQ(SplitLines(File(kExport)).size(), 366u);
  EXPECT_TRUE(platform_.FileExists("C:\\Html\\Quorin-History-2025-05.txt"));
}

// Denial figures as the debug logs give them: (day of May 2026, feature,
// denials, users).
struct Counted {
  int day;
  const char* feature;
  int64_t denials, users;
};

DenialDayFigures DenialsOf(std::initializer_list<Counted> counts) {
  DenialDayFigures figures;
  for (const Counted& c : counts) {
    figures[DaysFromCivil(2026, 5, c.day)][c.feature] = {c.denials, c.users};
  }
  return figures;
}

// The debug logs' figures join the record at the first step for every day
// of the window (the 4th lies before it), and later only where they
// changed; each figure keeps the larger of record and logs, so a restart
// that reads the same log counts nothing twice and a log that lost its
// older lines takes nothing away.
TEST_F(HistoryStepTest, DenialsOfTheLogsJoinTheRecordKeepingTheLarger) {
  config_.DebugLog = "C:\\Logs\\debug.log";
  const DenialDayFigures none;
  const DenialDayFigures whole =
      DenialsOf({{4, "ACD", 9, 9}, {6, "ACD", 2, 1}, {8, "RVT", 1, 1}, {12, "ACD", 3, 2}});
  auto run = [&](const Step& step, HistoryState& state, const DenialDayFigures& all,
                 const DenialDayFigures& changed) {
    platform_.now = DateTime{2026, 5, step.day, step.hour, step.minute, 0};
    const DenialCounts counts{all, changed};
    return UpdateHistory(platform_, config_, Tables(step.features), kBanner, platform_.now, state,
                         &counts);
  };
  HistoryState state;
  for (size_t i = 0; i + 1 < CraftedWeek().size(); ++i) {
    ASSERT_TRUE(run(CraftedWeek()[i], state, none, none).ok());
  }
  ASSERT_TRUE(run(CraftedWeek().back(), state, whole, none).ok());  // changed: not read
  const std::string before = File(kExport);
  EXPECT_EQ(before.find("2026-05-08,RVT"), std::string::npos);
  state = HistoryState();  // restarted: the first step takes every figure
  ASSERT_TRUE(run(CraftedWeek().back(), state, whole, none).ok());
  const std::string first = File(kExport);
  EXPECT_EQ(SplitLines(first)[0],
            "Date,Feature,Product,Issued,Peak In Use,Peak Time,Full Use Steps,Denials,"
            "Users Denied");
  EXPECT_NE(first.find("2026-05-06,ACD,AutoCAD,15,13,12:00:00,0,2,1\r\n"
                       "2026-05-06,INV,\"Inventor, \"\"Pro\"\"\",4,4,09:00:00,1,,\r\n"),
            std::string::npos);
  EXPECT_NE(first.find("2026-05-08,RVT,Feature: RVT,,0,,,1,1\r\n"), std::string::npos);
  EXPECT_NE(first.find("2026-05-12,ACD,AutoCAD,17,3,08:30:00,0,3,2\r\n"), std::string::npos);
  EXPECT_EQ(File(kMay).find("2026-05-04"), std::string::npos);
  EXPECT_NE(File(kMay).find("Denials\tUsers Denied\tProduct\r\n"), std::string::npos);
  EXPECT_NE(File(kMay).find("2026-05-06\tACD\t13\t12:00:00\t15\t0\t2\t1\tAutoCAD\r\n"),
            std::string::npos);

  // Restarted again over the same log, and then over a log rewritten with
  // fewer lines: the month file's figures stand.
  for (const DenialDayFigures& again : {whole, DenialsOf({{12, "ACD", 1, 1}})}) {
    state = HistoryState();
    ASSERT_TRUE(run(CraftedWeek().back(), state, again, none).ok());
    EXPECT_EQ(File(kExport), first);
  }
  // A later step: a denial of yesterday settled after midnight, one of
  // today; only they change.
  const DenialDayFigures later = DenialsOf({{8, "RVT", 2, 2}, {12, "ACD", 4, 2}});
  ASSERT_TRUE(run({12, 9, 0, CraftedWeek().back().features}, state, later, later).ok());
  std::string expected = first;
  expected = ReplaceAll(expected, "2026-05-08,RVT,Feature: RVT,,0,,,1,1", "2026-05-08,RVT,Feature: RVT,,0,,,2,2");
  expected = ReplaceAll(expected, "08:30:00,0,3,2", "08:30:00,0,4,2");
  EXPECT_EQ(File(kExport), expected);
  EXPECT_NE(File(kMay).find("2026-05-08\tRVT\t0\t\t\t\t2\t2\tFeature: RVT\r\n"), std::string::npos);
}

// A day the debug logs alone gave a record (Quorin ran with them before)
// is still filled from its usage log at the next start, its denials kept.
TEST_F(HistoryStepTest, UsageLogsFillADayKnownOnlyFromTheDebugLogs) {
  config_.DebugLog = "C:\\Logs\\debug.log";
  platform_.PutFile(kMay,
                    "Date\tFeature\tPeak In Use\tPeak Time\tIssued\tFull Use Steps\tDenials\t"
                    "Users Denied\tProduct\r\n"
                    "2026-05-10\tACD\t0\t\t\t\t2\t1\t\r\n");
  CheckoutRecord checkout;
  checkout.UserName = "anna";
  checkout.FeatureName = "ACD";
  checkout.Description = "AutoCAD";
  platform_.PutFile("C:\\Html\\z_Log_2026-05-10.log",
                    ReplaceAll(LogLine(checkout), "***", "09:15:00\t"));
  HistoryState state;
  ASSERT_TRUE(RunStep(CraftedWeek().back(), state).ok());
  EXPECT_NE(File(kExport).find("2026-05-10,ACD,AutoCAD,,1,09:15:00,,2,1\r\n"), std::string::npos)
      << File(kExport);
}

// The month file, the export and the page are each written on their own:
// one that cannot be written fails the step with its name, the other two
// take the step, and the next step that can writes it.
TEST_F(HistoryStepTest, EachFileIsWrittenOnItsOwnAndCaughtUpAtTheNextStep) {
  for (const char* failing : {kMay, kExport, kPage}) {
    SCOPED_TRACE(failing);
    platform_.files.clear();
    HistoryState state;
    ASSERT_TRUE(RunStep(CraftedWeek()[0], state).ok());
    platform_.fail_write = [&](const std::string& path) { return path == failing; };
    const Status status = RunStep(CraftedWeek()[1], state);
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.message().find(failing), std::string::npos) << status.message();
    for (const char* path : {kMay, kExport, kPage}) {
      const bool has_the_6th = Contains(File(path), path == kPage ? "2026-05-06" : "2026-05-06");
      EXPECT_EQ(has_the_6th, path != failing) << path;
    }
    platform_.fail_write = nullptr;
    ASSERT_TRUE(RunStep(CraftedWeek()[2], state).ok());
    EXPECT_NE(File(kExport).find("2026-05-06,ACD,AutoCAD,15,13,12:00:00,0\r\n"),
              std::string::npos);
    EXPECT_NE(File(kMay).find("2026-05-05\tACD\t1\t"), std::string::npos);
    EXPECT_NE(File(kMay).find("2026-05-06\tACD\t13\t12:00:00\t15\t0\t"), std::string::npos);
  }
}

// The day and feature of every line of every month file.
std::set<std::string> StoredDays(const FakePlatform& platform) {
  std::set<std::string> stored;
  for (const auto& [path, text] : platform.files) {
    if (!Contains(path, "Quorin-History-")) continue;
    for (const std::string& line : SplitLines(text)) {
      if (line.rfind("Date\t", 0) == 0) continue;
      stored.insert(line.substr(0, line.find('\t', line.find('\t') + 1)));
    }
  }
  return stored;
}

// The clock moved after the crafted week (a machine before time sync, then
// corrected): every month the window enters is read before it is written,
// so no month file ever holds fewer days than before, and the week shows
// again once the clock is right.
TEST_F(HistoryStepTest, ClockMovesNeverCostAStoredDay) {
  struct Case {
    const char* name;
    bool restart;  // the program starts afresh at the first move
    std::vector<DateTime> clock;
  };
  const Served acd = {"ACD", "AutoCAD", "10", "2"};
  const Case kCases[] = {
      {"back across a month", false, {{2026, 4, 28, 9, 0, 0}, {2026, 5, 12, 11, 0, 0}}},
      {"back across a month, restarted", true, {{2026, 4, 28, 9, 0, 0}, {2026, 5, 12, 11, 0, 0}}},
      {"back within a month", false, {{2026, 5, 7, 9, 0, 0}, {2026, 5, 12, 11, 0, 0}}},
      {"forward by a year and back", false, {{2027, 5, 12, 9, 0, 0}, {2026, 5, 12, 11, 0, 0}}},
      {"a year behind at start, then set right", true,
       {{2025, 5, 12, 9, 0, 0}, {2025, 5, 13, 9, 0, 0}, {2026, 5, 12, 11, 0, 0}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform_.files.clear();
    HistoryState state;
    for (const Step& step : CraftedWeek()) ASSERT_TRUE(RunStep(step, state).ok());
    if (c.restart) state = HistoryState();
    for (const DateTime& when : c.clock) {
      SCOPED_TRACE(FormatIsoDate(when));
      const std::set<std::string> before = StoredDays(platform_);
      platform_.now = when;
      ASSERT_TRUE(UpdateHistory(platform_, config_, Tables({acd}), kBanner, state).ok());
      const std::set<std::string> after = StoredDays(platform_);
      for (const std::string& day : before) EXPECT_EQ(after.count(day), 1u) << day;
      EXPECT_EQ(after.count(FormatIsoDate(when) + "\tACD"), 1u);
    }
    EXPECT_NE(File(kExport).find("2026-05-06,ACD,AutoCAD,15,13,12:00:00,0\r\n"
                                 "2026-05-06,INV"),
              std::string::npos)
        << File(kExport);
    EXPECT_NE(File(kPage).find("Recorded: 2026-05-06 to 2026-05-12."), std::string::npos);
  }
}

// A month file that is there but cannot be read (held open without
// sharing) is not written over; the steps meanwhile are kept, and joined
// with the file's days once it can be read: the higher peak wins.
TEST_F(HistoryStepTest, AMonthFileThatCannotBeReadIsJoinedOnceItCan) {
  RunWeek(false);
  const std::string stored = File(kMay);
  platform_.files.erase(kMay);
  platform_.directories.insert(kMay);  // neither readable nor writable
  HistoryState restarted;
  const Status status =
      RunStep({12, 13, 0, {{"ACD", "AutoCAD", "12", "9"}, {"ACD", "AutoCAD", "5", "0"}}}, restarted);
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find("cannot read C:\\Html\\Quorin-History-2026-05.txt"),
            std::string::npos)
      << status.message();
  platform_.directories.erase(kMay);
  platform_.files[kMay] = stored;
  ASSERT_TRUE(
      RunStep({12, 14, 0, {{"ACD", "AutoCAD", "12", "1"}, {"ACD", "AutoCAD", "5", "0"}}}, restarted)
          .ok());
  const std::string joined = File(kMay);
  EXPECT_EQ(joined.substr(0, joined.find("2026-05-12")),
            stored.substr(0, stored.find("2026-05-12")));
  EXPECT_NE(joined.find("2026-05-12\tACD\t9\t13:00:00\t17\t0\tAutoCAD\r\n"
                        "2026-05-12\tINV\t0\t08:30:00\t4\t0\t"),
            std::string::npos)
      << joined;
}

// The page's Issued is the newest one the window saw, not the one at the
// day's peak, and the unused seats are counted from it.
TEST_F(HistoryStepTest, PageIssuedIsTheLatestIssuedOfTheWindow) {
  HistoryState state;
  ASSERT_TRUE(RunStep({12, 9, 0, {{"ACD", "AutoCAD", "10", "8"}}}, state).ok());
  ASSERT_TRUE(RunStep({12, 10, 0, {{"ACD", "AutoCAD", "20", "3"}}}, state).ok());
  ASSERT_TRUE(RunStep({12, 11, 0, {{"ACD", "AutoCAD", "uncounted", "3"}}}, state).ok());
  const std::vector<std::vector<std::string>> expected = {
      {"ACD", "AutoCAD", "20", "8", "8", "8", "8", "0", "12"}};
  EXPECT_EQ(PageRows(), expected);
  // The record keeps the Issued of the peak's moment.
  EXPECT_NE(File(kExport).find("2026-05-12,ACD,AutoCAD,10,8,09:00:00,0\r\n"), std::string::npos)
      << File(kExport);
}

// Without a banner the other pages have no head; neither has this one.
TEST_F(HistoryStepTest, PageWithoutBannerHasNoHead) {
  HistoryState state;
  platform_.now = DateTime{2026, 5, 12, 9, 0, 0};
  ASSERT_TRUE(UpdateHistory(platform_, config_, UsageTables(), "", state).ok());
  const std::string page = File(kPage);
  EXPECT_EQ(page.find("<p>Last 7 days: 2026-05-06 to 2026-05-12. No day recorded yet.</p>"), 0u);
  EXPECT_EQ(File(kExport), "Date,Feature,Product,Issued,Peak In Use,Peak Time,Full Use Steps\r\n");
}


// The three files, each set to a text no step writes, so that a test sees
// which of them a step wrote.
void MarkFiles(FakePlatform& platform) {
  for (const char* path : {kMay, kExport, kPage}) platform.files[path] = "not written";
}

std::vector<std::string> Written(FakePlatform& platform) {
  std::vector<std::string> written;
  for (const char* path : {kMay, kExport, kPage}) {
    if (platform.files[path] != "not written") written.push_back(path);
  }
  return written;
}

// A step that changes no figure writes nothing of the history, whenever it
// comes in the day. Today's figures moving write the month file and the
// export at once, the page at most once a minute; the page's last state is
// written when the program stops, and at once when a new day begins.
TEST_F(HistoryStepTest, AStepWritesOnlyWhatChangedAndThePageAtMostOnceAMinute) {
  using V = std::vector<std::string>;
  const struct {
    int day, hour, minute, second;
    const char* in_use;
    V written;
    const char* issued = "10";
  } steps[] = {
      {12, 9, 0, 0, "3", {kMay, kExport, kPage}},  // the first step writes every file
      {12, 9, 0, 30, "3", {}},                      // nothing changed
      {12, 9, 1, 0, "2", {}},                       // a figure but no peak moved
      {12, 11, 0, 0, "3", {}},                      // hours later, still nothing
      {12, 11, 0, 30, "4", {kMay, kExport, kPage}},  // a new peak, the page long unchanged
      {12, 11, 0, 45, "5", {kMay, kExport}},        // the page waits
      {12, 11, 1, 0, "5", {}},
      {12, 11, 1, 30, "5", {kPage}},                // a minute on, the page catches up
      {12, 11, 1, 40, "6", {kMay, kExport}},
      {12, 11, 3, 0, "6", {kPage}},                 // the waiting page
      {12, 11, 5, 0, "6", {kPage}, "12"},  // licences added: only the page shows them
      {12, 11, 5, 30, "6", {}, "14"},      // and it waits
      {12, 11, 6, 0, "6", {kPage}, "14"},
      {13, 0, 0, 10, "1", {kMay, kExport, kPage}},  // a new day writes the page at once
  };
  HistoryState state;
  for (const auto& step : steps) {
    if (&step != &steps[0]) MarkFiles(platform_);
    SCOPED_TRACE(testing::Message() << step.day << " " << step.hour << ":" << step.minute << ":"
                                    << step.second << ", in use " << step.in_use);
    platform_.now = DateTime{2026, 5, step.day, step.hour, step.minute, step.second};
    ASSERT_TRUE(UpdateHistory(platform_, config_,
                              Tables({{"ACD", "AutoCAD", step.issued, step.in_use}}), kBanner,
                              state)
                    .ok());
    EXPECT_EQ(Written(platform_), step.written);
  }
  // The page left waiting on the 13th: written at the stop, with the
  // figures of the last step.
  MarkFiles(platform_);
  platform_.now = DateTime{2026, 5, 13, 0, 0, 20};
  ASSERT_TRUE(
      UpdateHistory(platform_, config_, Tables({{"ACD", "AutoCAD", "10", "7"}}), kBanner, state)
          .ok());
  EXPECT_EQ(Written(platform_), (V{kMay, kExport}));
  MarkFiles(platform_);
  ASSERT_TRUE(WriteWaitingHistory(platform_, config_, state).ok());
  EXPECT_EQ(Written(platform_), V{kPage});
  ASSERT_FALSE(PageRows().empty());
  EXPECT_EQ(PageRows()[0][3], "7");  // today's peak
  // With nothing waiting, a second stop writes nothing.
  MarkFiles(platform_);
  ASSERT_TRUE(WriteWaitingHistory(platform_, config_, state).ok());
  EXPECT_EQ(Written(platform_), V{});
  // Nothing to write before the first step.
  HistoryState unused;
  ASSERT_TRUE(WriteWaitingHistory(platform_, config_, unused).ok());
  EXPECT_EQ(Written(platform_), V{});
}

}  // namespace
}  // namespace quorin
