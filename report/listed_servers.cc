#include "report/listed_servers.h"

#include <string>
#include <vector>

#include "report/server_state.h"
#include "text/text.h"

namespace quorin {
namespace {

constexpr std::string_view kNotInReport = "not in the report";

// One host of a listed server: its name in upper case, as the report's
// records hold names, and its port (empty for "@host").
struct ListedHost {
  std::string host;
  std::string port;
};
using ListedServer = std::vector<ListedHost>;

std::string WithoutBlanks(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (c != ' ' && c != '\t') kept += c;
  }
  return kept;
}

// The named hosts of one entry of the list: "27000@a,27000@b,27000@c".
ListedServer ReadEntry(std::string_view entry) {
  ListedServer server;
  for (const std::string& piece : Split(entry, ',')) {
    const size_t at = piece.find('@');
    if (at == std::string::npos || at + 1 == piece.size()) continue;
    server.push_back(ListedHost{ToUpper(piece.substr(at + 1)), piece.substr(0, at)});
  }
  return server;
}

std::vector<ListedServer> ReadServerList(std::string_view list, char separator) {
  std::vector<ListedServer> servers;
  for (const std::string& entry : Split(WithoutBlanks(list), separator)) {
    ListedServer server = ReadEntry(entry);
    if (!server.empty()) servers.push_back(std::move(server));
  }
  return servers;
}

bool IsAddress(std::string_view host) {
  return host.find_first_not_of("0123456789.") == std::string_view::npos;
}

std::string_view ShortName(std::string_view host) { return host.substr(0, host.find('.')); }

// "LICSRV1" and "LICSRV1.EXAMPLE.COM" name the same host; two addresses
// agree only when equal.
bool HostsAgree(std::string_view listed, std::string_view reported) {
  if (EqualsNoCase(listed, reported)) return true;
  if (IsAddress(listed) || IsAddress(reported)) return false;
  return EqualsNoCase(ShortName(listed), ShortName(reported));
}

bool PortsAgree(std::string_view listed, std::string_view reported) {
  return listed.empty() || reported.empty() || listed == reported;
}

bool Names(const ServerRecord& record, const ListedHost& listed) {
  for (const ServerMember& member : ServerMembers(record)) {
    if (HostsAgree(listed.host, member.Host) && PortsAgree(listed.port, member.Port)) return true;
  }
  return false;
}

bool Shown(const ListedServer& server, const UsageTables& tables) {
  for (size_t i = 1; i < tables.Servers.size(); ++i) {
    for (const ListedHost& host : server) {
      if (Names(tables.Servers[i], host)) return true;
    }
  }
  return false;
}

// The record a status line would give the server, with `error` as its state.
ServerRecord RecordOf(const ListedServer& server, std::string_view error, TextStore& texts) {
  std::string hosts = server[0].host;
  for (size_t i = 1; i < server.size(); ++i) hosts += "," + server[i].port + "@" + server[i].host;
  ServerRecord record;
  record.HostName = texts.Keep(hosts);
  record.Port = texts.Keep(server[0].port);
  record.StatusError = texts.Keep(error);
  return record;
}

}  // namespace

void FindUnreportedServers(std::string_view server_list, char separator, UsageTables& tables) {
  tables.Unreported.clear();
  const std::vector<ListedServer> listed = ReadServerList(server_list, separator);
  if (tables.Servers.size() - 1 >= listed.size()) return;
  // Errors read before any server's section belong to none of them.
  const Field& loose_errors = tables.Servers[0].StatusError;
  const std::string_view error = loose_errors.empty() ? kNotInReport : loose_errors;
  for (const ListedServer& server : listed) {
    if (!Shown(server, tables)) tables.Unreported.push_back(RecordOf(server, error, tables.Texts));
  }
}

}  // namespace quorin
