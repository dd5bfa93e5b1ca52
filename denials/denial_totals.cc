#include "denials/denial_totals.h"

namespace quorin {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

}  // namespace

void DenialTotals::Count(const std::map<std::string, DenialLog>& logs, int64_t start) {
  std::map<std::string, SettledMark> marks;
  for (const auto& entry : logs) {
    const std::string& path = entry.first;
    const DenialLog& log = entry.second;  // named, so the count below can take it
    auto old = marks_.find(path);
    SettledMark mark = old != marks_.end() ? old->second : SettledMark{log.epoch, 0};
    // A log read again keeps what was counted of it before.
    CountSettled(log, mark, [] {}, [&](const Denial& d) {
      if (d.true_denial && d.day * kSecondsPerDay + d.seconds >= start) {
        ++totals_[log.names[d.feature]];
      }
    });
    marks.emplace(path, mark);
  }
  marks_ = std::move(marks);
}

}  // namespace quorin
