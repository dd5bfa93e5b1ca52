#include "history/history_step.h"

#include <set>
#include <vector>

#include "history/history_export.h"
#include "history/history_page.h"
#include "history/log_backfill.h"
#include "history/month_file.h"
#include "html/page_frame.h"
#include "text/text.h"

namespace quorin {
namespace {

constexpr char kPageName[] = "Quorin-History.htm";
constexpr char kExportName[] = "Quorin-History.csv";

// The first of each month from the month of `first` to that of `last`.
std::vector<int64_t> MonthsBetween(int64_t first, int64_t last) {
  std::vector<int64_t> months;
  for (int64_t month = FirstOfMonth(first); month <= last; month = FirstOfMonth(month + 31)) {
    months.push_back(month);
  }
  return months;
}

void ReadMonthFiles(Platform& platform, const Config& config, int64_t today,
                    HistoryState& state) {
  for (int64_t month : MonthsBetween(state.first_held, today)) {
    std::optional<std::string> text = platform.ReadFile(config.HtmlPath + MonthFileName(month));
    if (text) ReadMonthFile(*text, state.days);
  }
}

// Derives each held day without a record from its usage log, and returns the
// months that gained a day.
std::set<int64_t> Backfill(Platform& platform, const Config& config, int64_t today,
                           HistoryState& state) {
  std::set<int64_t> months;
  for (const std::string& name : platform.ListFiles(config.HtmlPath, "z_Log_")) {
    std::optional<int64_t> day = UsageLogDay(name);
    if (!day || *day < state.first_held || *day > today || state.days.count(*day)) continue;
    std::optional<std::string> log = platform.ReadFile(config.HtmlPath + name);
    if (!log) continue;
    DayRecord record = DayFromUsageLog(*log);
    if (record.empty()) continue;
    state.days.emplace(*day, std::move(record));
    months.insert(FirstOfMonth(*day));
  }
  return months;
}

Status WriteMonthFiles(Platform& platform, const Config& config, const std::set<int64_t>& months,
                       const HistoryState& state) {
  for (int64_t month : months) {
    Status status = platform.ReplaceFile(config.HtmlPath + MonthFileName(month),
                                         MonthFileText(state.days, month));
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

// Reads the record afresh for a window of `config.History` days up to today.
Status Load(Platform& platform, const Config& config, int64_t today, HistoryState& state) {
  state = HistoryState();
  state.loaded_for = config.History;
  state.first_held = FirstOfMonth(WindowOf(today, config.History).first);
  ReadMonthFiles(platform, config, today, state);
  std::set<int64_t> months = Backfill(platform, config, today, state);
  months.erase(FirstOfMonth(today));  // the step writes it anyway
  return WriteMonthFiles(platform, config, months, state);
}

// A new day: the days before the window's first month are no longer held,
// and the kept lines are made again (a clock set back may have changed a
// day they hold).
void NewDay(int64_t today, int16_t window_days, HistoryState& state) {
  state.first_held = FirstOfMonth(WindowOf(today, window_days).first);
  state.days.erase(state.days.begin(), state.days.lower_bound(state.first_held));
  state.export_past = {};
  state.month_past = {};
}

// The file's text for the days `first` to today: `head`, the lines of the
// days before today as `append` writes them, kept from step to step (made
// again only when the days differ from the last step's), then today's
// lines, which replace the last step's at the end of the same text.
template <typename Append>
const std::string& TextUpToToday(const std::string& head, const DayRecords& days, int64_t first,
                                 int64_t today, HistoryState::PastLines& kept, Append append) {
  if (kept.first != first || kept.last != today - 1) {
    kept = {first, today - 1, head, 0};
    for (auto it = days.lower_bound(first); it != days.end() && it->first < today; ++it) {
      append(it->first, it->second, kept.text);
    }
    kept.past_size = kept.text.size();
  }
  kept.text.resize(kept.past_size);
  auto found = days.find(today);
  if (found != days.end()) append(today, found->second, kept.text);
  return kept.text;
}

Status WriteRecordAndExport(Platform& platform, const Config& config, int64_t today,
                            HistoryState& state) {
  const DayRecords& days = state.days;
  Status status = platform.ReplaceFile(
      config.HtmlPath + MonthFileName(today),
      TextUpToToday(MonthFileHeader(), days, FirstOfMonth(today), today, state.month_past,
                    AppendMonthLines));
  if (!status.ok()) return status;
  return platform.ReplaceFile(
      config.HtmlPath + kExportName,
      TextUpToToday(ExportHeader(), days, WindowOf(today, config.History).first, today,
                    state.export_past, AppendExportLines));
}

Status WritePage(Platform& platform, const Config& config, std::string_view banner, int64_t today,
                 HistoryState& state) {
  std::string page;
  if (!banner.empty()) {
    page += PageHead(banner, kHistoryPage, platform, true).value_or("");
    page += kCrLf;
  }
  state.page_rows.AppendBody(state.days, WindowOf(today, config.History), page);
  page += PageFoot();
  page += kCrLf;
  page += kCrLf;
  return platform.ReplaceFile(config.HtmlPath + kPageName, page);
}

}  // namespace

Status UpdateHistory(Platform& platform, const Config& config, const UsageTables& tables,
                     std::string_view banner, HistoryState& state) {
  const DateTime now = platform.Now();
  const int64_t today = DayOf(now);
  Status status;
  if (state.loaded_for != config.History || today < state.first_held) {
    status = Load(platform, config, today, state);
  } else if (today != state.today) {
    NewDay(today, config.History, state);
  }
  state.today = today;
  RecordStep(SumStep(tables), now, state.days);
  if (status.ok()) status = WriteRecordAndExport(platform, config, today, state);
  if (status.ok()) status = WritePage(platform, config, banner, today, state);
  return status;
}

}  // namespace quorin
