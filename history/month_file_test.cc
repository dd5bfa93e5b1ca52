#include "history/month_file.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

const int64_t kMay12 = DaysFromCivil(2026, 5, 12);

DayFigures Figures(const char* product, int64_t peak, int32_t time, std::optional<int64_t> issued,
                   std::optional<int64_t> full_use) {
  DayFigures figures;
  figures.Product = product;
  figures.PeakInUse = peak;
  figures.PeakTime = time;
  figures.Issued = issued;
  figures.FullUseSteps = full_use;
  return figures;
}

DayRecords ThreeMonths() {
  DayRecords days;
  days[kMay12 - 12]["ZZZ"] = Figures("Last\tone", 1, 0, 1, 1);  // April 30th
  days[kMay12]["INV"] = Figures("Inventor", 4, 9 * 3600, 4, 2);
  days[kMay12]["ACD"] = Figures("AutoCAD", 12, 10 * 3600 + 5, {}, {});
  days[kMay12 - 11]["ACD"] = Figures("AutoCAD", 3, -1, 20, 0);  // May 1st
  days[kMay12 + 20]["ACD"] = Figures("AutoCAD", 3, 0, 20, 0);   // June 1st
  return days;
}

TEST(MonthFile, HoldsTheMonthsDaysInOrderWithUnknownsEmpty) {
  EXPECT_EQ(MonthFileName(kMay12), "Quorin-History-2026-05.txt");
  EXPECT_EQ(MonthFileText(ThreeMonths(), kMay12 - 11),
            "Date\tFeature\tPeak In Use\tPeak Time\tIssued\tFull Use Steps\tProduct\r\n"
            "2026-05-01\tACD\t3\t\t20\t0\tAutoCAD\r\n"
            "2026-05-12\tACD\t12\t10:00:05\t\t\tAutoCAD\r\n"
            "2026-05-12\tINV\t4\t09:00:00\t4\t2\tInventor\r\n");
}

TEST(MonthFile, ReadsBackWhatItWrote) {
  const DayRecords days = ThreeMonths();
  DayRecords read;
  for (int64_t month : {kMay12 - 41, kMay12 - 11, kMay12 + 20}) {
    ReadMonthFile(MonthFileText(days, month), read);
  }
  ASSERT_EQ(read.size(), days.size());
  for (const auto& [day, record] : days) {
    SCOPED_TRACE(day);
    for (const auto& [code, figures] : record) {
      const DayFigures& back = read[day][code];
      EXPECT_EQ(back.Product, figures.Product);
      EXPECT_EQ(back.PeakInUse, figures.PeakInUse);
      EXPECT_EQ(back.PeakTime, figures.PeakTime);
      EXPECT_EQ(back.Issued, figures.Issued);
      EXPECT_EQ(back.FullUseSteps, figures.FullUseSteps);
    }
  }
}

// A month with denial figures names two more fields before the product;
// a day without them leaves them empty.
DayRecords WithDenials() {
  DayRecords days = ThreeMonths();
  days[kMay12]["ACD"].Denials = 7;
  days[kMay12]["ACD"].UsersDenied = 3;
  days[kMay12]["RVT"].Denials = 1;  // turned away on a day it had no figures
  days[kMay12]["RVT"].UsersDenied = 1;
  return days;
}

TEST(MonthFile, AMonthWithDenialsHasTwoMoreFieldsBeforeTheProduct) {
  EXPECT_EQ(MonthFileText(WithDenials(), kMay12 - 11),
            "Date\tFeature\tPeak In Use\tPeak Time\tIssued\tFull Use Steps\tDenials\t"
            "Users Denied\tProduct\r\n"
            "2026-05-01\tACD\t3\t\t20\t0\t\t\tAutoCAD\r\n"
            "2026-05-12\tACD\t12\t10:00:05\t\t\t7\t3\tAutoCAD\r\n"
            "2026-05-12\tINV\t4\t09:00:00\t4\t2\t\t\tInventor\r\n"
            "2026-05-12\tRVT\t0\t\t\t\t1\t1\t\r\n");
  // The other months hold none: they keep the form without.
  EXPECT_EQ(MonthFileText(WithDenials(), kMay12 + 20).substr(0, MonthFileHeader().size()),
            MonthFileHeader());
}

// Both forms read back whole, each told by its header; a file of the form
// without denial fields (written before they were kept) reads with them
// unknown, its product whole.
TEST(MonthFile, ReadsBothFormsBack) {
  const DayRecords days = WithDenials();
  DayRecords read;
  for (int64_t month : {kMay12 - 41, kMay12 - 11, kMay12 + 20}) {
    ReadMonthFile(MonthFileText(days, month), read);
  }
  ASSERT_EQ(read.size(), days.size());
  for (const auto& [day, record] : days) {
    ASSERT_EQ(read[day].size(), record.size());
    for (const auto& [code, figures] : record) {
      SCOPED_TRACE(code);
      DayFigures back = read[day][code];
      EXPECT_TRUE(SameFigures(back, figures));
    }
  }
  DayRecords old;
  ReadMonthFile(
      "Date\tFeature\tPeak In Use\tPeak Time\tIssued\tFull Use Steps\tProduct\r\n"
      "2026-05-12\tACD\t12\t10:00:05\t\t\t7\t3\tAutoCAD\r\n",
      old);
  const DayFigures& acd = old[kMay12]["ACD"];
  EXPECT_EQ(acd.Product, "7\t3\tAutoCAD");
  EXPECT_FALSE(acd.Denials.has_value());
  EXPECT_FALSE(acd.UsersDenied.has_value());
}

// A file edited by hand or cut short must not stop the history: lines that
// cannot be read are skipped, LF-only lines read as well.
TEST(MonthFile, SkipsLinesItCannotRead) {
  DayRecords days;
  ReadMonthFile(
      "Date\tFeature\tPeak In Use\tPeak Time\tIssued\tFull Use Steps\tProduct\n"
      "2026-05-12\tACD\t12\t25:00:00\tmany\t\tAutoCAD\n"
      "2026-02-30\tACD\t1\t\t\t\tBad date\n"
      "2026-05-12\t\t1\t\t\t\tNo feature\n"
      "2026-05-12\tINV\tx\t\t\t\tNo peak\n"
      "2026-05-12\tRVT\t1\t\t\n"
      "garbage\n"
      "2026-05-13\tACD\t2\t00:00:01\t5\t0\tAutoCAD",
      days);
  ASSERT_EQ(days.size(), 2u);
  ASSERT_EQ(days[kMay12].size(), 1u);
  const DayFigures& acd = days[kMay12]["ACD"];
  EXPECT_EQ(acd.PeakInUse, 12);
  EXPECT_EQ(acd.PeakTime, -1);
  EXPECT_FALSE(acd.Issued.has_value());
  EXPECT_EQ(days[kMay12 + 1]["ACD"].Issued, 5);
}

}  // namespace
}  // namespace quorin
