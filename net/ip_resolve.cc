#include "net/ip_resolve.h"

// Stub: replaced by the real implementation.
namespace quorin {
bool SocketsStart(Platform&) { return true; }
void SocketsStop(Platform&) {}
std::string HostNameFromIp(Platform&, const std::string& host) { return host; }
}  // namespace quorin
