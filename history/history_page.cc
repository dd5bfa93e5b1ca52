#include "history/history_page.h"

#include <algorithm>
#include <unordered_map>

#include "html/page_tables.h"
#include "text/calendar.h"
#include "text/text.h"

namespace quorin {
namespace {

// The header cells break their two-word names, so that the chart still
// fits beside the figures on a common screen.
constexpr char kHeader[] =
    "    <th>Feature</th>"
    "    <th>Product</th>"
    "    <th>Issued</th>"
    "    <th>Peak<br>today</th>"
    "    <th>Peak<br>7 days</th>"
    "    <th>Peak<br>30 days</th>"
    "    <th>Peak in<br>window</th>"
    "    <th>Days at<br>full use</th>"
    "    <th>Unused<br>seats</th>"
    "    <th>Daily peak<br>and Issued</th>";

constexpr std::string_view kRowStart = "  <tr>    <td>";
constexpr std::string_view kBetweenCells = "</td>    <td>";
constexpr std::string_view kRowEnd = "</td>  </tr>";

// The chart's size on the page, in pixels.
constexpr int kChartWidth = 160;
constexpr int kChartHeight = 32;

using Series = std::vector<std::pair<int64_t, const DayFigures*>>;

// One feature's figures over the window.
struct FeatureRow {
  std::string_view code;
  std::string_view product;        // the newest day's
  std::optional<int64_t> issued;   // the newest known
  std::optional<int64_t> today;
  std::optional<int64_t> week;
  std::optional<int64_t> month;
  int64_t window = 0;
  int64_t full_use_days = 0;
  Series series;
};

void Raise(std::optional<int64_t>& peak, int64_t value) {
  if (!peak || value > *peak) peak = value;
}

// One day's figures added to the feature's row; days come oldest first.
void AddDay(int64_t day, const DayFigures& figures, HistoryWindow window, FeatureRow& row) {
  const int64_t peak = figures.PeakInUse;
  row.product = figures.Product;
  if (figures.Issued) row.issued = figures.Issued;
  if (day == window.last) Raise(row.today, peak);
  if (day > window.last - 7) Raise(row.week, peak);
  if (day > window.last - 30) Raise(row.month, peak);
  row.window = std::max(row.window, peak);
  if (figures.FullUseSteps.value_or(0) > 0) ++row.full_use_days;
  row.series.emplace_back(day, &figures);
}

std::vector<FeatureRow> CollectRows(const DayRecords& days, HistoryWindow window) {
  std::vector<FeatureRow> rows;
  std::unordered_map<std::string_view, size_t> index;
  for (auto it = days.lower_bound(window.first); it != days.end() && it->first <= window.last;
       ++it) {
    for (const auto& [code, figures] : it->second) {
      auto [found, added] = index.try_emplace(code, rows.size());
      if (added) {
        rows.emplace_back();
        rows.back().code = code;
      }
      AddDay(it->first, figures, window, rows[found->second]);
    }
  }
  std::sort(rows.begin(), rows.end(), [](const FeatureRow& a, const FeatureRow& b) {
    return a.product != b.product ? a.product < b.product : a.code < b.code;
  });
  return rows;
}

std::string Count(const std::optional<int64_t>& count) {
  return count ? std::to_string(*count) : std::string();
}

std::optional<int64_t> UnusedSeats(const FeatureRow& row) {
  if (!row.issued) return std::nullopt;
  return std::max<int64_t>(0, *row.issued - row.window);
}

void AppendFeatureRow(const FeatureRow& row, HistoryWindow window, std::string& page) {
  const std::string cells[] = {Count(row.issued),      Count(row.today),
                               Count(row.week),        Count(row.month),
                               Count(row.window),      Count(row.full_use_days),
                               Count(UnusedSeats(row))};
  page += kRowStart;
  AppendEscaped(page, row.code);
  page += kBetweenCells;
  AppendEscaped(page, row.product);
  for (const std::string& cell : cells) {
    page += kBetweenCells;
    page += cell;
  }
  page += kBetweenCells;
  page += UsageChart(row.code, row.series, window);
  page += kRowEnd;
  page += kCrLf;
}

std::string IsoDay(int64_t day) { return FormatIsoDate(CivilFromDays(day)); }

// "Last 30 days: 2026-04-13 to 2026-05-12. Recorded: 2026-05-06 to 2026-05-12."
std::string WindowLine(const DayRecords& days, HistoryWindow window) {
  std::string line = "<p>Last " + std::to_string(window.last - window.first + 1) + " days: " +
                     IsoDay(window.first) + " to " + IsoDay(window.last) + ". ";
  auto first = days.lower_bound(window.first);
  auto end = days.upper_bound(window.last);
  if (first == end) return line + "No day recorded yet.</p>" + kCrLf;
  return line + "Recorded: " + IsoDay(first->first) + " to " + IsoDay(std::prev(end)->first) +
         ".</p>" + kCrLf;
}

// The chart's height in licences: the highest peak or Issued, at least 1.
int64_t ChartScale(const Series& series) {
  int64_t scale = 1;
  for (const auto& [day, figures] : series) {
    scale = std::max({scale, figures->PeakInUse, figures->Issued.value_or(0)});
  }
  return scale;
}

// The daily peaks as filled steps: each run of recorded days one closed
// shape from the base line up and back down.
std::string PeakPath(const Series& series, HistoryWindow window, int64_t scale) {
  std::string path;
  int64_t next = -1;  // the column after the last day drawn
  for (const auto& [day, figures] : series) {
    const int64_t column = day - window.first;
    if (column != next) {
      if (next >= 0) path += "V" + std::to_string(scale) + "Z";
      path += "M" + std::to_string(column) + " " + std::to_string(scale);
    }
    path += "V" + std::to_string(scale - figures->PeakInUse) + "H" + std::to_string(column + 1);
    next = column + 1;
  }
  if (next >= 0) path += "V" + std::to_string(scale) + "Z";
  return path;
}

// Issued as a line of steps, broken where it is unknown.
std::string IssuedPath(const Series& series, HistoryWindow window, int64_t scale) {
  std::string path;
  int64_t next = -1;
  for (const auto& [day, figures] : series) {
    if (!figures->Issued) continue;
    const int64_t column = day - window.first;
    const std::string y = std::to_string(scale - *figures->Issued);
    path += column == next ? "V" + y : "M" + std::to_string(column) + " " + y;
    path += "H" + std::to_string(column + 1);
    next = column + 1;
  }
  return path;
}

}  // namespace

HistoryWindow WindowOf(int64_t today, int16_t days) {
  return HistoryWindow{today - std::max<int16_t>(days, 1) + 1, today};
}

std::string UsageChart(std::string_view feature, const Series& series, HistoryWindow window) {
  const int64_t scale = ChartScale(series);
  // Room above the highest figure, so that the Issued line is not cut.
  const std::string top = std::to_string(-(scale / 8 + 1));
  const std::string height = std::to_string(scale + scale / 8 + 1);
  const std::string width = std::to_string(window.last - window.first + 1);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    std::to_string(kChartWidth) + "\" height=\"" + std::to_string(kChartHeight) +
                    "\" viewBox=\"0 " + top + " " + width + " " + height +
                    "\" preserveAspectRatio=\"none\" role=\"img\"><title>";
  AppendEscaped(svg, feature);
  svg += ": daily peak in use (filled) and Issued (line)</title><rect y=\"" + top +
         "\" width=\"" + width + "\" height=\"" + height +
         "\" fill=\"#ffffff\"/><path class=\"peak\" fill=\"#7fa7d1\" d=\"" +
         PeakPath(series, window, scale) +
         "\"/><path class=\"issued\" fill=\"none\" stroke=\"#b03a2e\" stroke-width=\"1.5\" "
         "vector-effect=\"non-scaling-stroke\" d=\"" + IssuedPath(series, window, scale) +
         "\"/></svg>";
  return svg;
}

void AppendHistoryBody(const DayRecords& days, HistoryWindow window, std::string& page) {
  page += WindowLine(days, window);
  page += TableOpen(kHeader);
  page += kCrLf;
  for (const FeatureRow& row : CollectRows(days, window)) AppendFeatureRow(row, window, page);
  page += TableClose();
}

}  // namespace quorin
