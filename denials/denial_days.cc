#include "denials/denial_days.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace quorin {

void DenialDays::Touch(int64_t day, const std::string& feature) {
  changed_[day].try_emplace(feature);
}

// Drops the counts of the log at `path`, marking every feature of each day
// it counted as changed: the log's names may be gone with it (a log read
// again starts a new name table), so its days are made again whole.
void DenialDays::Forget(const std::string& path) {
  auto found = counted_.find(path);
  if (found == counted_.end()) return;
  for (const auto& entry : found->second.days) {
    auto on_day = all_.find(entry.first);
    if (on_day == all_.end()) continue;
    for (const auto& figures : on_day->second) Touch(entry.first, figures.first);
  }
  counted_.erase(found);
}

DenialFigures DenialDays::Combined(int64_t day, const std::string& feature,
                                   const std::map<std::string, DenialLog>& logs) const {
  // The tallies of the feature that day, one per log that has one.
  std::vector<std::pair<const DenialLog*, const Tally*>> tallies;
  for (const auto& [path, log_days] : counted_) {
    auto on_day = log_days.days.find(day);
    if (on_day == log_days.days.end()) continue;
    const DenialLog& log = logs.at(path);
    for (const auto& [id, tally] : on_day->second) {
      if (log.names[id] == feature) tallies.emplace_back(&log, &tally);
    }
  }
  DenialFigures figures;
  for (const auto& entry : tallies) figures.Denials += entry.second->denials;
  if (tallies.size() == 1) {
    figures.Users = static_cast<int64_t>(tallies[0].second->users.size());
    return figures;
  }
  // Several logs: their users joined by name.
  std::unordered_set<std::string_view> users;
  for (const auto& [log, tally] : tallies) {
    for (uint32_t user : tally->users) users.insert(log->names[user]);
  }
  figures.Users = static_cast<int64_t>(users.size());
  return figures;
}

// Counts the denials `log` settled since the last count; a log whose epoch
// moved is counted afresh.
void DenialDays::CountLog(const std::string& path, const DenialLog& log) {
  auto found = counted_.find(path);
  if (found != counted_.end() && found->second.epoch != log.epoch) {
    Forget(path);
    found = counted_.end();
  }
  if (found == counted_.end()) {
    found = counted_.emplace(path, LogDays()).first;
    found->second.epoch = log.epoch;
  }
  LogDays& log_days = found->second;
  const size_t settled = std::min(log.Settled(), log.denials.size());
  for (size_t i = log_days.counted; i < settled; ++i) {
    const Denial& denial = log.denials[i];
    if (!denial.dated || !denial.true_denial) continue;
    Tally& tally = log_days.days[denial.day][denial.feature];
    ++tally.denials;
    tally.users.insert(denial.user);
    Touch(denial.day, log.names[denial.feature]);
  }
  log_days.counted = std::max(log_days.counted, settled);
}

void DenialDays::Count(const std::map<std::string, DenialLog>& logs) {
  changed_.clear();
  std::vector<std::string> gone;
  for (const auto& entry : counted_) {
    if (!logs.count(entry.first)) gone.push_back(entry.first);
  }
  for (const std::string& path : gone) Forget(path);
  for (const auto& [path, log] : logs) CountLog(path, log);
  // The changed figures made again from every log; a figure that fell to
  // no denial leaves `all_`.
  for (auto& [day, features] : changed_) {
    for (auto& [feature, figures] : features) {
      figures = Combined(day, feature, logs);
      if (figures.Denials > 0) {
        all_[day][feature] = figures;
        continue;
      }
      auto on_day = all_.find(day);
      if (on_day == all_.end()) continue;
      on_day->second.erase(feature);
      if (on_day->second.empty()) all_.erase(on_day);
    }
  }
}

}  // namespace quorin
