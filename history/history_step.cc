#include "history/history_step.h"

#include <vector>

#include "history/history_export.h"
#include "history/history_page.h"
#include "history/log_backfill.h"
#include "history/month_file.h"
#include "html/page_frame.h"
#include "report/feature_table.h"
#include "text/text.h"

namespace quorin {
namespace {

constexpr char kPageName[] = "Quorin-History.htm";
constexpr char kExportName[] = "Quorin-History.csv";

// The first day of the month after the one that begins on `month`.
int64_t NextMonth(int64_t month) { return FirstOfMonth(month + 31); }

// The months, by their first days, from that of the window's first day to
// today's.
struct MonthRange {
  int64_t first = 0;
  int64_t last = 0;
  bool Holds(int64_t month) const { return month >= first && month <= last; }
};

// Forgets the texts and rows kept from the last step: days before today
// changed.
void ForgetKept(HistoryState& state) {
  state.export_past = {};
  state.month_past = {};
  state.month_denials = {};
  state.page_rows = HistoryPageRows();
  state.page_past_changed = true;
}

// The seconds a page waits while only today's figures move.
constexpr int64_t kPageWaitSeconds = 60;

// True when `text` is what `written` says was written last (of `key`).
bool Unchanged(const HistoryState::Written& written, int64_t key, std::string_view text) {
  return written.known && written.key == key && written.size == text.size() &&
         written.hash == TextHash()(text);
}

// Notes that `text` (of `key`) was written, or, when the write failed,
// that what the file holds is not known.
void NoteWritten(const Status& status, int64_t key, std::string_view text,
                 HistoryState::Written& written) {
  written = HistoryState::Written();
  if (!status.ok()) return;
  written = {key, TextHash()(text), text.size(), true};
}

// Replaces the file `path` with the kept lines and today's unless they are
// what was written there last. While the past lines stay as they were
// written, only today's are compared: the past ones of a year's window are
// megabytes.
Status ReplaceIfChanged(Platform& platform, const std::string& path, int64_t key,
                        HistoryState::PastLines& kept, HistoryState::Written& written) {
  const std::string_view text = kept.text;
  const size_t from = kept.written ? kept.past_size : 0;
  if (written.known && written.key == key && written.from == from &&
      written.size == text.size() && written.hash == TextHash()(text.substr(from))) {
    return Status::Ok();
  }
  Status status = platform.ReplaceFile(path, kept.text);
  written = HistoryState::Written();
  if (!status.ok()) return status;
  written = {key, TextHash()(text.substr(kept.past_size)), text.size(), true, kept.past_size};
  kept.written = true;
  return status;
}

// The months to read: those of the range, and those whose days were
// recorded while their file could not be read; neither read before.
std::vector<int64_t> MonthsToRead(MonthRange range, const HistoryState& state) {
  std::vector<int64_t> months;
  for (int64_t month = range.first; month <= range.last; month = NextMonth(month)) {
    if (!state.read_months.count(month)) months.push_back(month);
  }
  for (auto it = state.days.begin(); it != state.days.end();
       it = state.days.lower_bound(NextMonth(FirstOfMonth(it->first)))) {
    const int64_t month = FirstOfMonth(it->first);
    if (!range.Holds(month) && !state.read_months.count(month)) months.push_back(month);
  }
  return months;
}

// Reads one month's file into the record; true when there was one to read. A
// month without a file counts as read; one whose file is there but cannot
// be read (held open without sharing, a directory in its place) does not,
// and is named in `failed`.
bool ReadMonth(Platform& platform, const std::string& path, int64_t month, HistoryState& state,
               std::vector<std::string>& failed) {
  std::optional<std::string> text = platform.ReadFile(path);
  if (!text) {
    if (platform.FileExists(path) || platform.DirectoryExists(path)) {
      failed.push_back("cannot read " + path);
    } else {
      state.read_months.insert(month);
    }
    return false;
  }
  DayRecords stored;
  ReadMonthFile(*text, stored);
  const auto recorded = state.days.lower_bound(month);
  if (recorded != state.days.end() && recorded->first < NextMonth(month)) {
    state.unsaved_months.insert(month);  // steps the file does not hold yet
  }
  MergeStored(stored, state.days);
  state.read_months.insert(month);
  return true;
}

// Reads the months to read. The texts and rows kept from the last step are
// made again when a file added days.
bool ReadMonths(Platform& platform, const Config& config, MonthRange range, HistoryState& state,
                std::vector<std::string>& failed) {
  bool read_any = false;
  for (int64_t month : MonthsToRead(range, state)) {
    read_any |= ReadMonth(platform, config.HtmlPath + MonthFileName(month), month, state, failed);
  }
  if (read_any) ForgetKept(state);
  return read_any;
}

// True when the day has figures of a report step or a usage log, not only
// denials from the debug logs.
bool HoldsUsage(const DayRecords& days, int64_t day) {
  auto found = days.find(day);
  if (found == days.end()) return false;
  for (const auto& entry : found->second) {
    if (!OnlyDenials(entry.second)) return true;
  }
  return false;
}

// Derives each day of the read months up to today without a record from
// its usage log; its month is then to be written. A day known only from
// the debug logs keeps its denials beside the log's figures.
void Backfill(Platform& platform, const Config& config, MonthRange range, int64_t today,
              HistoryState& state) {
  for (const std::string& name : platform.ListFiles(config.HtmlPath, "z_Log_")) {
    std::optional<int64_t> day = UsageLogDay(name);
    if (!day || *day < range.first || *day > today || HoldsUsage(state.days, *day) ||
        !state.read_months.count(FirstOfMonth(*day))) {
      continue;
    }
    std::optional<std::string> log = platform.ReadFile(config.HtmlPath + name);
    if (!log) continue;
    DayRecord record = DayFromUsageLog(*log);
    if (record.empty()) continue;
    DayRecord& kept = state.days[*day];
    for (auto& [code, figures] : record) {
      auto denied = kept.find(code);
      if (denied != kept.end()) {
        figures.Denials = denied->second.Denials;
        figures.UsersDenied = denied->second.UsersDenied;
      }
      kept[code] = std::move(figures);
    }
    state.unsaved_months.insert(FirstOfMonth(*day));
  }
}

// The months the window has left (a new day, a clock set back or forward)
// are no longer held, once their files hold every day of them.
void DropMonthsLeft(MonthRange range, HistoryState& state) {
  for (auto it = state.read_months.begin(); it != state.read_months.end();) {
    const int64_t month = *it;
    if (range.Holds(month) || state.unsaved_months.count(month)) {
      ++it;
      continue;
    }
    state.days.erase(state.days.lower_bound(month), state.days.lower_bound(NextMonth(month)));
    it = state.read_months.erase(it);
  }
}

// Makes in `kept.text` the file's text for the days `first` to `end` (not
// included): `head`, the lines of the days before today as `append` writes
// them, kept from step to step (made again only when the days differ from
// the last step's), then today's lines, which replace the last step's at
// the end of the same text, then those of days after today (held when the
// clock was set back), if any. `denials` tells whether the lines have the
// denial fields.
template <typename Append>
void TextAroundToday(const std::string& head, const DayRecords& days, int64_t first,
                     int64_t today, int64_t end, bool denials, HistoryState::PastLines& kept,
                     Append append) {
  if (kept.first != first || kept.last != today - 1 || kept.denials != denials) {
    kept = {first, today - 1, head, 0, denials};
    for (auto it = days.lower_bound(first); it != days.end() && it->first < today; ++it) {
      append(it->first, it->second, kept.text, denials);
    }
    kept.past_size = kept.text.size();
  }
  kept.text.resize(kept.past_size);
  for (auto it = days.lower_bound(today); it != days.end() && it->first < end; ++it) {
    append(it->first, it->second, kept.text, denials);
  }
}

// Notes a failed write in `failed`.
void Note(const Status& status, std::vector<std::string>& failed) {
  if (!status.ok()) failed.push_back(status.message());
}

// True when a day of today's month holds denial figures: those before
// today looked at once, while they stay as they are.
bool MonthHoldsDenials(int64_t month, int64_t today, HistoryState& state) {
  HistoryState::PastDenials& past = state.month_denials;
  if (past.first != month || past.last != today - 1) {
    past = {month, today - 1, HoldsDenials(state.days, month, today)};
  }
  return past.holds || HoldsDenials(state.days, today, NextMonth(month));
}

// Writes each month file that is behind the record and was read; today's
// month from the kept lines, every day of it.
void WriteMonthFiles(Platform& platform, const Config& config, int64_t today, HistoryState& state,
                     std::vector<std::string>& failed) {
  const int64_t this_month = FirstOfMonth(today);
  const std::vector<int64_t> months(state.unsaved_months.begin(), state.unsaved_months.end());
  for (int64_t month : months) {
    if (!state.read_months.count(month)) continue;
    const std::string path = config.HtmlPath + MonthFileName(month);
    Status status = Status::Ok();
    if (month == this_month) {
      const bool denials = MonthHoldsDenials(month, today, state);
      TextAroundToday(MonthFileHeader(denials), state.days, month, today, NextMonth(month),
                      denials, state.month_past,
                      [](int64_t day, const DayRecord& record, std::string& out, bool wide) {
                        AppendMonthLines(day, record, out, wide);
                      });
      status = ReplaceIfChanged(platform, path, month, state.month_past, state.month_written);
    } else {
      status = platform.ReplaceFile(path, MonthFileText(state.days, month));
    }
    Note(status, failed);
    if (status.ok()) state.unsaved_months.erase(month);
  }
}

Status WriteExport(Platform& platform, const Config& config, int64_t today, HistoryState& state) {
  const int64_t first = WindowOf(today, config.History).first;
  const bool denials = !config.DebugLog.empty();
  TextAroundToday(ExportHeader(denials), state.days, first, today, today + 1, denials,
                  state.export_past,
                  [](int64_t day, const DayRecord& record, std::string& out, bool wide) {
                    AppendExportLines(day, record, out, wide);
                  });
  return ReplaceIfChanged(platform, config.HtmlPath + kExportName, first, state.export_past,
                          state.export_written);
}

// Writes the page when its body changed. Its head, made from the banner of
// the last step, tells when it was written.
Status WritePage(Platform& platform, const Config& config, int64_t today, int64_t now,
                 HistoryState& state) {
  // With the days before today as they were, the page changes only with
  // today's figures: unchanged, it need not even be made.
  static const DayRecord kNoDay;
  const auto found = state.days.find(today);
  const DayRecord& today_record = found == state.days.end() ? kNoDay : found->second;
  if (!state.page_past_changed && state.page_written.known &&
      SameDay(today_record, state.page_today)) {
    state.page_waiting = false;
    return Status::Ok();
  }
  state.page_today = today_record;
  std::string body;
  state.page_rows.AppendBody(state.days, WindowOf(today, config.History), body,
                             !config.DebugLog.empty());
  state.page_waiting = false;
  state.page_past_changed = false;
  if (Unchanged(state.page_written, today, body)) return Status::Ok();
  std::string page;
  if (!state.banner.empty()) {
    page += PageHead(state.banner, kHistoryPage, platform, true, !config.DebugLog.empty())
                .value_or("");
    page += kCrLf;
  }
  page += body;
  page += PageFoot();
  page += kCrLf;
  page += kCrLf;
  Status status = platform.ReplaceFile(config.HtmlPath + kPageName, page);
  NoteWritten(status, today, body, state.page_written);
  if (status.ok()) {
    state.page_written_at = now;
  } else {
    state.page_waiting = true;
  }
  return status;
}

// Writes the page now, or leaves it waiting while only today's figures
// moved within the minute since it was last written. A clock set back
// writes it.
Status WriteOrHoldPage(Platform& platform, const Config& config, int64_t today, int64_t now,
                       HistoryState& state) {
  const int64_t since = now - state.page_written_at;
  if (!state.page_past_changed && since >= 0 && since < kPageWaitSeconds) {
    state.page_waiting = true;
    return Status::Ok();
  }
  return WritePage(platform, config, today, now, state);
}

// Brings the record to the window of today: reads the months it enters,
// at the first step (or with another number of days) fills days from the
// usage logs, and lets go of the months it left. True when days came from
// files or logs: then every denial figure the debug logs know is joined
// with them, not only those that changed.
bool FollowWindow(Platform& platform, const Config& config, int64_t today, HistoryState& state,
                  std::vector<std::string>& failed) {
  const MonthRange range{FirstOfMonth(WindowOf(today, config.History).first),
                         FirstOfMonth(today)};
  bool loaded = ReadMonths(platform, config, range, state, failed);
  if (state.loaded_for != config.History) {
    Backfill(platform, config, range, today, state);
    ForgetKept(state);
    state.loaded_for = config.History;
    loaded = true;
  }
  DropMonthsLeft(range, state);
  if (today != state.today) {
    // A clock set back may have changed a day the kept lines hold.
    state.export_past = {};
    state.month_past = {};
    state.month_denials = {};
    state.page_past_changed = true;
  }
  state.today = today;
  return loaded;
}

// Joins the debug logs' denial figures of the window's days with the
// record, each the larger of the two. Only days whose figures changed are
// touched: one before today makes the kept texts and rows again, and its
// month is written.
void JoinDenials(const DenialDayFigures& figures, HistoryWindow window, HistoryState& state) {
  for (auto it = figures.lower_bound(window.first); it != figures.end() && it->first <= window.last;
       ++it) {
    bool changed = false;
    for (const auto& [feature, counted] : it->second) {
      // A feature new to the day is named as the report names it.
      const auto day = state.days.find(it->first);
      const bool known = day != state.days.end() && day->second.count(feature) > 0;
      const std::string product = known ? std::string() : BuiltInFeatureTable().Describe(feature);
      changed |= RaiseDenials(it->first, feature, product, counted, state.days);
    }
    if (!changed) continue;
    state.unsaved_months.insert(FirstOfMonth(it->first));
    if (it->first < window.last) ForgetKept(state);
  }
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

}  // namespace

Status UpdateHistory(Platform& platform, const Config& config, const UsageTables& tables,
                     std::string_view banner, HistoryState& state) {
  return UpdateHistory(platform, config, tables, banner, platform.Now(), state);
}

Status UpdateHistory(Platform& platform, const Config& config, const UsageTables& tables,
                     std::string_view banner, const DateTime& now, HistoryState& state,
                     const DenialCounts* denials) {
  const int64_t today = DayOf(now);
  std::vector<std::string> failed;
  const bool loaded = FollowWindow(platform, config, today, state, failed);
  if (denials != nullptr) {
    JoinDenials(loaded ? denials->all : denials->changed, WindowOf(today, config.History), state);
  }
  RecordStep(SumStep(tables), now, state.days);
  state.banner = banner;
  state.unsaved_months.insert(FirstOfMonth(today));
  WriteMonthFiles(platform, config, today, state, failed);
  Note(WriteExport(platform, config, today, state), failed);
  Note(WriteOrHoldPage(platform, config, today, ToSerialSeconds(now), state), failed);
  if (failed.empty()) return Status::Ok();
  return Status::Error(Joined(failed));
}

Status WriteWaitingHistory(Platform& platform, const Config& config, HistoryState& state) {
  if (state.today == 0 || state.loaded_for == 0) return Status::Ok();
  std::vector<std::string> failed;
  WriteMonthFiles(platform, config, state.today, state, failed);
  Note(WriteExport(platform, config, state.today, state), failed);
  if (state.page_waiting || state.page_past_changed) {
    Note(WritePage(platform, config, state.today, state.page_written_at, state), failed);
  }
  if (failed.empty()) return Status::Ok();
  return Status::Error(Joined(failed));
}

}  // namespace quorin
