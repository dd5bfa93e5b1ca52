/*
 * Renders the DENIALS page body from a DenialsSummary, in a fixed order. It writes a sentence with
 * today's true and raw totals, a table of today's true denials, and a table of per-feature counts
 * over the three spans. A closing line with the undated count follows only when that count is
 * above zero. Tables open and close through TableOpen and TableClose, and each row goes through
 * AppendRow.
 */
#include "denials/denials_page.h"

#include "html/page_tables.h"
#include "text/text.h"

namespace quorin {
namespace {

constexpr char kTodayHeader[] =
    "    <th>Time</th>"
    "    <th>User</th>"
    "    <th>Workstation</th>"
    "    <th>Feature</th>"
    "    <th>Product</th>"
    "    <th>Reason</th>";

// The column order must match the cells built in AppendFeatureTable: for each span, true denials,
// then users, then raw.
constexpr char kFeatureHeader[] =
    "    <th>Feature</th>"
    "    <th>Product</th>"
    "    <th>Denied<br>today</th>"
    "    <th>Users<br>today</th>"
    "    <th>Raw<br>today</th>"
    "    <th>Denied<br>7 days</th>"
    "    <th>Users<br>7 days</th>"
    "    <th>Raw<br>7 days</th>"
    "    <th>Denied<br>30 days</th>"
    "    <th>Users<br>30 days</th>"
    "    <th>Raw<br>30 days</th>";

// Writes a time of day into the fields of `day`. The parameter is a copy, so the caller's date is
// left alone. For example, 3725 seconds gives hour 1, minute 62 % 60 = 2 and second 5.
std::string TimeOf(int32_t seconds, DateTime day, const DateFormatter& formats) {
  day.hour = seconds / 3600;
  day.minute = seconds / 60 % 60;
  day.second = seconds % 60;
  return formats.LongTime(day);
}

void AppendSummaryLine(const DenialsSummary& summary, std::string& page) {
  // Sums index 0 of each feature's arrays, which is the one-day span of kDenialSpans.
  size_t true_today = 0, raw_today = 0;
  for (const FeatureDenials& f : summary.features) {
    true_today += f.true_denials[0];
    raw_today += f.raw[0];
  }
  page += "<p>Turned away today: " + std::to_string(true_today) + " (raw denials: " +
          std::to_string(raw_today) +
          "). A denial followed within 2 seconds, or preceded within 5 seconds, by a seat "
          "for the same user and workstation is counted raw only.</p>" +
          kCrLf;
}

void AppendTodayTable(const DenialsSummary& summary, const DateTime& today,
                      const DateFormatter& formats, std::string& page) {
  page += TableOpen(kTodayHeader);
  for (const DenialRow& row : summary.today) {
    AppendRow({{TimeOf(row.seconds, today, formats)}, {row.user}, {row.host}, {row.feature},
               {row.product}, {row.reason}},
              page);
  }
  page += TableClose();
}

void AppendFeatureTable(const DenialsSummary& summary, std::string& page) {
  page += TableOpen(kFeatureHeader);
  for (const FeatureDenials& f : summary.features) {
    // Flattens the three spans into nine cells, span-major. For example, n[3] holds the true
    // denials over 7 days and n[8] the raw denials over 30 days.
    std::array<std::string, 9> n;
    for (size_t span = 0; span < 3; ++span) {
      n[span * 3] = std::to_string(f.true_denials[span]);
      n[span * 3 + 1] = std::to_string(f.users[span]);
      n[span * 3 + 2] = std::to_string(f.raw[span]);
    }
    AppendRow({{f.feature}, {f.product}, {n[0]}, {n[1]}, {n[2]}, {n[3]}, {n[4]}, {n[5]}, {n[6]},
               {n[7]}, {n[8]}},
              page);
  }
  page += TableClose();
}

}  // namespace

void AppendDenialsBody(const DenialsSummary& summary, const DateTime& today,
                       const DateFormatter& formats, std::string& page) {
  AppendSummaryLine(summary, page);
  AppendTodayTable(summary, today, formats, page);
  AppendFeatureTable(summary, page);
  // When no denial is undated, the page ends after the feature table.
  if (summary.undated == 0) return;
  page += "<p>Undated denials (logged before the first TIMESTAMP line of their log): " +
          std::to_string(summary.undated) + ".</p>" + kCrLf;
}

}  // namespace quorin
