/*
 * Checks the usage log backfill against lines built the way the usage log writes them: file names
 * that do and do not name a day, peaks counted per snapshot with ties keeping the first time, and
 * logs whose lines are all skipped.
 */
#include "history/log_backfill.h"

#include <gtest/gtest.h>

#include "html/usage_log.h"
#include "text/text.h"

namespace quorin {
namespace {

constexpr char kLogHeader[] =
    "Time\tName\tHost\tDisp\tVers\tServ\tPort\tHand\tStrt\tLing\tFeat\tDesc\r\n";

// A log line as the usage log writes it.
std::string Line(const char* time, const char* user, const char* feature, const char* product) {
  // Every field but the user, feature and description is fixed, so only those and the time differ
  // between lines.
  CheckoutRecord checkout;
  checkout.UserName = user;
  checkout.UserHost = "pc1";
  checkout.Display = "pc1";
  checkout.Version = "v2026.0";
  checkout.ServerHost = "licsrv1";
  checkout.ServerPort = "27000";
  checkout.Handle = "101";
  checkout.StartTime = "Tue 5/12 8:01";
  checkout.Linger = "/";
  checkout.FeatureName = feature;
  checkout.Description = product;
  // ReplaceAll puts the time and a TAB wherever "***" appears in the written line, so the time
  // becomes the first TAB field, where CutLogLine reads it.
  return ReplaceAll(LogLine(checkout), "***", std::string(time) + "\t");
}

TEST(UsageLogDay, ReadsTheDayOfALogFileNameOnly) {
  EXPECT_EQ(UsageLogDay("z_Log_2026-05-12.log"), DaysFromCivil(2026, 5, 12));
  // Each name fails one check: day 32 fails ReadIsoDay, the wrong suffix or case fails the fixed
  // text, and the last three fail the length check of 20 characters.
  for (const char* name : {"z_Log_2026-05-32.log", "z_Log_2026-05-12.txt", "Z_LOG_2026-05-12.log",
                           "z_Log_2026-05-12.log.bak", "z_Log_.log", "z_Log_20260512.log"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(UsageLogDay(name).has_value());
  }
}

// Three snapshots of ACD reach 3 at 09:15; the 10:30 snapshot only equals
// it. A feature in the first snapshot alone keeps that snapshot's time.
TEST(DayFromUsageLog, PeakIsTheMostLinesOfOneSnapshotFirstReached) {
  // The 10:00 snapshot holds one ACD line and the 10:30 one holds 3, which is not above the peak
  // of 3, so 09:15 stays; the closing line has too few TABs to cut.
  const std::string log = std::string(kLogHeader) +
                          Line("09:00:00", "anna", "ACD", "AutoCAD") +
                          Line("09:00:00", "bob", "ACD", "AutoCAD") +
                          Line("09:00:00", "carl", "INV", "Inventor, Pro") +
                          Line("09:15:00", "anna", "ACD", "AutoCAD") +
                          Line("09:15:00", "bob", "ACD", "AutoCAD") +
                          Line("09:15:00", "dave", "ACD", "AutoCAD") +
                          Line("10:00:00", "anna", "ACD", "AutoCAD") +
                          Line("10:30:00", "anna", "ACD", "AutoCAD") +
                          Line("10:30:00", "bob", "ACD", "AutoCAD") +
                          Line("10:30:00", "erin", "ACD", "AutoCAD") +
                          "10:45:00\tanna\tpc1\r\n" + kLogHeader;
  DayRecord day = DayFromUsageLog(log);
  ASSERT_EQ(day.size(), 2u);
  EXPECT_EQ(day["ACD"].PeakInUse, 3);
  EXPECT_EQ(FormatSeconds(day["ACD"].PeakTime), "09:15:00");
  EXPECT_EQ(day["ACD"].Product, "AutoCAD");
  EXPECT_EQ(day["INV"].PeakInUse, 1);
  EXPECT_EQ(FormatSeconds(day["INV"].PeakTime), "09:00:00");
  EXPECT_EQ(day["INV"].Product, "Inventor, Pro");
  for (const auto& [code, figures] : day) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(figures.Issued.has_value());
    EXPECT_FALSE(figures.FullUseSteps.has_value());
  }
}

TEST(DayFromUsageLog, ALogWithoutCheckoutLinesGivesNoFeatures) {
  for (const std::string& log : {std::string(), std::string(kLogHeader), std::string("\r\n\r\n"),
                                 std::string("xx:00:00\ta\tb\tc\td\te\tf\tg\th\ti\tACD\tA\r\n")}) {
    SCOPED_TRACE(log);
    EXPECT_TRUE(DayFromUsageLog(log).empty());
  }
}

}  // namespace
}  // namespace quorin
