/*
 * Turns a dotted IPv4 address into a host name by a reverse lookup through the platform, wrapping
 * each lookup in one start and one stop of the sockets library and returning the input behind an
 * error prefix when a step fails.
 */
#include "net/ip_resolve.h"

#include <cstdint>
#include <optional>

namespace quorin {
namespace {

constexpr uint32_t kNoAddress = 0xFFFFFFFFu;  // INADDR_NONE

// The lookup itself, with the sockets library already started.
std::string LookUp(Platform& platform, const std::string& host) {
  uint32_t address = platform.InetAddr(host);
  if (address == kNoAddress) return "E2: " + host;
  std::optional<std::string> name = platform.HostByAddr(address);
  if (!name) return "E1: " + host;
  return *name;
}

}  // namespace

bool SocketsStart(Platform& platform) { return platform.SocketsStart(); }

void SocketsStop(Platform& platform) { platform.SocketsStop(); }

std::string HostNameFromIp(Platform& platform, const std::string& host) {
  // No stop follows a failed start; a successful start is always paired with exactly one stop,
  // whatever the lookup returns.
  if (!SocketsStart(platform)) return "E3: " + host;
  std::string result = LookUp(platform, host);
  SocketsStop(platform);
  return result;
}

}  // namespace quorin
