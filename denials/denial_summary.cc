#include "denials/denial_summary.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace quorin {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr size_t kSpans = kDenialSpans.size();

int64_t SecondsOf(const Denial& d) { return d.day * kSecondsPerDay + d.seconds; }

bool InSpan(int64_t day, int64_t today, size_t span) {
  return day > today - kDenialSpans[span] && day <= today;
}

// The oldest day a summary counts: the first of the longest span, or the
// day of the start when that is earlier, for the true denials since then.
int64_t OldestDay(int64_t today, int64_t start) {
  return std::min(today - kDenialSpans.back() + 1, start / kSecondsPerDay);
}

// The first denial of today or later, counting back from the newest.
size_t FirstOfToday(const DenialLog& log, int64_t today) {
  size_t i = log.denials.size();
  while (i > 0 && log.denials[i - 1].dated && log.denials[i - 1].day >= today) --i;
  return i;
}

// Adds a denial to the raw and true counts of `counts` (a KeptFeature or a
// RecentFeature). True only when its user's day is to be noted: a true
// denial in the last 30 days.
template <typename Counts>
bool CountDenial(const Denial& d, int64_t today, int64_t start, Counts& counts) {
  for (size_t span = 0; span < kSpans; ++span) {
    if (!InSpan(d.day, today, span)) continue;
    ++counts.raw[span];
    counts.true_denials[span] += d.true_denial;
  }
  if (!d.true_denial) return false;
  if (SecondsOf(d) >= start) ++counts.since_start;
  return InSpan(d.day, today, kSpans - 1);
}

// Moves a user's last day in the kept counts on to `day` when later, and
// the number of users in each span with it.
void NoteUser(std::string_view user, int32_t day, int64_t today, KeptFeature& feature) {
  auto found = feature.last_denied.find(user);
  if (found == feature.last_denied.end()) {
    found = feature.last_denied.emplace(std::string(user), day).first;
  } else if (day > found->second) {
    for (size_t span = 0; span < kSpans; ++span) {
      feature.users[span] -= InSpan(found->second, today, span);
    }
    found->second = day;
  } else {
    return;
  }
  for (size_t span = 0; span < kSpans; ++span) feature.users[span] += InSpan(day, today, span);
}

using KeptFeatures = std::map<std::string, KeptFeature, std::less<>>;

void CountKept(const DenialLog& log, const Denial& d, int64_t today, int64_t start,
               const FeatureTable& table, KeptFeatures& kept) {
  const std::string& name = log.names[d.feature];
  auto feature = kept.find(name);
  if (feature == kept.end()) {
    feature = kept.emplace(name, KeptFeature()).first;
    feature->second.product = table.Describe(name);
  }
  if (CountDenial(d, today, start, feature->second)) {
    NoteUser(log.names[d.user], d.day, today, feature->second);
  }
}

// One feature's denials that are not settled yet.
struct RecentFeature {
  std::array<size_t, 3> true_denials{};
  std::array<size_t, 3> raw{};
  size_t since_start = 0;
  std::map<std::string_view, int32_t> last_denied;  // by user name
};
using RecentFeatures = std::map<std::string_view, RecentFeature>;

void CountRecent(const DenialLog& log, const Denial& d, int64_t today, int64_t start,
                 RecentFeatures& recent) {
  RecentFeature& feature = recent[log.names[d.feature]];
  if (CountDenial(d, today, start, feature)) {
    int32_t& last = feature.last_denied.try_emplace(log.names[d.user], d.day).first->second;
    last = std::max(last, d.day);
  }
}

void AddKept(const KeptFeature& past, FeatureDenials& counts) {
  for (size_t span = 0; span < kSpans; ++span) {
    counts.true_denials[span] += past.true_denials[span];
    counts.raw[span] += past.raw[span];
    counts.users[span] += past.users[span];
  }
  counts.since_start += past.since_start;
}

// Adds the recent counts; a user of both the kept and the recent counts
// counts once, by the later day.
void AddRecent(const RecentFeature& recent, const KeptFeature* past, int64_t today,
               FeatureDenials& counts) {
  for (size_t span = 0; span < kSpans; ++span) {
    counts.true_denials[span] += recent.true_denials[span];
    counts.raw[span] += recent.raw[span];
  }
  counts.since_start += recent.since_start;
  for (const auto& [user, day] : recent.last_denied) {
    const int32_t* before = nullptr;
    if (past != nullptr) {
      auto found = past->last_denied.find(user);
      if (found != past->last_denied.end()) before = &found->second;
    }
    const int32_t last = before ? std::max(day, *before) : day;
    for (size_t span = 0; span < kSpans; ++span) {
      counts.users[span] += InSpan(last, today, span);
      if (before) counts.users[span] -= InSpan(*before, today, span);
    }
  }
}

// The features of the kept and the recent counts together, by product,
// then feature code.
std::vector<FeatureDenials> Gather(const KeptFeatures& kept, const RecentFeatures& recent,
                                   int64_t today, const FeatureTable& table) {
  std::map<std::string_view, FeatureDenials> gathered;
  for (const auto& [name, feature] : kept) {
    FeatureDenials& counts = gathered[name];
    counts.product = feature.product;
    AddKept(feature, counts);
  }
  for (const auto& [name, feature] : recent) {
    auto found = kept.find(name);
    FeatureDenials& counts = gathered[name];
    if (found == kept.end()) counts.product = table.Describe(name);
    AddRecent(feature, found == kept.end() ? nullptr : &found->second, today, counts);
  }
  std::vector<FeatureDenials> features;
  features.reserve(gathered.size());
  for (auto& [name, counts] : gathered) {
    counts.feature = std::string(name);
    features.push_back(std::move(counts));
  }
  std::stable_sort(features.begin(), features.end(),
                   [](const FeatureDenials& a, const FeatureDenials& b) {
                     return a.product != b.product ? a.product < b.product : a.feature < b.feature;
                   });
  return features;
}

// Where one of today's true denials stands: its log and its place there.
struct RowSource {
  int32_t seconds;
  uint32_t log;
  size_t index;
};

// Today's true denials, newest first, in the order of the logs and each
// log's newest first where the time is the same.
std::vector<RowSource> TodaysDenials(const std::vector<DenialLog*>& logs, int64_t today) {
  std::vector<RowSource> sources;
  for (uint32_t i = 0; i < logs.size(); ++i) {
    const DenialLog& log = *logs[i];
    const size_t first = FirstOfToday(log, today);
    for (size_t k = log.denials.size(); k-- > first;) {
      const Denial& d = log.denials[k];
      if (d.true_denial && d.day == today) sources.push_back({d.seconds, i, k});
    }
  }
  const auto newer = [](const RowSource& a, const RowSource& b) { return a.seconds > b.seconds; };
  if (!std::is_sorted(sources.begin(), sources.end(), newer)) {
    std::stable_sort(sources.begin(), sources.end(), newer);
  }
  return sources;
}

// Sets `rows` to today's true denials, the texts written over those of the
// last summary, so that a long day's rows take no new room each step.
void ListToday(const std::vector<DenialLog*>& logs, int64_t today,
               const std::vector<FeatureDenials>& features, const FeatureTable& table,
               std::vector<DenialRow>& rows) {
  std::unordered_map<std::string_view, const std::string*> products;
  for (const FeatureDenials& f : features) products.emplace(f.feature, &f.product);
  const std::vector<RowSource> sources = TodaysDenials(logs, today);
  rows.resize(sources.size());
  for (size_t i = 0; i < sources.size(); ++i) {
    const DenialLog& log = *logs[sources[i].log];
    const Denial& d = log.denials[sources[i].index];
    DenialRow& row = rows[i];
    row.seconds = d.seconds;
    row.user = log.names[d.user];
    row.host = log.names[d.host];
    row.feature = log.names[d.feature];
    row.reason = log.names[d.reason];
    auto product = products.find(row.feature);
    row.product = product != products.end() ? *product->second : table.Describe(row.feature);
  }
}

}  // namespace

bool DenialSummariser::Kept(const std::vector<DenialLog*>& logs, const std::vector<size_t>& ends,
                            int64_t today, int64_t start) const {
  if (today != today_ || start != start_ || marks_.size() != logs.size()) return false;
  for (size_t i = 0; i < logs.size(); ++i) {
    const Mark& mark = marks_[i];
    if (logs[i]->epoch != mark.epoch || logs[i]->changed_from < mark.end || ends[i] < mark.end) {
      return false;
    }
  }
  return true;
}

const DenialsSummary& DenialSummariser::Summarise(const std::vector<DenialLog*>& logs,
                                                  int64_t today, int64_t start,
                                                  const FeatureTable& table) {
  std::vector<size_t> ends;
  for (const DenialLog* log : logs) ends.push_back(log->Settled());
  if (!Kept(logs, ends, today, start)) {
    today_ = today;
    start_ = start;
    kept_.clear();
    marks_.assign(logs.size(), Mark());
    for (size_t i = 0; i < logs.size(); ++i) marks_[i].epoch = logs[i]->epoch;
  }
  // The dates of a log go forward but where a TIMESTAMP sets the clock
  // back, so each denial is counted by its own day, none passed over.
  const int64_t oldest = OldestDay(today, start);
  RecentFeatures recent;
  summary_.undated = 0;
  for (size_t i = 0; i < logs.size(); ++i) {
    DenialLog& log = *logs[i];
    for (size_t k = marks_[i].end; k < ends[i]; ++k) {
      const Denial& d = log.denials[k];
      if (d.dated && d.day >= oldest) CountKept(log, d, today, start, table, kept_);
    }
    marks_[i].end = ends[i];
    log.changed_from = SIZE_MAX;
    for (size_t k = ends[i]; k < log.denials.size(); ++k) {
      const Denial& d = log.denials[k];
      if (d.dated && d.day >= oldest) CountRecent(log, d, today, start, recent);
    }
    if (!log.day_shift) summary_.undated += log.denials.size();
  }
  summary_.features = Gather(kept_, recent, today, table);
  ListToday(logs, today, summary_.features, table, summary_.today);
  return summary_;
}

DenialsSummary SummariseDenials(const std::vector<DenialLog*>& logs, int64_t today,
                                int64_t start, const FeatureTable& table) {
  DenialSummariser summariser;
  return summariser.Summarise(logs, today, start, table);
}

}  // namespace quorin
