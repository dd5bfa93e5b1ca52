#ifndef QUORIN_NET_IP_RESOLVE_H_
#define QUORIN_NET_IP_RESOLVE_H_

// The module IPresolve: IPv4 addresses of Vault clients turned into their
// computer names.

#include <string>

#include "platform/platform.h"

namespace quorin {

// Starts the sockets library; false when it will not start.
bool SocketsStart(Platform& platform);
// Releases the sockets library.
void SocketsStop(Platform& platform);

// The host name of a dotted IPv4 address through a reverse lookup, with the
// sockets library started and released around it. On failure the input
// prefixed with "E3: " (no sockets library), "E2: " (no valid address) or
// "E1: " (no host found).
std::string HostNameFromIp(Platform& platform, const std::string& host);

}  // namespace quorin

#endif  // QUORIN_NET_IP_RESOLVE_H_
