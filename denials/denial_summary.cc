#include "denials/denial_summary.h"

#include <algorithm>
#include <map>
#include <set>

namespace quorin {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// A feature's counts while they are gathered, its users kept to be counted.
struct Gathered {
  FeatureDenials counts;
  std::array<std::set<std::string>, 3> users;
};

int64_t SecondsOf(const Denial& d) { return d.day * kSecondsPerDay + d.seconds; }

void Count(const DenialLog& log, const Denial& d, int64_t today, Gathered& into) {
  for (size_t span = 0; span < kDenialSpans.size(); ++span) {
    if (d.day <= today - kDenialSpans[span] || d.day > today) continue;
    ++into.counts.raw[span];
    if (!d.true_denial) continue;
    ++into.counts.true_denials[span];
    into.users[span].insert(log.names[d.user]);
  }
}

DenialRow RowOf(const DenialLog& log, const Denial& d, const std::string& product) {
  return DenialRow{d.seconds, log.names[d.user], log.names[d.host], log.names[d.feature],
                   product, log.names[d.reason]};
}

// The denials of one log, newest first, until they are older than both the
// longest span and the start. A log's dates only go forward, but for a
// TIMESTAMP that set the clock back, and its undated denials stand first.
void Gather(const DenialLog& log, int64_t today, int64_t start, const FeatureTable& table,
            std::map<std::string, Gathered>& features, DenialsSummary& summary) {
  const int64_t oldest = std::min(today - kDenialSpans.back() + 1, start / kSecondsPerDay);
  if (!log.day_shift) summary.undated += log.denials.size();
  for (auto d = log.denials.rbegin(); d != log.denials.rend(); ++d) {
    if (!d->dated || d->day < oldest) break;
    const std::string& code = log.names[d->feature];
    auto [found, added] = features.try_emplace(code);
    Gathered& gathered = found->second;
    if (added) {
      gathered.counts.feature = code;
      gathered.counts.product = table.Describe(code);
    }
    Count(log, *d, today, gathered);
    if (d->true_denial && SecondsOf(*d) >= start) ++gathered.counts.since_start;
    if (d->true_denial && d->day == today) summary.today.push_back(RowOf(log, *d, gathered.counts.product));
  }
}

}  // namespace

DenialsSummary SummariseDenials(const std::vector<const DenialLog*>& logs, int64_t today,
                                int64_t start, const FeatureTable& table) {
  DenialsSummary summary;
  std::map<std::string, Gathered> features;
  for (const DenialLog* log : logs) Gather(*log, today, start, table, features, summary);
  for (auto& [code, gathered] : features) {
    for (size_t span = 0; span < kDenialSpans.size(); ++span) {
      gathered.counts.users[span] = gathered.users[span].size();
    }
    summary.features.push_back(std::move(gathered.counts));
  }
  std::stable_sort(summary.features.begin(), summary.features.end(),
                   [](const FeatureDenials& a, const FeatureDenials& b) {
                     return a.product != b.product ? a.product < b.product : a.feature < b.feature;
                   });
  std::stable_sort(summary.today.begin(), summary.today.end(),
                   [](const DenialRow& a, const DenialRow& b) { return a.seconds > b.seconds; });
  return summary;
}

}  // namespace quorin
