/*
 * Tests FindUnreportedServers on short reports. Read routes each report line to the status-line or
 * state-line parser to build the tables. Unreported runs the search and renders each resulting
 * record as "PORT@HOSTNAME | state". The cases cover both list separators, blanks and letter case,
 * redundant servers, ports, domain names, addresses and licence-file paths. A second test checks
 * that each search, and each table reset, starts the unreported list afresh.
 */
#include "report/listed_servers.h"

#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "report/server_lines.h"
#include "report/server_state.h"
#include "text/text.h"

namespace quorin {
namespace {

// The server lines of a report read as the report step routes them.
UsageTables Read(std::string_view report) {
  UsageTables tables;
  // Lines other than a status line go to ParseStateLine. In kErrorOnly, that is what puts the
  // "Error getting status" text where FindUnreportedServers looks for errors that no server took.
  ForEachLine(report, [&](std::string_view line) {
    if (Contains(line, "License server status:")) {
      EXPECT_TRUE(ParseServerStatusLine(line, tables).ok());
    } else {
      ParseStateLine(line, tables);
    }
  });
  return tables;
}

// The unreported records as "PORT@HOSTNAME | state" lines.
std::vector<std::string> Unreported(std::string_view list, char separator,
                                    std::string_view report) {
  UsageTables tables = Read(report);
  FindUnreportedServers(list, separator, tables);
  std::vector<std::string> found;
  // Port is written first even when HostName holds a whole triad, so a missing triad reads
  // "27000@A,27000@B,27000@C".
  for (const ServerRecord& server : tables.Unreported) {
    found.push_back(std::string(server.Port) + "@" + std::string(server.HostName) + " | " +
                    std::string(server.StatusError));
  }
  return found;
}

// There is no status line here, so the tables hold only the placeholder record and every listed
// server is unreported.
constexpr std::string_view kErrorOnly =
    "Flexible License Manager status on Tue 11/11/2025 16:03\n\n"
    "Error getting status: Cannot read data from license server system. (-16,287)\n";
constexpr std::string_view kLicsrv1Up =
    "License server status: 27000@licsrv1\n"
    "    License file(s) on licsrv1: C:\\flexlm\\adsk.lic:\n"
    "   licsrv1: license server UP (MASTER) v11.16.2\n";
// One record names all three hosts, so any one of them shows the whole listed triad.
constexpr std::string_view kTriadUp =
    "License server status: 27000@a,27000@b,27000@c\n"
    "a: license server UP v11.13.0\n";

TEST(UnreportedServers, EachListedServerTheReportDoesNotShowIsFound) {
  struct Case {
    const char* what;
    std::string_view list;
    char separator;
    std::string_view report;
    std::vector<std::string> expected;
  } cases[] = {
      {"the one server asked, down", "27000@licsrv1", ';', kErrorOnly,
       {"27000@LICSRV1 | Error getting status: Cannot read data from license server system. "
        "(-16,287)"}},
      {"an empty report", "27000@licsrv1", ';', "", {"27000@LICSRV1 | not in the report"}},
      {"Windows list, second missing", "27000@licsrv1;27000@licsrv2", ';', kLicsrv1Up,
       {"27000@LICSRV2 | not in the report"}},
      {"POSIX list, second missing", "27000@licsrv1:27000@licsrv2", ':', kLicsrv1Up,
       {"27000@LICSRV2 | not in the report"}},
      {"blanks and letter case", " 27000@LicSrv1 ; 27000@licsrv3 ", ';', kLicsrv1Up,
       {"27000@LICSRV3 | not in the report"}},
      {"a triad missing keeps its whole name", "27000@a,27000@b,27000@c", ':', "",
       {"27000@A,27000@B,27000@C | not in the report"}},
      {"a triad is shown by its record", "27000@a, 27000@b, 27000@c:27000@d", ':', kTriadUp,
       {"27000@D | not in the report"}},
      {"another port on the same host is another server", "27001@licsrv1;27000@licsrv2", ';',
       kLicsrv1Up, {"27001@LICSRV1 | not in the report", "27000@LICSRV2 | not in the report"}},
      {"no port in the list", "@licsrv1;@licsrv2", ';', kLicsrv1Up,
       {"@LICSRV2 | not in the report"}},
      {"a domain name agrees with the short one", "27000@licsrv1.example.com;27000@x", ';',
       kLicsrv1Up, {"27000@X | not in the report"}},
      {"a licence file's path names no host", "/opt/flexlm/adsk.lic:27000@b", ':', "",
       {"27000@B | not in the report"}},
      {"an address the report names otherwise, as many servers", "27000@10.0.0.5", ';',
       kLicsrv1Up, {}},
      {"an address, fewer servers in the report", "27000@10.0.0.5;27000@licsrv1", ';',
       kLicsrv1Up, {"27000@10.0.0.5 | not in the report"}},
      {"every server shown", "27000@licsrv1", ';', kLicsrv1Up, {}},
      {"no list", "", ';', kErrorOnly, {}},
  };
  // The "as many servers" case expects nothing. One reported record against one listed entry gives
  // 1 >= 1, so the search ends before comparing names. With two entries, the address is reported.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Unreported(c.list, c.separator, c.report), c.expected);
  }
}

TEST(UnreportedServers, AreFoundAfreshForEachReport) {
  UsageTables tables = Read("");
  FindUnreportedServers("27000@a", ';', tables);
  ASSERT_EQ(tables.Unreported.size(), 1u);
  // An empty list yields no entries, so 0 >= 0 with no servers read. The search still clears the
  // earlier record before returning.
  FindUnreportedServers("", ';', tables);
  EXPECT_TRUE(tables.Unreported.empty());
  FindUnreportedServers("27000@a", ';', tables);
  // The reset alone must also empty the list that the third search filled.
  ResetUsageTables(tables);
  EXPECT_TRUE(tables.Unreported.empty());
}

}  // namespace
}  // namespace quorin
