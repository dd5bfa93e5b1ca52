#include "history/history_page.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "html/page_tables.h"
#include "text/calendar.h"
#include "text/text.h"

namespace quorin {
namespace {

// The header cells break their two-word names, so that the chart still
// fits beside the figures on a common screen.
constexpr char kFiguresHeader[] =
    "    <th>Feature</th>"
    "    <th>Product</th>"
    "    <th>Issued</th>"
    "    <th>Peak<br>today</th>"
    "    <th>Peak<br>7 days</th>"
    "    <th>Peak<br>30 days</th>"
    "    <th>Peak in<br>window</th>"
    "    <th>Days at<br>full use</th>"
    "    <th>Unused<br>seats</th>";
// With the debug logs read, two more before the chart.
constexpr char kDenialsHeader[] =
    "    <th>Denials in<br>window</th>"
    "    <th>Most users<br>denied</th>";
constexpr char kChartHeader[] = "    <th>Daily peak<br>and Issued</th>";

// The chart's size on the page, in pixels, and where its plot lies in it:
// room on the left for the values of the y axis, below for the days.
constexpr int kChartWidth = 480;
constexpr int kChartHeight = 120;
constexpr int kPlotLeft = 34;
constexpr int kPlotTop = 6;
constexpr int kPlotWidth = kChartWidth - kPlotLeft - 6;
constexpr int kPlotHeight = kChartHeight - kPlotTop - 22;

using Series = std::vector<std::pair<int64_t, const DayFigures*>>;

// Appends a path command and its number ("V12"); a page holds a few
// hundred thousand of them, so they go straight into the text.
void AppendCommand(char command, int64_t number, std::string& out) {
  char text[24];
  text[0] = command;
  std::to_chars_result end = std::to_chars(text + 1, text + sizeof text, number);
  out.append(text, end.ptr);
}

// The two paths of a chart, drawn day by day at one scale (the chart's
// height in licences; y grows downwards). The daily peaks are filled
// steps, each run of recorded days one closed shape from the base line up
// and back down; Issued is a line of steps, broken where it is unknown.
// The last run of peaks stays open until Close, so that a later day can
// continue it.
struct ChartPaths {
  std::string peak;
  std::string issued;
  // A column for each recorded day, its figures in its title, and a mark
  // above the scale on each day at full use.
  std::string days;
  std::string full;
  // With the debug logs read: a mark below that of full use on each day
  // with a true denial, and the day's denials in its title.
  std::string denied;
  bool denials = false;
  int64_t peak_next = -1;    // the column after the last peak drawn
  int64_t issued_next = -1;  // the column after the last Issued drawn

  void Add(int64_t column, int64_t day, const DayFigures& figures, int64_t scale) {
    AddDay(column, day, figures, scale);
    if (column != peak_next) {
      Close(scale);
      AppendCommand('M', column, peak);
      AppendCommand(' ', scale, peak);
    }
    AppendCommand('V', scale - figures.PeakInUse, peak);
    AppendCommand('H', column + 1, peak);
    peak_next = column + 1;
    if (figures.Issued) AddIssued(column, *figures.Issued, scale);
  }

  // "2026-03-14: peak 7 of 10" on a line down the day's whole column, as
  // wide as the column (the group around the lines gives the width), so
  // that a pointer anywhere on it shows the figures. A year of days of
  // hundreds of features is megabytes of these, so they are kept short.
  void AddDay(int64_t column, int64_t day, const DayFigures& figures, int64_t scale) {
    const int64_t top = -(scale / 8 + 1);
    const bool full_use = figures.FullUseSteps.value_or(0) > 0;
    days += "<path d=\"";
    AppendCommand('M', column, days);
    days += ".5";
    AppendCommand(' ', top, days);
    AppendCommand('V', scale, days);
    days += "\"><title>";
    days += FormatIsoDate(CivilFromDays(day));
    days += ": peak";
    AppendCommand(' ', figures.PeakInUse, days);
    if (figures.Issued) {
      days += " of";
      AppendCommand(' ', *figures.Issued, days);
    }
    if (full_use) days += ", full use";
    const bool denied_day = denials && figures.Denials.value_or(0) > 0;
    if (denied_day) {
      days += ',';
      AppendCommand(' ', *figures.Denials, days);
      days += " denied";
      if (figures.UsersDenied) {
        days += " to";
        AppendCommand(' ', *figures.UsersDenied, days);
        days += *figures.UsersDenied == 1 ? " user" : " users";
      }
      AppendDeniedMark(column, top);
    }
    days += "</title></path>";
    if (!full_use) return;
    AppendCommand('M', column, full);
    AppendCommand(' ', top, full);
    AppendCommand('h', 1, full);
    AppendCommand('V', 0, full);
    AppendCommand('h', -1, full);
    full += 'Z';
  }

  // The lower half of the room above the scale, where full use marks the
  // whole of it.
  void AppendDeniedMark(int64_t column, int64_t top) {
    AppendCommand('M', column, denied);
    denied += " -";  // top is below 0: half of it, halves written out
    denied += std::to_string(-top / 2);
    if (top % 2 != 0) denied += ".5";
    AppendCommand('h', 1, denied);
    AppendCommand('V', 0, denied);
    AppendCommand('h', -1, denied);
    denied += 'Z';
  }

  void AddIssued(int64_t column, int64_t count, int64_t scale) {
    if (column != issued_next) {
      AppendCommand('M', column, issued);
      AppendCommand(' ', scale - count, issued);
    } else {
      AppendCommand('V', scale - count, issued);
    }
    AppendCommand('H', column + 1, issued);
    issued_next = column + 1;
  }

  void Close(int64_t scale) {
    if (peak_next < 0) return;
    AppendCommand('V', scale, peak);
    peak += 'Z';
    peak_next = -1;
  }
};

// The highest figure of a day: the chart's scale must reach it.
int64_t Height(const DayFigures& figures) {
  return std::max(figures.PeakInUse, figures.Issued.value_or(0));
}

// One feature's figures over the window.
struct FeatureRow {
  std::string_view code;
  std::string_view product;        // the newest day's that names it
  std::optional<int64_t> issued;   // the newest known, of the day's last step
  std::optional<int64_t> today;
  std::optional<int64_t> week;
  std::optional<int64_t> month;
  int64_t window = 0;
  int64_t full_use_days = 0;
  std::optional<int64_t> denials;       // true denials over the window
  std::optional<int64_t> users_denied;  // the most users turned away on one day
  int64_t scale = 1;  // the chart's height: the highest figure, at least 1
  ChartPaths paths;   // drawn at `scale`, the last run of peaks open
};

void Raise(std::optional<int64_t>& peak, int64_t value) {
  if (!peak || value > *peak) peak = value;
}

// One day's figures added to the feature's figures; days come oldest first.
void AddFigures(int64_t day, const DayFigures& figures, HistoryWindow window, FeatureRow& row) {
  const int64_t peak = figures.PeakInUse;
  // A day known from the debug logs alone has no product: the last known stays.
  if (!figures.Product.empty()) row.product = figures.Product;
  const std::optional<int64_t> issued = NewestIssued(figures);
  if (issued) row.issued = issued;
  if (day == window.last) Raise(row.today, peak);
  if (day > window.last - 7) Raise(row.week, peak);
  if (day > window.last - 30) Raise(row.month, peak);
  row.window = std::max(row.window, peak);
  row.scale = std::max(row.scale, Height(figures));
  if (figures.FullUseSteps.value_or(0) > 0) ++row.full_use_days;
  if (figures.Denials) row.denials = row.denials.value_or(0) + *figures.Denials;
  if (figures.UsersDenied) Raise(row.users_denied, *figures.UsersDenied);
}

void DrawSeries(const Series& series, HistoryWindow window, FeatureRow& row) {
  const bool denials = row.paths.denials;
  row.paths = ChartPaths();
  row.paths.denials = denials;
  for (const auto& [day, figures] : series) {
    row.paths.Add(day - window.first, day, *figures, row.scale);
  }
}

std::string IsoDay(int64_t day) { return FormatIsoDate(CivilFromDays(day)); }

// A label of the chart at (x, y) in pixels; `anchor` "start", "middle" or
// "end".
void AppendLabel(const char* name, int x, int y, const char* anchor, const std::string& text,
                 std::string& out) {
  out += "<text class=\"";
  out += name;
  out += "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
         "\" text-anchor=\"" + anchor + "\">" + text + "</text>";
}

// The axes around the plot: the scale's top value where the plot reaches
// it and 0 at its base, the first and the last day of the window below.
void AppendAxes(const FeatureRow& row, HistoryWindow window, std::string& out) {
  const int64_t room = row.scale / 8 + 1;  // above the scale, as the plot's viewBox has it
  const int scale_y = kPlotTop + static_cast<int>(room * kPlotHeight / (row.scale + room));
  const int base_y = kPlotTop + kPlotHeight;
  out += "<g font-family=\"sans-serif\" font-size=\"11\" fill=\"#333333\">";
  AppendLabel("ytop", kPlotLeft - 4, scale_y + 4, "end", std::to_string(row.scale), out);
  AppendLabel("ybase", kPlotLeft - 4, base_y, "end", "0", out);
  AppendLabel("xfirst", kPlotLeft, kChartHeight - 4, "start", IsoDay(window.first), out);
  AppendLabel("xlast", kPlotLeft + kPlotWidth, kChartHeight - 4, "end", IsoDay(window.last),
              out);
  out += "</g><path class=\"axis\" fill=\"none\" stroke=\"#333333\" d=\"M" +
         std::to_string(kPlotLeft) + " " + std::to_string(kPlotTop) + "V" +
         std::to_string(base_y) + "H" + std::to_string(kPlotLeft + kPlotWidth) + "M" +
         std::to_string(kPlotLeft - 3) + " " + std::to_string(scale_y) + "H" +
         std::to_string(kPlotLeft) + "\"/>";
}

// The chart as inline SVG; the row's paths are complete. The plot is drawn
// a day to a unit and stretched over its room; the day columns lie under
// the peaks and the Issued line, which let the pointer through to them.
void AppendChart(const FeatureRow& row, HistoryWindow window, std::string& out) {
  const std::string top = std::to_string(-(row.scale / 8 + 1));
  const std::string width = std::to_string(window.last - window.first + 1);
  const std::string height = std::to_string(row.scale + row.scale / 8 + 1);
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  out += std::to_string(kChartWidth) + "\" height=\"" + std::to_string(kChartHeight);
  out += "\" role=\"img\"><title>";
  AppendEscaped(out, row.code);
  out += ": daily peak in use (filled), Issued (line), days at full use (marked)";
  if (row.paths.denials) out += ", days with denials (marked below)";
  out += "</title>";
  AppendAxes(row, window, out);
  out += "<svg x=\"" + std::to_string(kPlotLeft) + "\" y=\"" + std::to_string(kPlotTop) +
         "\" width=\"" + std::to_string(kPlotWidth) + "\" height=\"" +
         std::to_string(kPlotHeight);
  // Room above the highest figure, so that the Issued line is not cut.
  out += "\" viewBox=\"0 " + top + " " + width + " " + height;
  out += "\" preserveAspectRatio=\"none\"><rect y=\"" + top + "\" width=\"" + width +
         "\" height=\"" + height + "\" fill=\"#ffffff\"/>";
  out += "<g class=\"days\" fill=\"none\" stroke=\"transparent\" stroke-width=\"1\">";
  out += row.paths.days;
  out += "</g><path class=\"full\" fill=\"#c0392b\" pointer-events=\"none\" d=\"";
  out += row.paths.full;
  out += "\"/>";
  if (row.paths.denials) {
    out += "<path class=\"denied\" fill=\"#e67e22\" pointer-events=\"none\" d=\"";
    out += row.paths.denied;
    out += "\"/>";
  }
  out += "<path class=\"peak\" fill=\"#7fa7d1\" d=\"";
  out += row.paths.peak;
  out += "\" pointer-events=\"none\"/><path class=\"issued\" fill=\"none\" stroke=\"#b03a2e\" "
         "stroke-width=\"1.5\" vector-effect=\"non-scaling-stroke\" pointer-events=\"none\" d=\"";
  out += row.paths.issued;
  out += "\"/></svg></svg>";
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
  if (row.paths.denials) {
    page += kBetweenCells;
    page += Count(row.denials);
    page += kBetweenCells;
    page += Count(row.users_denied);
  }
  page += kBetweenCells;
  AppendChart(row, window, page);
  page += kRowEnd;
  page += kCrLf;
}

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

// The features most often at full use first, then by product.
bool ByFullUseThenProduct(const FeatureRow& a, const FeatureRow& b) {
  if (a.full_use_days != b.full_use_days) return a.full_use_days > b.full_use_days;
  return a.product != b.product ? a.product < b.product : a.code < b.code;
}

}  // namespace

// The rows of the days before today, each with the days it was drawn from
// (kept to draw it again when today raises its scale), and where each
// feature's row is.
struct HistoryPageRows::Kept {
  HistoryWindow window{-1, -1};
  bool denials = false;
  std::vector<FeatureRow> rows;
  std::vector<Series> series;
  std::unordered_map<std::string_view, size_t> index;

  void Build(const DayRecords& days, HistoryWindow for_window, bool with_denials) {
    *this = Kept();
    window = for_window;
    denials = with_denials;
    for (auto it = days.lower_bound(window.first); it != days.end() && it->first < window.last;
         ++it) {
      for (const auto& [code, figures] : it->second) AddPast(it->first, code, figures);
    }
    for (size_t i = 0; i < rows.size(); ++i) DrawSeries(series[i], window, rows[i]);
  }

  void AddPast(int64_t day, std::string_view code, const DayFigures& figures) {
    auto [found, added] = index.try_emplace(code, rows.size());
    if (added) {
      rows.emplace_back();
      rows.back().code = code;
      rows.back().paths.denials = denials;
      series.emplace_back();
    }
    AddFigures(day, figures, window, rows[found->second]);
    series[found->second].emplace_back(day, &figures);
  }

  // The kept rows with today's figures added, charts closed.
  std::vector<FeatureRow> WithToday(const DayRecords& days) const {
    std::vector<FeatureRow> today_rows = rows;
    auto today = days.find(window.last);
    if (today != days.end()) {
      for (const auto& [code, figures] : today->second) AddToday(code, figures, today_rows);
    }
    for (FeatureRow& row : today_rows) row.paths.Close(row.scale);
    return today_rows;
  }

  void AddToday(std::string_view code, const DayFigures& figures,
                std::vector<FeatureRow>& today_rows) const {
    auto found = index.find(code);
    if (found == index.end()) {
      today_rows.emplace_back();
      today_rows.back().code = code;
      today_rows.back().paths.denials = denials;
    }
    FeatureRow& row = found == index.end() ? today_rows.back() : today_rows[found->second];
    const int64_t scale = row.scale;
    AddFigures(window.last, figures, window, row);
    if (row.scale != scale && found != index.end()) DrawSeries(series[found->second], window, row);
    row.paths.Add(window.last - window.first, window.last, figures, row.scale);
  }
};

HistoryPageRows::HistoryPageRows() : kept_(std::make_unique<Kept>()) {}
HistoryPageRows::~HistoryPageRows() = default;
HistoryPageRows::HistoryPageRows(HistoryPageRows&&) noexcept = default;
HistoryPageRows& HistoryPageRows::operator=(HistoryPageRows&&) noexcept = default;

void HistoryPageRows::AppendBody(const DayRecords& days, HistoryWindow window,
                                 std::string& page, bool denials) {
  if (kept_->window.first != window.first || kept_->window.last != window.last ||
      kept_->denials != denials) {
    kept_->Build(days, window, denials);
  }
  std::vector<FeatureRow> rows = kept_->WithToday(days);
  std::sort(rows.begin(), rows.end(), ByFullUseThenProduct);
  page += WindowLine(days, window);
  page += TableOpen(std::string(kFiguresHeader) + (denials ? kDenialsHeader : "") + kChartHeader);
  page += kCrLf;
  for (const FeatureRow& row : rows) AppendFeatureRow(row, window, page);
  page += TableClose();
}

HistoryWindow WindowOf(int64_t today, int16_t days) {
  return HistoryWindow{today - std::max<int16_t>(days, 1) + 1, today};
}

std::string UsageChart(std::string_view feature, const Series& series, HistoryWindow window) {
  FeatureRow row;
  row.code = feature;
  for (const auto& [day, figures] : series) row.scale = std::max(row.scale, Height(*figures));
  DrawSeries(series, window, row);
  row.paths.Close(row.scale);
  std::string svg;
  AppendChart(row, window, svg);
  return svg;
}

void AppendHistoryBody(const DayRecords& days, HistoryWindow window, std::string& page,
                       bool denials) {
  HistoryPageRows().AppendBody(days, window, page, denials);
}

}  // namespace quorin
