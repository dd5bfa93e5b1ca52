/*
 * Turns each feature's expiry text into a gauge of the Unix time of its expiry day. Features whose
 * date cannot be read, or that are permanent, are skipped.
 */
#include "metrics/expiry_figures.h"

#include <optional>

#include "report/feature_expiry.h"

namespace quorin {

void AppendExpiryFigures(const UsageTables& tables, const ToUtf8& to_utf8, std::string& figures) {
  // kHighest: when a feature comes twice with the same server and feature labels, the later date
  // wins.
  GaugeFamily family(GaugeFamily::Repeats::kHighest, to_utf8);
  for (size_t i = 1; i < tables.Features.size(); ++i) {
    const FeatureRecord& f = tables.Features[i];
    const std::optional<ExpiryDate> date = ReadExpiry(f.Expiry);
    if (!date || date->permanent) continue;
    family.Add({{"server", f.ServerName}, {"feature", f.FeatureName}},
               static_cast<double>(date->day * 86400));
  }
  family.AppendTo("quorin_feature_expiry_timestamp_seconds",
                  "Unix time of the day the feature's licence expires.", figures);
}

}  // namespace quorin
