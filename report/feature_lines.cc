#include "report/feature_lines.h"

// Stub: replaced by the real implementation.
namespace quorin {
Status ParseFeatureUsageLine(std::string_view, const FeatureTable&, UsageTables&) { return Status::Ok(); }
void ParseReservationLine(std::string_view, UsageTables&) {}
}  // namespace quorin
