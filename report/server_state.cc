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

bool HoldsColonOrTab(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c == ':' || c == '\t'; });
}

// Splits `text`, a line trimmed of blanks and tabs, as "name: state": the
// name is the text before the first colon and holds no blank or tab, and a
// blank follows the colon. So the line's first blank comes right after the
// name's colon, and one search for it turns away most lines that are no
// state line ("floating license", the quoted feature lines "\"CODE\"
// v1.000, vendor: ..."), however long their first word.
std::optional<NamedState> SplitNamedState(std::string_view text) {
  const size_t blank = text.find(' ');
  if (blank == std::string_view::npos || blank < 2 || text[blank - 1] != ':') return std::nullopt;
  const std::string_view name = text.substr(0, blank - 1);
  if (HoldsColonOrTab(name)) return std::nullopt;
  const std::string_view state = TrimBlanksAndTabs(text.substr(blank));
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
  // Each member is a part of HostName: a longer host is none of them.
  if (host.size() > server.HostName.size()) return false;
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

// True when `state` holds `phrase`, a phrase of words, in any letter case.
// Many states hold no blank at all ("vendor_string: commercial:permanent"
// among the features): one search for a blank turns those away.
bool MentionsPhrase(std::string_view state, std::string_view phrase) {
  return state.find(' ') != std::string_view::npos && FindNoCase(state, phrase) > 0;
}

bool IsVendorState(std::string_view state) {
  return SaysUp(state) || MentionsPhrase(state, "vendor daemon");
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
  if (!MentionsPhrase(named.state, "license server") || IsVendorState(named.state)) {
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

// "lmgrd is not running: ..." or "Error getting status: ...", trimmed: the
// text goes to the current server's errors.
bool AddServerError(std::string_view text, UsageTables& tables) {
  for (std::string_view error : kServerErrors) {
    if (!StartsWith(text, error)) continue;
    Field& errors = tables.CurrentServer().StatusError;
    errors = errors.empty() ? tables.Texts.Keep(text) : tables.Texts.Keep({errors, "; ", text});
    return true;
  }
  return false;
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
  return AddServerError(TrimBlanksAndTabs(line), tables);
}

bool ParseMemberStateLine(std::string_view line, UsageTables& tables) {
  const std::optional<NamedState> named = SplitNamedState(TrimBlanksAndTabs(line));
  return named && AddMemberStateLine(*named, tables);
}

bool ParseVendorStateLine(std::string_view line, UsageTables& tables) {
  const std::optional<NamedState> named = SplitNamedState(TrimBlanksAndTabs(line));
  return named && AddVendorStateLine(*named, tables);
}

bool ParseStateLine(std::string_view line, UsageTables& tables) {
  const std::string_view text = TrimBlanksAndTabs(line);
  // A feature line, a good part of a report, is never a state line: it
  // starts with neither error, and its first word ends in a blank. Its
  // start alone tells so.
  if (StartsWith(text, "Users of")) return false;
  if (AddServerError(text, tables)) return true;
  // Member and vendor lines have the same shape: the line is split once.
  const std::optional<NamedState> named = SplitNamedState(text);
  return named && (AddMemberStateLine(*named, tables) || AddVendorStateLine(*named, tables));
}

}  // namespace quorin
