#include "report/server_lines.h"

#include <string>
#include <vector>

#include "text/text.h"

namespace quorin {
namespace {

constexpr char kUnknownHost[] = "???";
constexpr char kUnknownPort[] = "000";

void MarkUnknown(ServerRecord& server) {
  server.HostName = kUnknownHost;
  server.Port = kUnknownPort;
}

// Reads "port@host" from token 3 into the record. False when token 3 is
// missing or has no "@"; the host may already be set then.
bool ReadPortAtHost(std::string_view line, TextStore& store, ServerRecord& server) {
  std::vector<std::string_view> tokens;
  TokenViews(line, tokens);
  if (tokens.size() < 4) return false;
  const std::string_view port_at_host = tokens[3];
  const int64_t at = static_cast<int64_t>(Find(port_at_host, "@"));
  // With several servers ("27000@a,27000@b") the host is everything after
  // the first "@".
  server.HostName = store.Keep(ToUpper(MidToEnd(port_at_host, at + 1).value_or("")));
  std::optional<std::string> port = Left(port_at_host, at - 1);
  if (!port) return false;
  server.Port = store.Keep(*port);
  return true;
}

// True when `host` (upper case) is the server `host_name` names. A
// redundant-server row ("A,27000@B,27000@C") names each of its members: the
// text after a member's "@", or the whole member without one.
bool NamesHost(std::string_view host_name, std::string_view host) {
  if (host_name == host) return true;
  if (!Contains(host_name, ",")) return false;
  for (const std::string& member : Split(host_name, ',')) {
    const size_t at = Find(member, "@");
    if (std::string_view(member).substr(at) == host) return true;  // after the "@", or whole
  }
  return false;
}

}  // namespace

Status ParseServerStatusLine(std::string_view line, UsageTables& tables) {
  Status appended = AppendRecord(tables, tables.Servers, tables.ServerCount);
  if (!appended.ok()) return appended;
  ServerRecord& server = tables.CurrentServer();
  if (!ReadPortAtHost(line, tables.Texts, server)) MarkUnknown(server);
  return Status::Ok();
}

Status ParseLicenseFileLine(std::string_view line, UsageTables& tables) {
  const int64_t colon = static_cast<int64_t>(Find(line, ":"));
  std::vector<std::string_view> tokens;
  TokenViews(line, tokens);
  if (tokens.size() < 4) {
    return Status::Error("licence-file line without a host: \"" + std::string(line) + "\"");
  }
  ServerRecord& server = tables.CurrentServer();
  if (!NamesHost(server.HostName, ToUpper(RemoveAll(tokens[3], ":")))) {
    MarkUnknown(server);
    return Status::Ok();
  }
  // The drive letter's colon goes too: every ":" is removed.
  server.LicenseFile = tables.Texts.Keep(RemoveAll(MidToEnd(line, colon + 1).value_or(""), ":"));
  return Status::Ok();
}

}  // namespace quorin
