/*
 * Writes the denial figures in the Prometheus text format. The counter of denials since the start
 * comes first, then the gauge of today's denials, both labelled by feature and product, then one
 * read-success gauge sample per debug log. Each family's head comes before its samples.
 */
#include "metrics/denial_figures.h"

namespace quorin {
namespace {

// Writes one sample line: the name, the label braces, a space, the value and a lone LF. A label
// value with a byte beyond ASCII goes through to_utf8.
void AppendSample(std::string_view name, std::initializer_list<Label> labels, double value,
                  const ToUtf8& to_utf8, std::string& out) {
  out.append(name);
  AppendLabels(labels, to_utf8, out);
  out += ' ';
  AppendSampleValue(value, out);
  out += '\n';
}

}  // namespace

void AppendDenialFigures(const std::vector<FeatureDenialFigures>& features,
                         const std::vector<DebugLogReadFigure>& logs, const ToUtf8& to_utf8,
                         std::string& figures) {
  constexpr std::string_view kTotal = "quorin_denials_total";
  constexpr std::string_view kToday = "quorin_denials_today";
  constexpr std::string_view kRead = "quorin_debug_log_read_success";
  AppendCounterHead(kTotal, "Requests turned away since the program started (true denials).",
                    figures);
  for (const FeatureDenialFigures& f : features) {
    AppendSample(kTotal, {{"feature", f.feature}, {"product", f.product}},
                 static_cast<double>(f.since_start), to_utf8, figures);
  }
  AppendGaugeHead(kToday, "Requests turned away today (true denials).", figures);
  for (const FeatureDenialFigures& f : features) {
    AppendSample(kToday, {{"feature", f.feature}, {"product", f.product}},
                 static_cast<double>(f.today), to_utf8, figures);
  }
  AppendGaugeHead(kRead, "1 when the debug log could be read in the last step, else 0.", figures);
  for (const DebugLogReadFigure& log : logs) {
    // A log that was read gives 1 and any other gives 0. With no logs, the gauge is its head
    // alone.
    AppendSample(kRead, {{"file", log.file}}, log.read ? 1 : 0, to_utf8, figures);
  }
}

}  // namespace quorin
