#ifndef QUORIN_HISTORY_HISTORY_STEP_H_
#define QUORIN_HISTORY_HISTORY_STEP_H_

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "config/config.h"
#include "history/history_page.h"
#include "history/usage_history.h"
#include "platform/platform.h"
#include "platform/status.h"
#include "report/usage_tables.h"

namespace quorin {

// The usage history kept from step to step: the days of the months that
// the window touches, each month read from its file before it is first
// written, and updated in memory after that.
struct HistoryState {
  DayRecords days;
  int16_t loaded_for = 0;  // the "History:" days the usage logs were read for; 0: not yet
  int64_t today = 0;       // the day of the last step
  // The months (their first days) whose file was read into `days`, or found
  // missing. Only these are written, so that a file is never replaced by
  // fewer days than it holds. A month whose file is there but cannot be
  // read is tried again at every step; the steps recorded meanwhile are
  // joined with the file's days once it is read.
  std::set<int64_t> read_months;
  // The months whose file is behind `days`, written at every step until a
  // write succeeds. Such a month stays in memory when the window leaves it.
  std::set<int64_t> unsaved_months;
  // The text of the export and of the month file: the lines of days before
  // today, which no longer change, are kept from step to step, so that a
  // step formats only today's lines. Each holds the days it covers and the
  // size of its text without today's lines.
  struct PastLines {
    int64_t first = -1;
    int64_t last = -1;
    std::string text;
    size_t past_size = 0;
    bool denials = false;  // the lines have the denial fields
    // The past lines are in the file as it was last written: a step that
    // leaves them compares only today's lines with what it wrote.
    bool written = false;
  };
  PastLines export_past;
  PastLines month_past;
  // Whether the days of today's month before today hold denial figures,
  // known for the days `first` to `last`, so that a step looks only at
  // today's for the month file's form.
  struct PastDenials {
    int64_t first = -1;
    int64_t last = -1;
    bool holds = false;
  };
  PastDenials month_denials;
  HistoryPageRows page_rows;  // the page's rows of the days before today
  // What the files were last written with, so that a step writes only what
  // changed: a file whose text is the one written last is left as it is.
  struct Written {
    int64_t key = -1;  // today's month file: the month it is of
    size_t hash = 0;   // of the text from `from` on
    size_t size = 0;
    bool known = false;
    size_t from = 0;  // the export and month file: where today's lines began
  };
  Written month_written;
  Written export_written;
  Written page_written;  // the page's body, without its head
  // The page is written at once when days before today changed, and at
  // most once a minute while only today's figures move; the rest waits
  // for WriteWaitingHistory.
  bool page_past_changed = true;
  bool page_waiting = false;
  DayRecord page_today;  // today's figures when the page was last made
  int64_t page_written_at = 0;  // the serial seconds of the step that wrote it
  std::string banner;           // the banner of the last step, for the page's head
};

// The history's part of a report step, when "History:" is above 0. Every
// month that the window of `config.History` days enters is read from its
// month file first; at the first step (and whenever the number of days
// changes) the days of those months that have no record are derived from
// the usage logs in the HTML directory. Then this step's features
// (`tables`) are added to today's figures, and today's month file (with
// every day of the month it holds, also days after today when the clock
// went back), the export Quorin-History.csv and the page Quorin-History.htm
// are each replaced whole, each on its own, and only when their text
// changed. The page (its head aside) is written at once when days before
// today changed (a new day, months read, a new window), but while only
// today's figures move at most once a minute of report time; the record in
// memory is always current, and WriteWaitingHistory writes what waits. The
// page's head is made from the report's `banner` line, as the other pages'
// are; without a banner the page has none. A file that cannot be read or
// written does not keep the others from being written: the record in
// memory keeps the step, the file is written at the next step that can,
// and the result names every file that failed.
Status UpdateHistory(Platform& platform, const Config& config, const UsageTables& tables,
                     std::string_view banner, HistoryState& state);

// The debug logs' denial figures by day and feature: all of them, and
// those that changed since the last step.
struct DenialCounts {
  const DenialDayFigures& all;
  const DenialDayFigures& changed;
};

// The same for a report read at `read_at`: its day is the day it counts
// for. With `denials` (the debug logs read), the denial figures of the
// window's days are joined with the record before the step is added: at
// the first step, or when days came from files, all of them, else those
// that changed; of each day and feature the larger of the record's figure
// and the logs' is kept, so that a restart reading a log again counts
// nothing twice and a log that lost its older lines takes nothing away.
// Only the days whose figures rose are touched.
Status UpdateHistory(Platform& platform, const Config& config, const UsageTables& tables,
                     std::string_view banner, const DateTime& read_at, HistoryState& state,
                     const DenialCounts* denials = nullptr);

// Writes what the steps left waiting (the page while only today's figures
// moved, a file a step could not write), so that the files hold the
// record's last state: when the program stops. Does nothing before the
// first step.
Status WriteWaitingHistory(Platform& platform, const Config& config, HistoryState& state);

}  // namespace quorin

#endif  // QUORIN_HISTORY_HISTORY_STEP_H_
