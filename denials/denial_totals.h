#ifndef QUORIN_DENIALS_DENIAL_TOTALS_H_
#define QUORIN_DENIALS_DENIAL_TOTALS_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "denials/denial_log.h"

namespace quorin {

// The true denials since the program started, by feature: each counted
// once, when it settles (DenialLog::Settled), so that its truth can no
// longer change. The counts only go up: a log read again from its start
// keeps what was counted, and its denials are counted as they settle.
class DenialTotals {
 public:
  // Counts the true denials of `logs` (by path) that settled since the last
  // call and are dated at or after `start` (seconds since 1970). An undated
  // denial waits until its log's first TIMESTAMP dates it. A log whose
  // epoch moved on is counted again from its first denial; a log no longer
  // given is forgotten, and counted from its start should it come back.
  void Count(const std::map<std::string, DenialLog>& logs, int64_t start);

  // By feature code.
  const std::map<std::string, size_t>& by_feature() const { return totals_; }

 private:
  std::map<std::string, SettledMark> marks_;  // by path
  std::map<std::string, size_t> totals_;
};

}  // namespace quorin

#endif  // QUORIN_DENIALS_DENIAL_TOTALS_H_
