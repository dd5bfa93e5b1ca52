#ifndef QUORIN_HISTORY_HISTORY_PAGE_H_
#define QUORIN_HISTORY_HISTORY_PAGE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "history/usage_history.h"

namespace quorin {

// The days the HISTORY page and the export cover: `first` to `last`
// (today), both included.
struct HistoryWindow {
  int64_t first = 0;
  int64_t last = 0;
};

// The window of the last `days` days up to `today` (at least one day).
HistoryWindow WindowOf(int64_t today, int16_t days);

// Appends the HISTORY page's body, which follows its head: a line stating
// the window and the first and last day recorded in it, then the table, one
// row per feature recorded in the window sorted by product (then feature
// code): Feature, Product, Issued (the newest known: of a day's last step
// that knew it, else of its peak), the peak in use today,
// over 7 days, over 30 days and over the window, the days at full use,
// the unused seats (Issued minus the window's peak, never below 0) and a
// chart of the daily peak against Issued. With `denials` (the debug logs
// read) two more columns stand before the chart: the true denials over the
// window and the most users turned away on one day; and the chart marks
// each day with a true denial below its full use mark. A figure that cannot
// be known is an empty cell.
void AppendHistoryBody(const DayRecords& days, HistoryWindow window, std::string& page,
                       bool denials = false);

// The same body, step after step: the rows and charts of the days before
// today are kept while the window stays, so that a step adds only today's
// figures. The days before today must not change while the window stays;
// a new window (a new day, another length) builds the rows afresh.
class HistoryPageRows {
 public:
  HistoryPageRows();
  ~HistoryPageRows();
  HistoryPageRows(HistoryPageRows&&) noexcept;
  HistoryPageRows& operator=(HistoryPageRows&&) noexcept;

  void AppendBody(const DayRecords& days, HistoryWindow window, std::string& page,
                  bool denials = false);

 private:
  struct Kept;
  std::unique_ptr<Kept> kept_;
};

// The chart of one feature's window as inline SVG, no script: the daily
// peaks as a filled area, Issued as a line over it, one step per day, days
// without a record left blank. `series` holds (day, figures) pairs of the
// window, oldest first.
std::string UsageChart(std::string_view feature,
                       const std::vector<std::pair<int64_t, const DayFigures*>>& series,
                       HistoryWindow window);

}  // namespace quorin

#endif  // QUORIN_HISTORY_HISTORY_PAGE_H_
