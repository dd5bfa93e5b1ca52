#include "html/page_frame.h"

// Stub: replaced by the real implementation.
namespace quorin {
std::optional<std::string> PageHead(std::string_view, int16_t, const DateFormatter&) { return std::string(); }
std::string PageFoot() { return "</body></html>"; }
}  // namespace quorin
