#ifndef QUORIN_HISTORY_HISTORY_STEP_H_
#define QUORIN_HISTORY_HISTORY_STEP_H_

#include <cstdint>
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
// the window touches, read from the month files at the first step and
// updated in memory after that.
struct HistoryState {
  DayRecords days;
  int16_t loaded_for = 0;  // the "History:" days the record was read for; 0: not read
  int64_t first_held = 0;  // the first day held: the first of the window's first month
  int64_t today = 0;       // the day of the last step
  // The text of the export and of the month file: the lines of days before
  // today, which no longer change, are kept from step to step, so that a
  // step formats only today's lines. Each holds the days it covers and the
  // size of its text without today's lines.
  struct PastLines {
    int64_t first = -1;
    int64_t last = -1;
    std::string text;
    size_t past_size = 0;
  };
  PastLines export_past;
  PastLines month_past;
  HistoryPageRows page_rows;  // the page's rows of the days before today
};

// The history's part of a report step, when "History:" is above 0: at the
// first step (and whenever the number of days changes) reads the month
// files of the window and derives the days that have none from the usage
// logs in the HTML directory; then adds this step's features (`tables`) to
// today's figures and writes today's month file, the export
// Quorin-History.csv and the page Quorin-History.htm, each replaced whole.
// The page's head is made from the report's `banner` line, as the other
// pages' are; without a banner the page has none. Fails when a file cannot
// be written; the record in memory keeps the step.
Status UpdateHistory(Platform& platform, const Config& config, const UsageTables& tables,
                     std::string_view banner, HistoryState& state);

}  // namespace quorin

#endif  // QUORIN_HISTORY_HISTORY_STEP_H_
