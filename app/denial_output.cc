#include "app/denial_output.h"

#include <vector>

#include "metrics/denial_figures.h"

namespace quorin {
namespace {

std::vector<FeatureDenialFigures> FeatureFigures(const DenialsSummary& summary) {
  std::vector<FeatureDenialFigures> figures;
  for (const FeatureDenials& f : summary.features) {
    figures.push_back({f.feature, f.product, f.since_start, f.true_denials[0]});
  }
  return figures;
}

std::vector<DebugLogReadFigure> ReadFigures(const DenialsState& state) {
  std::vector<DebugLogReadFigure> figures;
  for (const auto& [path, read] : state.read) figures.push_back({path, read});
  return figures;
}

}  // namespace

void UpdateDenials(Platform& platform, const Config& config, std::string_view banner,
                   const DateTime& now, DenialsState& state, std::string* figures) {
  const DenialsSummary& summary = ReadDenials(platform, config, now, state);
  Status page = WriteDenialsPage(platform, config, banner, now, summary, state.page);
  if (!page.ok()) platform.LogProblem("denials page not written: " + page.message());
  if (figures == nullptr) return;
  const ToUtf8 to_utf8 = [&platform](std::string_view text) {
    return platform.ReportTextToUtf8(text);
  };
  AppendDenialFigures(FeatureFigures(summary), ReadFigures(state), to_utf8, *figures);
}

}  // namespace quorin
