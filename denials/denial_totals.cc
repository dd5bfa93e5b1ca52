#include "denials/denial_totals.h"

namespace quorin {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

}  // namespace

void DenialTotals::Count(const std::map<std::string, DenialLog>& logs, int64_t start) {
  std::map<std::string, Mark> marks;
  for (const auto& [path, log] : logs) {
    auto old = marks_.find(path);
    Mark mark = old != marks_.end() ? old->second : Mark{log.epoch, 0};
    // A log read again, or its first denials dated: the denials before
    // `next` are other ones now, or none was counted (the undated stand
    // first, and counting stops at them).
    if (mark.epoch != log.epoch) mark = Mark{log.epoch, 0};
    const size_t settled = log.Settled();
    for (; mark.next < settled && log.denials[mark.next].dated; ++mark.next) {
      const Denial& d = log.denials[mark.next];
      if (d.true_denial && d.day * kSecondsPerDay + d.seconds >= start) {
        ++totals_[log.names[d.feature]];
      }
    }
    marks.emplace(path, mark);
  }
  marks_ = std::move(marks);
}

}  // namespace quorin
