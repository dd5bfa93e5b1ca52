#include "html/usage_log.h"

// Stub: replaced by the real implementation.
namespace quorin {
std::string LogLine(const CheckoutRecord&) { return {}; }
Status WriteUsageLog(Platform&, const Config&, UsageLog&) { return Status::Ok(); }
}  // namespace quorin
