#include "denials/denial_summary.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

namespace quorin {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

using Tally = DenialTally;
using LogTallies = DenialTallies;

int64_t SecondsOf(const Denial& d) { return d.day * kSecondsPerDay + d.seconds; }

bool InSpan(int64_t day, int64_t today, size_t span) {
  return day > today - kDenialSpans[span] && day <= today;
}

void Count(const Denial& d, int64_t today, int64_t start, LogTallies& tallies) {
  Tally& tally = tallies.features[d.feature];
  for (size_t span = 0; span < kDenialSpans.size(); ++span) {
    if (!InSpan(d.day, today, span)) continue;
    ++tally.raw[span];
    tally.true_denials[span] += d.true_denial;
  }
  if (!d.true_denial) return;
  if (SecondsOf(d) >= start) ++tally.since_start;
  if (!InSpan(d.day, today, kDenialSpans.size() - 1)) return;
  int32_t& last = tallies.last_denied[(static_cast<uint64_t>(d.feature) << 32) | d.user];
  last = std::max(last, d.day);
}

// Counts the denials [from, end) of `log` into `tallies`, newest first,
// until they are older than both the longest span and the start. A log's
// dates only go forward, but for a TIMESTAMP that set the clock back, and
// its undated denials stand first. Today's true denials become rows of
// `today_rows` when it is given.
void TallyRange(const DenialLog& log, size_t from, size_t end, int64_t today, int64_t start,
                LogTallies& tallies, std::vector<DenialRow>* today_rows) {
  const int64_t oldest = std::min(today - kDenialSpans.back() + 1, start / kSecondsPerDay);
  for (size_t i = end; i-- > from;) {
    const Denial& d = log.denials[i];
    if (!d.dated || d.day < oldest) break;
    Count(d, today, start, tallies);
    if (today_rows != nullptr && d.true_denial && d.day == today) {
      today_rows->push_back(DenialRow{d.seconds, log.names[d.user], log.names[d.host],
                                      log.names[d.feature], std::string(), log.names[d.reason]});
    }
  }
}

// The first denial of today or later, counting back from the newest.
size_t FirstOfToday(const DenialLog& log, int64_t today) {
  size_t i = log.denials.size();
  while (i > 0 && log.denials[i - 1].dated && log.denials[i - 1].day >= today) --i;
  return i;
}

// The past counts of the log: kept from the last summary while today, the
// start and the settled denials before today stay as they were; they are
// counted again otherwise. Only the rest is counted every step.
const PastDenials& PastOf(DenialLog& log, int64_t today, int64_t start) {
  PastDenials& past = log.past;
  size_t& changed_from = log.changed_from;
  const size_t end = std::min(FirstOfToday(log, today), log.Settled());
  const bool kept = past.today == today && past.start == start && past.end <= end &&
                    changed_from >= past.end && log.day_shift;
  if (!kept) past = PastDenials{today, start, 0, 0, {}};
  TallyRange(log, past.end, end, today, start, past.tallies, nullptr);
  past.end = end;
  changed_from = SIZE_MAX;
  return past;
}

// The counts of the denials after the kept past ones.
LogTallies TallyRecent(const DenialLog& log, int64_t today, int64_t start,
                       DenialsSummary& summary) {
  LogTallies tallies;
  TallyRange(log, log.past.end, log.denials.size(), today, start, tallies, &summary.today);
  return tallies;
}

// A feature's counts gathered over the logs, its users by name.
struct Gathered {
  FeatureDenials counts;
  std::array<std::set<std::string_view>, 3> users;
};

void AddCounts(const DenialLog& log, const LogTallies& tallies,
               std::map<std::string_view, Gathered>& features) {
  for (const auto& [feature, tally] : tallies.features) {
    FeatureDenials& counts = features[log.names[feature]].counts;
    for (size_t span = 0; span < kDenialSpans.size(); ++span) {
      counts.true_denials[span] += tally.true_denials[span];
      counts.raw[span] += tally.raw[span];
    }
    counts.since_start += tally.since_start;
  }
}

// Counts a user turned away from a feature last on `day`: by name across
// several logs, where one user may be in more than one; with one log
// (`alone`) the log's numbers tell users apart and a count will do.
void AddUser(const DenialLog& log, uint64_t key, int32_t day, int64_t today, bool alone,
             std::map<std::string_view, Gathered>& features) {
  Gathered& gathered = features[log.names[static_cast<uint32_t>(key >> 32)]];
  for (size_t span = 0; span < kDenialSpans.size(); ++span) {
    if (!InSpan(day, today, span)) continue;
    if (alone) {
      ++gathered.counts.users[span];
    } else {
      gathered.users[span].insert(log.names[static_cast<uint32_t>(key)]);
    }
  }
}

// Adds the kept past counts and the recent ones of one log; a user in both
// counts once, by the later day.
void Merge(const DenialLog& log, const LogTallies& recent, int64_t today, bool alone,
           std::map<std::string_view, Gathered>& features) {
  AddCounts(log, log.past.tallies, features);
  AddCounts(log, recent, features);
  for (const auto& [key, day] : log.past.tallies.last_denied) {
    if (recent.last_denied.count(key) == 0) AddUser(log, key, day, today, alone, features);
  }
  for (const auto& [key, day] : recent.last_denied) {
    auto past = log.past.tallies.last_denied.find(key);
    const int32_t last = past == log.past.tallies.last_denied.end() ? day : std::max(day, past->second);
    AddUser(log, key, last, today, alone, features);
  }
}

}  // namespace

DenialsSummary SummariseDenials(const std::vector<DenialLog*>& logs, int64_t today,
                                int64_t start, const FeatureTable& table) {
  DenialsSummary summary;
  std::map<std::string_view, Gathered> features;
  const bool alone = logs.size() == 1;
  for (DenialLog* log : logs) {
    if (!log->day_shift) summary.undated += log->denials.size();
    PastOf(*log, today, start);
    Merge(*log, TallyRecent(*log, today, start, summary), today, alone, features);
  }
  for (auto& [code, gathered] : features) {
    gathered.counts.feature = std::string(code);
    gathered.counts.product = table.Describe(code);
    for (size_t span = 0; span < kDenialSpans.size() && !alone; ++span) {
      gathered.counts.users[span] = gathered.users[span].size();
    }
    summary.features.push_back(std::move(gathered.counts));
  }
  for (DenialRow& row : summary.today) row.product = table.Describe(row.feature);
  std::stable_sort(summary.features.begin(), summary.features.end(),
                   [](const FeatureDenials& a, const FeatureDenials& b) {
                     return a.product != b.product ? a.product < b.product : a.feature < b.feature;
                   });
  std::stable_sort(summary.today.begin(), summary.today.end(),
                   [](const DenialRow& a, const DenialRow& b) { return a.seconds > b.seconds; });
  return summary;
}

}  // namespace quorin
