#include "report/feature_table.h"

// Stub: replaced by the real implementation.
namespace quorin {
FeatureTable::FeatureTable(std::string_view) {}
std::string FeatureTable::Describe(std::string_view code) const { return "Feature: " + std::string(code); }
std::string_view EmbeddedFeatureTableText() { return {}; }
}  // namespace quorin
