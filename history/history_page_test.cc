#include "history/history_page.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorin {
namespace {

const int64_t kToday = DaysFromCivil(2026, 5, 12);

DayFigures Figures(int64_t peak, std::optional<int64_t> issued) {
  DayFigures figures;
  figures.Product = "AutoCAD";
  figures.PeakInUse = peak;
  figures.Issued = issued;
  return figures;
}

TEST(WindowOf, CoversTheLastDaysUpToToday) {
  EXPECT_EQ(WindowOf(kToday, 1).first, kToday);
  EXPECT_EQ(WindowOf(kToday, 7).first, kToday - 6);
  EXPECT_EQ(WindowOf(kToday, 0).first, kToday);
  EXPECT_EQ(WindowOf(kToday, 365).last, kToday);
}

// Five days: two recorded, a gap, two recorded with Issued unknown on the
// last. The peaks are two filled runs; Issued breaks where it is unknown.
// The scale is the highest figure (10), y grows downwards, with room above.
TEST(UsageChart, DrawsPeaksAsFilledRunsAndIssuedAsABrokenLine) {
  const DayFigures d0 = Figures(4, 10), d1 = Figures(6, 10), d3 = Figures(10, 10),
                   d4 = Figures(2, {});
  const HistoryWindow window{kToday - 4, kToday};
  const std::string svg = UsageChart(
      "A<B", {{kToday - 4, &d0}, {kToday - 3, &d1}, {kToday - 1, &d3}, {kToday, &d4}}, window);
  EXPECT_NE(svg.find("viewBox=\"0 -2 5 12\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("<title>A&lt;B: "), std::string::npos) << svg;
  EXPECT_NE(svg.find("class=\"peak\" fill=\"#7fa7d1\" d=\"M0 10V6H1V4H2V10ZM3 10V0H4V8H5V10Z\""),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("d=\"M0 0H1V0H2M3 0H4\""), std::string::npos) << svg;
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  EXPECT_EQ(svg.rfind("</svg>"), svg.size() - 6);
}

// The chart can be read: 480 x 120 pixels, the scale's top value and 0 on
// the y axis, the window's first and last day under it, a column for each
// recorded day titled with its figures, and a mark on each day at full use.
TEST(UsageChart, AxesDatesAndEachDaysFiguresOnHover) {
  DayFigures full = Figures(10, 10);
  full.FullUseSteps = 3;
  const DayFigures low = Figures(2, {}), none_full = Figures(8, 10);
  const HistoryWindow window{kToday - 29, kToday};
  const std::string svg =
      UsageChart("ACD", {{kToday - 29, &none_full}, {kToday - 1, &full}, {kToday, &low}}, window);
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"480\" height=\"120\"", 0),
            0u)
      << svg;
  const struct {
    const char* what;
    const char* text;
  } parts[] = {
      {"top value", "class=\"ytop\" x=\"30\""},
      {"top value text", "text-anchor=\"end\">10</text>"},
      {"base", "text-anchor=\"end\">0</text>"},
      {"first day", "text-anchor=\"start\">2026-04-13</text>"},
      {"last day", "text-anchor=\"end\">2026-05-12</text>"},
      {"a day's figures", "<title>2026-04-13: peak 8 of 10</title>"},
      {"full use", "<title>2026-05-11: peak 10 of 10, full use</title>"},
      {"Issued unknown", "<title>2026-05-12: peak 2</title>"},
      {"a day's column", "<path d=\"M0.5 -2V10\"><title>2026-04-13: "},
      {"full-use mark", "class=\"full\" fill=\"#c0392b\" pointer-events=\"none\" d=\"M28 -2h1V0h-1Z\""},
      {"plot", "viewBox=\"0 -2 30 12\""},
  };
  for (const auto& part : parts) {
    SCOPED_TRACE(part.what);
    EXPECT_NE(svg.find(part.text), std::string::npos) << svg;
  }
  EXPECT_EQ(svg.find("h-1Z", svg.find("h-1Z") + 1), std::string::npos) << "one day at full use";
}

// Rows with more days at full use come first; equal ones by product.
TEST(AppendHistoryBody, FeaturesMostOftenAtFullUseFirst) {
  DayRecords days;
  auto at = [](int64_t peak, int64_t issued, int64_t full_steps, const char* product) {
    DayFigures figures = Figures(peak, issued);
    figures.Product = product;
    figures.FullUseSteps = full_steps;
    return figures;
  };
  days[kToday - 1]["A"] = at(1, 5, 0, "Alpha");
  days[kToday - 1]["B"] = at(5, 5, 2, "Beta");
  days[kToday]["B"] = at(5, 5, 1, "Beta");
  days[kToday]["C"] = at(3, 3, 4, "Gamma");
  days[kToday]["D"] = at(1, 5, 0, "Delta");
  std::string page;
  AppendHistoryBody(days, WindowOf(kToday, 7), page);
  std::vector<size_t> places;
  for (const char* code : {"<td>B</td>", "<td>C</td>", "<td>A</td>", "<td>D</td>"}) {
    places.push_back(page.find(code));
  }
  EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << page;
  EXPECT_EQ(places.back() == std::string::npos, false);
}

// With the debug logs read, two more columns before the chart: the true
// denials over the window and the most users turned away on one day (empty
// when no day of the window knows them); the chart marks each day with a
// true denial below its full use mark and names its denials in its title.
TEST(AppendHistoryBody, DenialColumnsAndMarksOnlyWithTheLogs) {
  DayRecords days;
  days[kToday - 2]["ACD"] = Figures(9, 12);
  days[kToday - 2]["ACD"].Denials = 4;
  days[kToday - 2]["ACD"].UsersDenied = 3;
  days[kToday - 1]["ACD"] = Figures(3, 12);
  days[kToday]["ACD"] = Figures(1, 12);
  days[kToday]["ACD"].Denials = 1;
  days[kToday]["ACD"].UsersDenied = 1;
  days[kToday]["INV"] = Figures(1, 4);
  const HistoryWindow window = WindowOf(kToday, 7);
  std::string plain, with;
  AppendHistoryBody(days, window, plain);
  AppendHistoryBody(days, window, with, true);
  EXPECT_EQ(plain.find("denied"), std::string::npos);
  EXPECT_EQ(plain.find("Denials"), std::string::npos);
  EXPECT_NE(with.find("<th>Unused<br>seats</th>    <th>Denials in<br>window</th>    "
                      "<th>Most users<br>denied</th>    <th>Daily peak"),
            std::string::npos);
  EXPECT_NE(with.find("<td>ACD</td>    <td>AutoCAD</td>    <td>12</td>    <td>1</td>    "
                      "<td>9</td>    <td>9</td>    <td>9</td>    <td>0</td>    <td>3</td>    "
                      "<td>5</td>    <td>3</td>    <td><svg"),
            std::string::npos)
      << with;
  EXPECT_NE(with.find("<td>INV</td>    <td>AutoCAD</td>    <td>4</td>    <td>1</td>    "
                      "<td>1</td>    <td>1</td>    <td>1</td>    <td>0</td>    <td>3</td>    "
                      "<td></td>    <td></td>    <td><svg"),
            std::string::npos)
      << with;
  // Scale 12: the room above it is 2 units, the mark its lower half.
  EXPECT_NE(with.find("peak 9 of 12, 4 denied to 3 users</title>"), std::string::npos);
  EXPECT_NE(with.find("peak 1 of 12, 1 denied to 1 user</title>"), std::string::npos);
  EXPECT_NE(with.find("<path class=\"denied\" fill=\"#e67e22\" pointer-events=\"none\" "
                      "d=\"M4 -1h1V0h-1ZM6 -1h1V0h-1Z\"/>"),
            std::string::npos)
      << with;
  // Without the key the page is the one it always was.
  std::string kept;
  HistoryPageRows rows;
  rows.AppendBody(days, window, kept, true);
  EXPECT_EQ(kept, with);
  kept.clear();
  rows.AppendBody(days, window, kept);
  EXPECT_EQ(kept, plain);
}

TEST(UsageChart, NothingRecordedGivesAnEmptyChartOfScaleOne) {
  const std::string svg = UsageChart("X", {}, HistoryWindow{kToday, kToday});
  EXPECT_NE(svg.find("viewBox=\"0 -1 1 2\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("d=\"\"/></svg>"), std::string::npos) << svg;
}

// Issued is the newest known one, even when the newest day does not know
// it; the unused seats never fall below 0 when the window's peak is above
// the Issued of today (licences removed).
TEST(AppendHistoryBody, NewestKnownIssuedAndUnusedSeatsNeverNegative) {
  DayRecords days;
  days[kToday - 2]["ACD"] = Figures(9, 12);
  days[kToday - 1]["ACD"] = Figures(3, 8);
  days[kToday]["ACD"] = Figures(1, {});
  days[kToday - 40]["OLD"] = Figures(1, 1);  // before the window
  std::string page;
  AppendHistoryBody(days, WindowOf(kToday, 30), page);
  EXPECT_NE(page.find("<td>ACD</td>    <td>AutoCAD</td>    <td>8</td>    <td>1</td>    "
                      "<td>9</td>    <td>9</td>    <td>9</td>    <td>0</td>    <td>0</td>"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("OLD"), std::string::npos);
}

// Step after step within one day the kept rows give the very page a fresh
// build gives: today raising a chart's scale, a feature seen only today,
// today's figures falling back, a run of days continued by today.
TEST(HistoryPageRows, KeptRowsGiveTheFreshPageStepAfterStep) {
  DayRecords days;
  days[kToday - 3]["ACD"] = Figures(4, 10);
  days[kToday - 1]["ACD"] = Figures(6, 10);
  days[kToday - 1]["INV"] = Figures(1, {});
  const HistoryWindow window = WindowOf(kToday, 7);
  struct Today {
    const char* what;
    const char* code;
    DayFigures figures;
  };
  const Today kSteps[] = {{"below the scale", "ACD", Figures(2, 10)},
                          {"raises the scale", "ACD", Figures(14, 10)},
                          {"a new feature", "NEW", Figures(3, 3)},
                          {"Issued known today", "INV", Figures(1, 2)},
                          {"back down", "ACD", Figures(1, 12)}};
  HistoryPageRows rows;
  for (const Today& step : kSteps) {
    SCOPED_TRACE(step.what);
    days[kToday][step.code] = step.figures;
    std::string kept, fresh;
    rows.AppendBody(days, window, kept);
    AppendHistoryBody(days, window, fresh);
    EXPECT_EQ(kept, fresh);
  }
}

}  // namespace
}  // namespace quorin
