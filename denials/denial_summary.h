#ifndef QUORIN_DENIALS_DENIAL_SUMMARY_H_
#define QUORIN_DENIALS_DENIAL_SUMMARY_H_

#include <array>
#include <cstdint>
#include <functional>
#include <map>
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
  // True denials at or after the program's start that the logs hold now:
  // they list the feature. The metrics' counter is DenialTotals'.
  size_t since_start = 0;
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

// The counts of one feature's settled denials over all logs, kept from one
// summary to the next.
struct KeptFeature {
  std::string product;
  std::array<size_t, 3> true_denials{};
  std::array<size_t, 3> raw{};
  size_t since_start = 0;
  std::array<size_t, 3> users{};  // distinct users whose last true denial is in the span
  // By user name: the last day of a true denial in the last 30 days.
  std::map<std::string, int32_t, std::less<>> last_denied;
};

// Sums up the denials of debug logs, step after step. The settled denials
// (DenialLog::Settled) are counted once, by feature and user name across
// the logs, and kept; each summary counts only the denials not yet settled
// on top of them, and lists today's. The kept counts are made afresh when
// the day or the start changes, when the number of logs changes, when a
// log's epoch moves on, or when a log's kept denials changed
// (DenialLog::changed_from). A caller whose logs are other ones than at
// the last summary (another list of paths) makes a new one.
class DenialSummariser {
 public:
  // The summary of `logs` for the day `today` (days since 1970-01-01);
  // `start` is the program's start in seconds since 1970. A feature is
  // listed when it has a denial, raw or true, in the last 30 days or a true
  // one since the start. Products come from `table`, the same each time.
  // Resets each log's `changed_from`. The summary stays until the next
  // call.
  const DenialsSummary& Summarise(const std::vector<DenialLog*>& logs, int64_t today,
                                  int64_t start, const FeatureTable& table);

 private:
  // How far a log's denials are counted into the kept ones.
  struct Mark {
    uint64_t epoch = 0;
    size_t end = 0;
  };

  bool Kept(const std::vector<DenialLog*>& logs, const std::vector<size_t>& ends, int64_t today,
            int64_t start) const;

  int64_t today_ = -1;
  int64_t start_ = -1;
  std::vector<Mark> marks_;  // one per log, in the order given
  std::map<std::string, KeptFeature, std::less<>> kept_;
  DenialsSummary summary_;  // the last one, its room used again
};

// The summary of `logs` made from scratch, as DenialSummariser::Summarise.
DenialsSummary SummariseDenials(const std::vector<DenialLog*>& logs, int64_t today,
                                int64_t start, const FeatureTable& table);

}  // namespace quorin

#endif  // QUORIN_DENIALS_DENIAL_SUMMARY_H_
