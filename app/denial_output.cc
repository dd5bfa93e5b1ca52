/*
 * Reads the denials from the debug logs, updates the running totals, writes the DENIALS page and,
 * when asked, appends metric figures. UpdateDenials drives the steps in order. FeatureFigures
 * merges the summary's features with the ones the totals still count. ReadFigures lists each log
 * path with its read value.
 */
#include "app/denial_output.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

#include "metrics/denial_figures.h"
#include "report/feature_table.h"

namespace quorin {
namespace {

// The features of the summary, and those the totals counted that it no
// longer lists, so that a counter once shown goes on; by product, then
// feature code.
std::vector<FeatureDenialFigures> FeatureFigures(const DenialsSummary& summary,
                                                 const DenialTotals& totals) {
  std::vector<FeatureDenialFigures> figures;
  std::set<std::string_view> listed;
  for (const FeatureDenials& f : summary.features) {
    auto total = totals.by_feature().find(f.feature);
    // A feature the totals have never counted gets 0.
    const size_t counted = total == totals.by_feature().end() ? 0 : total->second;
    figures.push_back({f.feature, f.product, counted, f.true_denials[0]});
    listed.insert(f.feature);
  }
  // Marks where the summary's own features end, so the code can tell whether any were added after
  // them.
  const size_t summed = figures.size();
  for (const auto& [feature, counted] : totals.by_feature()) {
    if (listed.count(feature) == 0) {
      // These features have left the summary, so their true-denial figure is 0 and their product
      // comes from the built-in table.
      figures.push_back({feature, BuiltInFeatureTable().Describe(feature), counted, 0});
    }
  }
  // When no feature was added, the summary's order is returned unsorted.
  if (figures.size() == summed) return figures;
  std::stable_sort(figures.begin(), figures.end(),
                   [](const FeatureDenialFigures& a, const FeatureDenialFigures& b) {
                     return a.product != b.product ? a.product < b.product : a.feature < b.feature;
                   });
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
  // Runs after ReadDenials, over the logs it has just read into state.
  state.totals.Count(state.logs, state.start);
  Status page = WriteDenialsPage(platform, config, banner, now, summary, state.page);
  if (!page.ok()) platform.LogProblem("denials page not written: " + page.message());
  // The page is written even when no figures are wanted.
  if (figures == nullptr) return;
  const ToUtf8 to_utf8 = [&platform](std::string_view text) {
    return platform.ReportTextToUtf8(text);
  };
  AppendDenialFigures(FeatureFigures(summary, state.totals), ReadFigures(state), to_utf8,
                      *figures);
}

}  // namespace quorin
