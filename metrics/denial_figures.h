#ifndef QUORIN_METRICS_DENIAL_FIGURES_H_
#define QUORIN_METRICS_DENIAL_FIGURES_H_

#include <cstddef>
#include <string>
#include <vector>

#include "metrics/exposition.h"

namespace quorin {

// One feature's true denials: since the program started (each counted once,
// as it settled) and today.
struct FeatureDenialFigures {
  std::string feature;
  std::string product;
  size_t since_start = 0;
  size_t today = 0;
};

// Whether a debug log could be read this step.
struct DebugLogReadFigure {
  std::string file;
  bool read = false;
};

// Appends quorin_denials_total{feature,product} (a counter: the true
// denials logged since the program started, counted as they settle, so it
// never goes down), quorin_denials_today
// {feature,product} and quorin_debug_log_read_success{file}, 1 or 0.
// Names go into the labels through `to_utf8`.
void AppendDenialFigures(const std::vector<FeatureDenialFigures>& features,
                         const std::vector<DebugLogReadFigure>& logs, const ToUtf8& to_utf8,
                         std::string& figures);

}  // namespace quorin

#endif  // QUORIN_METRICS_DENIAL_FIGURES_H_
