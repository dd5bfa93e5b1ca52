/*
 * Drives the state-line parsers through Read, which routes a report excerpt line by line as the
 * report step does, and compares the resulting tables as the text Describe builds. The first
 * table-driven cases show where member, vendor and error lines land among several server records;
 * a second set pins down which "name: state" shapes count at all. The last test holds
 * ParseStateLine against NameAndState, a plain restatement of the split rule, over every short
 * name made of a few critical characters. ServerMembers and SaysUp get direct checks.
 */
#include "report/server_state.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "report/server_lines.h"
#include "report/test_fields.h"
#include "text/text.h"

namespace quorin {
namespace {

// The server lines of a report excerpt read as the report step routes them:
// status lines to their parser, every other line offered as a state line.
UsageTables Read(std::string_view report) {
  UsageTables tables;
  ForEachLine(report, [&](std::string_view line) {
    if (Contains(line, "License server status:")) {
      EXPECT_TRUE(ParseServerStatusLine(line, tables).ok());
    } else {
      // The result is ignored: a line of no kind, such as a feature line, just leaves the tables
      // alone.
      ParseStateLine(line, tables);
    }
  });
  return tables;
}

// Every record, the placeholder 0 included, as "HOST | host=state | error |
// vendor=state" lines.
std::string Describe(const UsageTables& tables) {
  std::string text;
  for (const ServerRecord& server : tables.Servers) {
    // An empty host prints "(none)", so the placeholder is the first line of every expected text.
    text += server.HostName.empty() ? Field("(none)") : server.HostName;
    // Member states always print before the error and the vendor states, so expected texts follow
    // that order, not the order of the report lines.
    for (const MemberState& m : server.MemberStates) {
      text += " | " + std::string(m.Host) + "=" + std::string(m.State);
    }
    if (!server.StatusError.empty()) text += " | error=" + std::string(server.StatusError);
    for (const VendorState& v : server.VendorStates) {
      text += " | " + std::string(v.Vendor) + "=" + std::string(v.State);
    }
    text += "\n";
  }
  return text;
}

struct StateCase {
  const char* what;
  const char* report;
  const char* servers;  // Describe of the tables
};

TEST(ServerStateLines, EveryFormGoesToItsServer) {
  // In the triad, "daemon: UP" names no listed host and no license server, so it is a vendor
  // state. The two "iss" records each take the lines after them because the current record is
  // searched first. ALPHA is found in an earlier record ignoring case. The "Users of" line is
  // turned away, so ugslmd after it still goes to the current server. Two errors join with "; ".
  // In the last case no member equals LICSRV1, but the state speaks of the license server, so it
  // falls back to the current record, losing its "license server " prefix.
  const StateCase kCases[] = {
      {"one server, master, vendor daemon up",
       "License server status: 27000@licsrv1\n"
       "   licsrv1: license server UP (MASTER) v11.18.2\n"
       "Vendor daemon status (on licsrv1):\n"
       "  adskflex: UP v11.18.2\n",
       "(none)\nLICSRV1 | licsrv1=UP (MASTER) v11.18.2 | adskflex=UP v11.18.2\n"},
      {"a triad with a member down: each member its own state",
       "License server status: 28000@host1,28000@host2,28000@host3\n"
       "host1: license server UP v11.13.0\n"
       "host2: license server UP (MASTER) v11.13.0\n"
       "host3: Cannot connect to license server system. (-15,570:115 \"Operation now in "
       "progress\")\n"
       "    daemon: UP v11.13.1\n",
       "(none)\nHOST1,28000@HOST2,28000@HOST3 | host1=UP v11.13.0 | host2=UP (MASTER) v11.13.0"
       " | host3=Cannot connect to license server system. (-15,570:115 \"Operation now in "
       "progress\") | daemon=UP v11.13.1\n"},
      {"hosts with dashes, only the first line indented, tabs",
       "License server status: 27096@mx2,27096@mx2-a01,27096@mx2-b02\n"
       "  mx2: license server UP (MASTER) v11.14.0\n"
       "mx2-a01: license server UP v11.14.0\n"
       "\tmx2-b02: license server UP v11.14.0\t\n",
       "(none)\nMX2,27096@MX2-A01,27096@MX2-B02 | mx2=UP (MASTER) v11.14.0"
       " | mx2-a01=UP v11.14.0 | mx2-b02=UP v11.14.0\n"},
      {"one host listed twice in two letter cases",
       "License server status: 7788@BVS15004\n"
       "  BVS15004: license server UP (MASTER) v11.12\n"
       "  bvs15004: license server UP v11.12\n",
       "(none)\nBVS15004 | BVS15004=UP (MASTER) v11.12 | bvs15004=UP v11.12\n"},
      {"two ports of one host: each line to the server read last",
       "License server status: 27000@iss\n"
       "iss: license server UP (MASTER) v11.16.2\n"
       "  adskflex: UP v11.16.2\n"
       "License server status: 27002@iss\n"
       "iss: license server UP v11.13.0\n"
       "   unisw20: UP v11.13.0\n",
       "(none)\nISS | iss=UP (MASTER) v11.16.2 | adskflex=UP v11.16.2\n"
       "ISS | iss=UP v11.13.0 | unisw20=UP v11.13.0\n"},
      {"a member line of an earlier server finds it",
       "License server status: 27000@alpha\n"
       "License server status: 27000@beta\n"
       "ALPHA: license server UP v11.7\n",
       "(none)\nALPHA | ALPHA=UP v11.7\nBETA\n"},
      {"a vendor daemon down, a second one up later among the features",
       "License server status: 27000@licsrv1\n"
       "licsrv1: license server UP (MASTER) v11.18.2\n"
       "  adskflex: The desired vendor daemon is down. (-97,121)\n"
       "Users of ACD:  (Total of 5 licenses issued;  Total of 0 licenses in use)\n"
       "    ugslmd: UP v11.16.4\n",
       "(none)\nLICSRV1 | licsrv1=UP (MASTER) v11.18.2"
       " | adskflex=The desired vendor daemon is down. (-97,121) | ugslmd=UP v11.16.4\n"},
      {"lmgrd not running: the server's own error",
       "License server status: 27000@licsrv2\n"
       "lmgrd is not running: License server machine is down or not responding. (-96,7)\n",
       "(none)\nLICSRV2 | error=lmgrd is not running: License server machine is down or not "
       "responding. (-96,7)\n"},
      {"an error before any server goes to the placeholder",
       "Error getting status: Cannot read data from license server system. (-16,287)\n",
       "(none) | error=Error getting status: Cannot read data from license server system. "
       "(-16,287)\n"},
      {"two errors of one server are both kept",
       "License server status: 27000@s\n"
       "lmgrd is not running: first\n"
       "Error getting status: second\n",
       "(none)\nS | error=lmgrd is not running: first; Error getting status: second\n"},
      {"a host named otherwise than in the server list, speaking of the license server",
       "License server status: 27000@licsrv1.corp.example\n"
       "LICSRV1: license server UP (MASTER) v11.18.2\n",
       "(none)\nLICSRV1.CORP.EXAMPLE | LICSRV1=UP (MASTER) v11.18.2\n"},
  };
  for (const StateCase& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Describe(Read(c.report)), c.servers);
  }
}

// Lines of a report that hold a colon but no state, around a server that
// exists: none may touch the tables.
TEST(ServerStateLines, OtherLinesAreNoStateLines) {
  // "licsrv1:license" has no blank after its colon; "licsrv1: " trims to no blank; ": license" has
  // an empty name; the licence-file and feature lines have a first blank not after a colon;
  // "vendor_string" and "unknown" split, but name no listed host and hold neither phrase (the
  // former has no blank in its state).
  const char* const kLines[] = {
      "Vendor daemon status (on licsrv1):",
      "Feature usage info:",
      "Users of 87224ACD_2020_0F:  (Total of 25 licenses issued;  Total of 3 licenses in use)",
      "  \"87224ACD_2020_0F\" v1.000, vendor: adskflex, expiry: permanent(no expiration date)",
      "  vendor_string: commercial:permanent",
      "    License file(s) on licsrv1: C:\\Autodesk\\site.lic:",
      "Flexible License Manager status on Fri 12/11/2026 09:41",
      "[Detecting lmgrd processes...]",
      "    2 RESERVATIONs for GROUP DESIGN (licsrv1/27000)",
      "  floating license",
      "licsrv1:license server UP v11.7",
      "licsrv1: ",
      "unknown: something else entirely",
      ": license server UP v11.7",
      "",
  };
  for (const char* line : kLines) {
    SCOPED_TRACE(line);
    // Fresh tables for each line, so a line wrongly taken cannot hide behind one before it.
    UsageTables tables = Read("License server status: 27000@licsrv1\n");
    EXPECT_FALSE(ParseStateLine(line, tables));
    EXPECT_EQ(Describe(tables), "(none)\nLICSRV1\n");
  }
}

TEST(ServerMembers, ATriadListsEachHostWithItsPort) {
  struct Case {
    const char* host_name;
    const char* port;
    const char* members;
  };
  // A further member without "@" gets an empty port; an empty host still yields one member, since
  // the text before the first comma is visited even when empty.
  const Case kCases[] = {
      {"LICSRV1", "27000", "LICSRV1@27000"},
      {"A,27001@B,27002@C", "27000", "A@27000 B@27001 C@27002"},
      {"???", "000", "???@000"},
      {"A,B", "27000", "A@27000 B@"},
      {"", "27000", "@27000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.host_name);
    ServerRecord server;
    server.HostName = c.host_name;
    server.Port = c.port;
    std::string members;
    for (const ServerMember& m : ServerMembers(server)) {
      if (!members.empty()) members += " ";
      members += std::string(m.Host) + "@" + std::string(m.Port);
    }
    EXPECT_EQ(members, c.members);
  }
}

TEST(ServerState, OnlyAStateThatBeginsWithTheWordUpSaysUp) {
  EXPECT_TRUE(SaysUp("UP"));
  EXPECT_TRUE(SaysUp("UP v11.7"));
  EXPECT_TRUE(SaysUp("UP (MASTER) v11.18.2"));
  // Beyond "UP" the next character must be a blank, so "UPDATING" fails.
  EXPECT_FALSE(SaysUp("UPDATING"));
  EXPECT_FALSE(SaysUp("The desired vendor daemon is down. (-97,121)"));
  EXPECT_FALSE(SaysUp("Cannot connect to license server system."));
  EXPECT_FALSE(SaysUp(""));
}

// Where a line's name ends, and what a state's words tell, after the
// status line of a server LICSRV1.
TEST(ServerStateLines, TheNameIsTheWordBeforeTheFirstColon) {
  // "a:\tUP" has no blank after its colon; "a::" and "a:b:" give names holding a colon; in "a b:"
  // the first blank comes before the colon. "Users: UP" splits but "Users of" is turned away
  // first. "UP:permanent" is not up, its third character being a colon. "LICENSE SERVER UP" takes
  // the member route and keeps its prefix, the prefix test being case-sensitive. The long host
  // skips S, being longer than its name, and matches the earlier record ignoring case.
  const StateCase kCases[] = {
      {"a name of one letter, and a quoted one", "x: UP\n\"v\": UP v1\n",
       "LICSRV1 | x=UP | \"v\"=UP v1\n"},
      {"a tab or a second colon after the colon", "a:\tUP\na:: UP\na:b: UP\n", "LICSRV1\n"},
      {"blanks and tabs around the state", "a: \t UP v2 \t\n", "LICSRV1 | a=UP v2\n"},
      {"a tab or a blank in the name", "a\tb: UP\na b: UP\n\"CODE\" v1.000: UP\n", "LICSRV1\n"},
      {"a colon first", ":: UP\n: UP\n:\n", "LICSRV1\n"},
      {"a name that starts as a feature line does", "Users: UP\nUsers of: UP\n",
       "LICSRV1 | Users=UP\n"},
      {"states without a blank", "vendor_string: commercial:permanent\nv: UP:permanent\n",
       "LICSRV1\n"},
      {"the phrases in any letter case",
       "vendor_string: The Vendor Daemon is down\nother: LICENSE SERVER UP\n",
       "LICSRV1 | other=LICENSE SERVER UP | vendor_string=The Vendor Daemon is down\n"},
      {"a host longer than the current server's name, listed by an earlier one",
       "License server status: 27000@longhost1,27000@longhost2,27000@longhost3\n"
       "License server status: 27000@s\n"
       "LongHost3: license server UP v11.7\n",
       "LICSRV1\nLONGHOST1,27000@LONGHOST2,27000@LONGHOST3 | LongHost3=UP v11.7\nS\n"},
  };
  for (const StateCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const UsageTables tables =
        Read(std::string("License server status: 27000@licsrv1\n") + c.report);
    // The placeholder's "(none)" is prefixed here; each c.servers starts with the LICSRV1 record
    // of the status line.
    EXPECT_EQ(Describe(tables), std::string("(none)\n") + c.servers);
  }
}

// The rule of a "name: state" line as its header tells it, written plainly:
// blanks and tabs around the line aside, the text before the first colon
// is a name without blanks or tabs, a blank follows the colon, and the rest
// holds some state. The name and the state, or nothing.
std::optional<VendorState> NameAndState(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  // Both ends trimmed; first is not npos here, so the last non-blank is found too.
  const std::string_view text = line.substr(first, line.find_last_not_of(" \t") + 1 - first);
  const size_t colon = text.find(':');
  // A colon at 0 is an empty name.
  if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
  // A blank, not a tab, must follow the colon, and something must come after it.
  if (colon + 1 >= text.size() || text[colon + 1] != ' ') return std::nullopt;
  const std::string_view name = text.substr(0, colon);
  if (name.find_first_of(" \t") != std::string_view::npos) return std::nullopt;
  // The state starts at the first character after the colon that is no blank or tab; none means no
  // state.
  const size_t state = text.find_first_not_of(" \t", colon + 1);
  if (state == std::string_view::npos) return std::nullopt;
  return VendorState{TestField(name), TestField(text.substr(state))};
}

// Every name of up to four characters from the few that matter, with every
// kind of separator and blanks or tabs around: a vendor daemon's state
// line exactly when the rule finds a name and a state that says up.
TEST(ServerStateLines, EveryLineThatFollowsTheRuleAndNoOther) {
  const std::string kCharacters[] = {"a", " ", "\t", ":", "\""};
  std::vector<std::string> names = {""};
  // Breadth-first: each name shorter than four is extended by every character, stopping at the
  // first name of four, so names holds every string of length 0 to 4: 1 + 5 + 25 + 125 + 625 =
  // 781.
  for (size_t from = 0; names[from].size() < 4; ++from) {
    for (const std::string& c : kCharacters) names.push_back(names[from] + c);
  }
  // One tables for all 781 × 3 × 5 = 11715 lines; each check compares vendor counts before and
  // after, so earlier lines do not matter.
  UsageTables tables = Read("License server status: 27000@licsrv1\n");
  for (const char* around : {"", " ", "\t"}) {
    for (const std::string& name : names) {
      for (const char* separator : {": ", ":", ":\t", ": \t", " : "}) {
        // "UP v1" says up, so a line is a vendor line exactly when the rule splits it.
        const std::string line = around + name + separator + "UP v1" + around;
        SCOPED_TRACE("\"" + line + "\"");
        const std::optional<VendorState> expected = NameAndState(line);
        const bool vendor = expected && SaysUp(expected->State);
        const size_t before = tables.CurrentServer().VendorStates.size();
        EXPECT_EQ(ParseStateLine(line, tables), vendor);
        const std::vector<VendorState>& vendors = tables.CurrentServer().VendorStates;
        ASSERT_EQ(vendors.size(), before + (vendor ? 1 : 0));
        if (vendor) {
          EXPECT_EQ(vendors.back().Vendor, expected->Vendor);
          EXPECT_EQ(vendors.back().State, expected->State);
        }
      }
    }
  }
  // No name of these characters equals LICSRV1, and "UP v1" never speaks of the license server, so
  // no line can take the member route.
  EXPECT_TRUE(tables.CurrentServer().MemberStates.empty());
}

}  // namespace
}  // namespace quorin
