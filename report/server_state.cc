#include "report/server_state.h"

#include <algorithm>
#include <optional>

#include "text/text.h"

namespace quorin {
namespace {

constexpr std::string_view kServerErrors[] = {"lmgrd is not running", "Error getting status"};
// A member's "license server UP v11.7" is shown as "UP v11.7".
constexpr std::string_view kLicenseServer = "license server ";

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// Every line that is no checkout line comes through here, several times:
// the characters are tested in place rather than searched for in a set.
std::string_view TrimBlanksAndTabs(std::string_view text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlankOrTab(text[first])) ++first;
  while (last > first && IsBlankOrTab(text[last - 1])) --last;
  return text.substr(first, last - first);
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// A state line "name: state": one word before the first colon, a blank
// after it, and some state.
struct NamedState {
  std::string_view name;
  std::string_view state;
};

std::optional<NamedState> SplitNamedState(std::string_view line) {
  const std::string_view text = TrimBlanksAndTabs(line);
  const size_t colon = text.find(':');
  if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
  if (colon + 1 >= text.size() || text[colon + 1] != ' ') return std::nullopt;
  const std::string_view name = text.substr(0, colon);
  if (std::any_of(name.begin(), name.end(), IsBlankOrTab)) return std::nullopt;
  const std::string_view state = TrimBlanksAndTabs(text.substr(colon + 1));
  if (state.empty()) return std::nullopt;
  return NamedState{name, state};
}

// Calls `visit` with each host of the record, as ServerMembers lists them,
// without a list: the state lines look the hosts up often.
template <typename Visit>
void VisitMembers(const ServerRecord& server, Visit&& visit) {
  const std::string_view hosts = server.HostName;
  size_t start = 0;
  for (size_t comma = hosts.find(','); start <= hosts.size(); comma = hosts.find(',', start)) {
    const std::string_view piece = hosts.substr(start, comma - start);
    if (start == 0) {
      visit(ServerMember{piece, server.Port});
    } else {
      // "27000@B": a further host with its port; a piece without "@" is a
      // host whose port the report does not give.
      const size_t at = piece.find('@');
      const bool has_port = at != std::string_view::npos;
      visit(has_port ? ServerMember{piece.substr(at + 1), piece.substr(0, at)}
                     : ServerMember{piece, ""});
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

bool Lists(const ServerRecord& server, std::string_view host) {
  bool found = false;
  VisitMembers(server, [&](const ServerMember& member) {
    found = found || EqualsNoCase(member.Host, host);
  });
  return found;
}

// The record that lists `host`: the current one first, since a server's
// state lines follow its status line, then the earlier ones from the newest.
ServerRecord* RecordListing(std::string_view host, UsageTables& tables) {
  for (size_t i = static_cast<size_t>(tables.ServerCount); i >= 1; --i) {
    if (Lists(tables.Servers[i], host)) return &tables.Servers[i];
  }
  return nullptr;
}

bool IsVendorState(std::string_view state) {
  return SaysUp(state) || FindNoCase(state, "vendor daemon") > 0;
}

void AddMemberState(const NamedState& line, TextStore& store, ServerRecord& server) {
  std::string_view state = line.state;
  if (StartsWith(state, kLicenseServer)) state.remove_prefix(kLicenseServer.size());
  server.MemberStates.push_back(MemberState{store.Keep(line.name), store.Keep(state)});
}

// A member's state line, split: it goes to the record that lists the
// member, or to the current one unless it reads as a vendor daemon's line
// or a server of its own. False when it goes nowhere.
bool AddMemberStateLine(const NamedState& named, UsageTables& tables) {
  if (ServerRecord* server = RecordListing(named.name, tables)) {
    AddMemberState(named, tables.Texts, *server);
    return true;
  }
  if (FindNoCase(named.state, "license server") == 0 || IsVendorState(named.state)) {
    return false;
  }
  AddMemberState(named, tables.Texts, tables.CurrentServer());
  return true;
}

// A vendor daemon's state line, split, for the current server. False when
// its state says no vendor daemon.
bool AddVendorStateLine(const NamedState& named, UsageTables& tables) {
  if (!IsVendorState(named.state)) return false;
  tables.CurrentServer().VendorStates.push_back(
      VendorState{tables.Texts.Keep(named.name), tables.Texts.Keep(named.state)});
  return true;
}

}  // namespace

std::vector<ServerMember> ServerMembers(const ServerRecord& server) {
  std::vector<ServerMember> members;
  VisitMembers(server, [&](const ServerMember& member) { members.push_back(member); });
  return members;
}

bool SaysUp(std::string_view state) {
  return StartsWith(state, "UP") && (state.size() == 2 || state[2] == ' ');
}

bool ParseServerErrorLine(std::string_view line, UsageTables& tables) {
  const std::string_view text = TrimBlanksAndTabs(line);
  for (std::string_view error : kServerErrors) {
    if (!StartsWith(text, error)) continue;
    Field& errors = tables.CurrentServer().StatusError;
    errors = errors.empty() ? tables.Texts.Keep(text) : tables.Texts.Keep({errors, "; ", text});
    return true;
  }
  return false;
}

bool ParseMemberStateLine(std::string_view line, UsageTables& tables) {
  const std::optional<NamedState> named = SplitNamedState(line);
  return named && AddMemberStateLine(*named, tables);
}

bool ParseVendorStateLine(std::string_view line, UsageTables& tables) {
  const std::optional<NamedState> named = SplitNamedState(line);
  return named && AddVendorStateLine(*named, tables);
}

bool ParseStateLine(std::string_view line, UsageTables& tables) {
  // A feature line, a good part of a report, is never a state line: it
  // starts with neither error, and the words before its colon hold a blank.
  if (StartsWith(TrimBlanksAndTabs(line), "Users of")) return false;
  if (ParseServerErrorLine(line, tables)) return true;
  // Member and vendor lines have the same shape: the line is split once.
  const std::optional<NamedState> named = SplitNamedState(line);
  return named && (AddMemberStateLine(*named, tables) || AddVendorStateLine(*named, tables));
}

}  // namespace quorin
