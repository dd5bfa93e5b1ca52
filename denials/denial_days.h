#ifndef QUORIN_DENIALS_DENIAL_DAYS_H_
#define QUORIN_DENIALS_DENIAL_DAYS_H_

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "denials/denial_log.h"
#include "history/usage_history.h"

namespace quorin {

// The true denials of the debug logs by day and feature, with the distinct
// users turned away (by user name, across the logs), for the usage
// history. Counted step by step: of each log only the denials settled since
// the last count, dated and true; a log read again from its start or dated
// afresh (its epoch moved) is counted again from its first denial.
class DenialDays {
 public:
  // Counts what `logs` (by path) settled since the last call. A log no
  // longer among them is forgotten with its figures.
  void Count(const std::map<std::string, DenialLog>& logs);

  // The figures of every day and feature counted.
  const DenialDayFigures& All() const { return all_; }
  // Those of the days and features whose figures the last Count changed.
  const DenialDayFigures& Changed() const { return changed_; }

 private:
  struct Tally {
    int64_t denials = 0;
    std::unordered_set<uint32_t> users;  // in the log's names
  };
  // One log's counts, by day, then by feature in the log's names.
  struct LogDays {
    SettledMark mark;
    std::map<int64_t, std::unordered_map<uint32_t, Tally>> days;
  };

  void Touch(int64_t day, const std::string& feature);
  void CountLog(const std::string& path, const DenialLog& log);
  void Forget(LogDays& log_days);
  DenialFigures Combined(int64_t day, const std::string& feature,
                         const std::map<std::string, DenialLog>& logs) const;

  std::map<std::string, LogDays> counted_;  // by path
  DenialDayFigures all_;
  DenialDayFigures changed_;
};

}  // namespace quorin

#endif  // QUORIN_DENIALS_DENIAL_DAYS_H_
