#include "report/checkout_line.h"

// Stub: replaced by the real implementation.
namespace quorin {
Status ParseCheckoutLine(std::string_view, const DateTime&, const DateFormatter&, UsageTables&) { return Status::Ok(); }
}  // namespace quorin
