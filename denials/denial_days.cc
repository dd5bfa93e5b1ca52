#include "denials/denial_days.h"

#include <string_view>
#include <utility>
#include <vector>

namespace quorin {

void DenialDays::Touch(int64_t day, const std::string& feature) {
  changed_[day].try_emplace(feature);
}

// Drops the counts of one log, marking every feature of each day it
// counted as changed: the log's names may be gone with it (a log read again
// starts a new name table), so its days are made again whole.
void DenialDays::Forget(LogDays& log_days) {
  for (const auto& entry : log_days.days) {
    auto on_day = all_.find(entry.first);
    if (on_day == all_.end()) continue;
    for (const auto& figures : on_day->second) Touch(entry.first, figures.first);
  }
  log_days.days.clear();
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
  if (found == counted_.end()) found = counted_.emplace(path, LogDays()).first;
  LogDays& log_days = found->second;
  CountSettled(
      log, log_days.mark,
      [&] { Forget(log_days); },
      [&](const Denial& denial) {
        if (!denial.true_denial) return;
        Tally& tally = log_days.days[denial.day][denial.feature];
        ++tally.denials;
        tally.users.insert(denial.user);
        Touch(denial.day, log.names[denial.feature]);
      });
}

void DenialDays::Count(const std::map<std::string, DenialLog>& logs) {
  changed_.clear();
  for (auto it = counted_.begin(); it != counted_.end();) {
    if (logs.count(it->first)) {
      ++it;
      continue;
    }
    Forget(it->second);  // a log no longer read takes its figures with it
    it = counted_.erase(it);
  }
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
