#include "history/usage_history.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

FeatureRecord Feature(const char* code, const char* product, const char* issued,
                      const char* in_use) {
  FeatureRecord feature;
  feature.FeatureName = code;
  feature.Description = product;
  feature.Issued = issued;
  feature.InUse = in_use;
  return feature;
}

UsageTables Tables(std::initializer_list<FeatureRecord> features) {
  UsageTables tables;
  for (const FeatureRecord& feature : features) {
    tables.Features.push_back(feature);
    ++tables.FeatureCount;
  }
  return tables;
}

TEST(ReadCount, ReadsDigitsAloneAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<int64_t> count;
  };
  const Case kCases[] = {{"12", 12},     {" 7 ", 7},         {"0", 0},
                         {"", {}},       {"uncounted", {}},  {"12x", {}},
                         {"-3", {}},     {"1.5", {}},        {"1e3", {}},
                         {"&H10", {}},   {"9999999999999999", {}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadCount(c.text), c.count);
  }
}

TEST(ReadIsoDay, ReadsValidDatesOnly) {
  EXPECT_EQ(ReadIsoDay("1970-01-02"), 1);
  EXPECT_EQ(ReadIsoDay("2024-02-29"), DaysFromCivil(2024, 2, 29));
  for (const char* text : {"2023-02-29", "2026-13-01", "2026-00-10", "2026-5-12", "20260512",
                           "2026/05/12", "0099-01-01", ""}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ReadIsoDay(text).has_value());
  }
}

// A feature served by two servers counts once with both servers' figures;
// an Issued that is no count makes the sum unknown, not zero.
TEST(SumStep, SumsEachFeatureOverItsServers) {
  UsageTables tables = Tables({Feature("ACD", "AutoCAD", "10", "4"),
                               Feature("INV", "Inventor", "uncounted", ""),
                               Feature("ACD", "AutoCAD", "5", "5"),
                               Feature("RVT", "Revit", "3", "1"),
                               Feature("RVT", "Revit", "uncounted", "2"),
                               Feature("Bad Feature", "", "1", "1")});
  StepRecord step = SumStep(tables);
  ASSERT_EQ(step.size(), 3u);
  EXPECT_EQ(step["ACD"].InUse, 9);
  EXPECT_EQ(step["ACD"].Issued, 15);
  EXPECT_EQ(step["ACD"].Product, "AutoCAD");
  EXPECT_EQ(step["INV"].InUse, 0);
  EXPECT_FALSE(step["INV"].Issued.has_value());
  EXPECT_EQ(step["RVT"].InUse, 3);
  EXPECT_FALSE(step["RVT"].Issued.has_value());
}

TEST(RecordStep, KeepsThePeakFirstReachedAndCountsFullUseSteps) {
  struct Step {
    int hour;
    int64_t in_use;
    std::optional<int64_t> issued;
  };
  // 11:00 only equals the peak of 10:00, so the peak time stays 10:00;
  // 12:00 is full use again but below the peak; 13:00 has no count.
  const Step kSteps[] = {{9, 2, 4}, {10, 4, 4}, {11, 4, 4}, {12, 3, 3}, {13, 1, {}}};
  DayRecords days;
  for (const Step& s : kSteps) {
    StepRecord step;
    step["ACD"] = StepFigures{"AutoCAD", s.in_use, s.issued};
    RecordStep(step, DateTime{2026, 5, 12, s.hour, 0, 0}, days);
  }
  ASSERT_EQ(days.size(), 1u);
  const DayFigures& figures = days[DaysFromCivil(2026, 5, 12)]["ACD"];
  EXPECT_EQ(figures.PeakInUse, 4);
  EXPECT_EQ(FormatSeconds(figures.PeakTime), "10:00:00");
  EXPECT_EQ(figures.Issued, 4);
  EXPECT_EQ(figures.FullUseSteps, 3);
}

// A zero Issued never counts as full use, and a first step of 0 in use is
// still the day's peak (with its time).
TEST(RecordStep, ZeroIssuedIsNoFullUseAndAStepWithoutFeaturesKeepsNoDay) {
  DayRecords days;
  RecordStep(StepRecord(), DateTime{2026, 5, 12, 9, 0, 0}, days);
  EXPECT_TRUE(days.empty());
  StepRecord step;
  step["X"] = StepFigures{"X tool", 0, 0};
  RecordStep(step, DateTime{2026, 5, 12, 9, 0, 5}, days);
  const DayFigures& figures = days[DaysFromCivil(2026, 5, 12)]["X"];
  EXPECT_EQ(figures.FullUseSteps, 0);
  EXPECT_EQ(FormatSeconds(figures.PeakTime), "09:00:05");
}

TEST(RecordStep, ADayReadFromTheLogStartsCountingFullUseWithItsFirstStep) {
  DayRecords days;
  DayFigures from_log;
  from_log.Product = "AutoCAD";
  from_log.PeakInUse = 6;
  from_log.PeakTime = 8 * 3600;
  days[DaysFromCivil(2026, 5, 12)]["ACD"] = from_log;
  StepRecord step;
  step["ACD"] = StepFigures{"AutoCAD", 5, 5};
  RecordStep(step, DateTime{2026, 5, 12, 9, 0, 0}, days);
  const DayFigures& figures = days[DaysFromCivil(2026, 5, 12)]["ACD"];
  EXPECT_EQ(figures.PeakInUse, 6);
  EXPECT_EQ(FormatSeconds(figures.PeakTime), "08:00:00");
  EXPECT_FALSE(figures.Issued.has_value());
  EXPECT_EQ(figures.FullUseSteps, 1);
  // A step that holds the log's peak tells its Issued; the time stays.
  step["ACD"] = StepFigures{"AutoCAD", 6, 8};
  RecordStep(step, DateTime{2026, 5, 12, 10, 0, 0}, days);
  EXPECT_EQ(figures.Issued, 8);
  EXPECT_EQ(FormatSeconds(figures.PeakTime), "08:00:00");
}

// A file read late joins the steps recorded meanwhile: the higher peak
// wins with its time and Issued, the stored one when equal (it came
// first); full use steps add up; a side's lone day or feature is taken.
TEST(MergeStored, HigherPeakWinsAndFullUseStepsAddUp) {
  struct Case {
    const char* name;
    int64_t stored_peak;
    int64_t live_peak;
    int64_t peak;
    int32_t time;
  };
  const Case kCases[] = {{"stored higher", 9, 4, 9, 100},
                         {"live higher", 4, 9, 9, 200},
                         {"equal", 6, 6, 6, 100}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DayRecords stored, days;
    stored[5]["ACD"] = {"AutoCAD old", c.stored_peak, 100, 10, 2, {}};
    stored[5]["INV"] = {"Inventor", 1, 50, 4, {}, {}};
    stored[4]["ACD"] = {"AutoCAD", 3, 60, 10, 0, {}};
    days[5]["ACD"] = {"AutoCAD", c.live_peak, 200, 12, 1, 12};
    MergeStored(stored, days);
    const DayFigures& acd = days[5]["ACD"];
    EXPECT_EQ(acd.PeakInUse, c.peak);
    EXPECT_EQ(acd.PeakTime, c.time);
    EXPECT_EQ(acd.Issued, c.time == 100 ? 10 : 12);
    EXPECT_EQ(acd.FullUseSteps, 3);
    EXPECT_EQ(acd.Product, "AutoCAD");
    EXPECT_EQ(acd.LastIssued, 12);
    EXPECT_EQ(days[5]["INV"].PeakInUse, 1);
    EXPECT_FALSE(days[5]["INV"].FullUseSteps.has_value());
    EXPECT_EQ(days[4]["ACD"].PeakInUse, 3);
  }
}

// Each denial figure becomes the larger of the record's and the one
// counted, an unknown one the counted: a log read again counts nothing
// twice, a log that lost lines takes nothing away. A feature turned away
// on a day without its figures gets a record of what is known, and its
// first report step then counts as fresh.
TEST(RaiseDenials, TakesTheLargerFigureAndKeepsWhatIsKnown) {
  struct Case {
    const char* name;
    std::optional<int64_t> denials, users;  // in the record
    DenialFigures counted;
    int64_t want_denials, want_users;
    bool changed;
  };
  const Case kCases[] = {{"unknown", {}, {}, {3, 2}, 3, 2, true},
                         {"same again", 3, 2, {3, 2}, 3, 2, false},
                         {"fewer counted", 5, 4, {3, 2}, 5, 4, false},
                         {"more denials, fewer users", 3, 2, {6, 1}, 6, 2, true}};
  const int64_t day = DaysFromCivil(2026, 5, 12);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DayRecords days;
    days[day]["ACD"].PeakInUse = 4;
    days[day]["ACD"].Denials = c.denials;
    days[day]["ACD"].UsersDenied = c.users;
    EXPECT_EQ(RaiseDenials(day, "ACD", "AutoCAD", c.counted, days), c.changed);
    EXPECT_EQ(days[day]["ACD"].Denials, c.want_denials);
    EXPECT_EQ(days[day]["ACD"].UsersDenied, c.want_users);
    EXPECT_EQ(days[day]["ACD"].PeakInUse, 4);
  }
  DayRecords days;
  EXPECT_FALSE(RaiseDenials(day, "RVT", "Revit", {0, 0}, days));
  EXPECT_TRUE(days.empty());
  EXPECT_TRUE(RaiseDenials(day, "RVT", "Revit", {2, 1}, days));
  const DayFigures& rvt = days[day]["RVT"];
  EXPECT_EQ(rvt.PeakInUse, 0);
  EXPECT_EQ(rvt.Product, "Revit");
  EXPECT_EQ(rvt.PeakTime, -1);
  EXPECT_FALSE(rvt.Issued || rvt.FullUseSteps);
  RecordStep(SumStep(Tables({Feature("RVT", "Revit", "5", "0")})), {2026, 5, 12, 9, 0, 0}, days);
  EXPECT_EQ(FormatSeconds(rvt.PeakTime), "09:00:00");
  EXPECT_EQ(rvt.Issued, 5);
  EXPECT_EQ(rvt.Product, "Revit");
  EXPECT_EQ(rvt.Denials, 2);
  // A file read late keeps the larger denial figures of both sides.
  DayRecords stored;
  stored[day]["RVT"].Denials = 1;
  stored[day]["RVT"].UsersDenied = 3;
  MergeStored(stored, days);
  EXPECT_EQ(rvt.Denials, 2);
  EXPECT_EQ(rvt.UsersDenied, 3);
}

// The newest Issued a day knows is its last step's, else its peak's.
TEST(RecordStep, LastIssuedFollowsEveryStepThatCountsIt) {
  DayRecords days;
  const DateTime morning{2026, 5, 12, 9, 0, 0}, noon{2026, 5, 12, 12, 0, 0},
      evening{2026, 5, 12, 18, 0, 0};
  RecordStep(SumStep(Tables({Feature("ACD", "AutoCAD", "10", "8")})), morning, days);
  RecordStep(SumStep(Tables({Feature("ACD", "AutoCAD", "20", "3")})), noon, days);
  RecordStep(SumStep(Tables({Feature("ACD", "AutoCAD", "uncounted", "3")})), evening, days);
  const DayFigures& acd = days.begin()->second["ACD"];
  EXPECT_EQ(acd.Issued, 10);
  EXPECT_EQ(NewestIssued(acd), 20);
  DayFigures read_from_file;
  read_from_file.Issued = 7;
  EXPECT_EQ(NewestIssued(read_from_file), 7);
}

}  // namespace
}  // namespace quorin
