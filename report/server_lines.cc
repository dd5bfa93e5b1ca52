#include "report/server_lines.h"

// Stub: replaced by the real implementation.
namespace quorin {
Status ParseServerStatusLine(std::string_view, UsageTables&) { return Status::Ok(); }
Status ParseLicenseFileLine(std::string_view, UsageTables&) { return Status::Ok(); }
}  // namespace quorin
