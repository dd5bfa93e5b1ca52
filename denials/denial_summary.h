#ifndef QUORIN_DENIALS_DENIAL_SUMMARY_H_
#define QUORIN_DENIALS_DENIAL_SUMMARY_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "denials/denial_log.h"
#include "report/feature_table.h"

namespace quorin {

// The spans the DENIALS page counts over: today, the last 7 days and the
// last 30 days, today included.
inline constexpr std::array<int32_t, 3> kDenialSpans = {1, 7, 30};

// One feature's denials over each span of kDenialSpans.
struct FeatureDenials {
  std::string feature;
  std::string product;
  std::array<size_t, 3> true_denials{};
  std::array<size_t, 3> users{};  // distinct users with a true denial
  std::array<size_t, 3> raw{};
  size_t since_start = 0;  // true denials at or after the program's start
};

// One of today's true denials.
struct DenialRow {
  int32_t seconds = 0;  // time of day
  std::string user, host, feature, product, reason;
};

// What the DENIALS page and the metrics show of the debug logs.
struct DenialsSummary {
  std::vector<DenialRow> today;          // today's true denials, newest first
  std::vector<FeatureDenials> features;  // by product, then feature code
  size_t undated = 0;                    // denials no TIMESTAMP dates yet
};

// Sums up the denials of `logs` for the day `today` (days since
// 1970-01-01); `start` is the program's start in seconds since 1970. A
// feature is listed when it has a denial, raw or true, in the last 30 days
// or a true one since the start. Products come from `table`. The counts of
// the days before today are kept in each log for the next summary.
DenialsSummary SummariseDenials(const std::vector<DenialLog*>& logs, int64_t today,
                                int64_t start, const FeatureTable& table);

}  // namespace quorin

#endif  // QUORIN_DENIALS_DENIAL_SUMMARY_H_
