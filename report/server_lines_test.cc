/*
 * Checks the two server-section parsers against literal report lines: ParseServerStatusLine cuts
 * "port@host" from token 3 into a new current record, and ParseLicenseFileLine confirms that
 * record by host and keeps its licence-file text. Each test builds its own UsageTables, whose
 * record 0 is a placeholder, so servers read start at index 1 and CurrentServer is the one read
 * last. The licence-file tests need a status line read first, which OneServer provides; the
 * redundant-server cases show a comma-separated host list matched member by member.
 */
#include "report/server_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace quorin {
namespace {

struct StatusCase {
  const char* line;
  const char* host;
  const char* port;
};

TEST(ServerStatusLine, CutsPortAndHostFromToken3) {
  // The host is everything after the first "@" and the port everything before it, so a missing
  // side gives an empty text, not a marker; only a token 3 without "@", an empty token 3 from two
  // blanks, or no token 3 marks the record.
  const StatusCase cases[] = {
      {"License server status: 27000@licsrv1", "LICSRV1", "27000"},
      {"License server status: 27000@iss.samba.example.ru", "ISS.SAMBA.EXAMPLE.RU", "27000"},
      // Indented with blanks and a tab: the ends are trimmed.
      {" \tLicense server status: 27005@adsk-lic2\t", "ADSK-LIC2", "27005"},
      // A triad: everything after the first "@", upper-cased.
      {"License server status: 27000@a,27000@b", "A,27000@B", "27000"},
      {"License server status: @licsrv1", "LICSRV1", ""},
      {"License server status: 27000@", "", "27000"},
      // Markers: no "@", token 3 empty (two blanks), token 3 missing.
      {"License server status: 27000", "???", "000"},
      {"License server status:  27000@licsrv1", "???", "000"},
      {"License server status:", "???", "000"},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Fresh tables for each case, so the parsed record is always Servers[1], index 0 being the
    // placeholder.
    UsageTables tables;
    ASSERT_TRUE(ParseServerStatusLine(c.line, tables).ok());
    ASSERT_EQ(tables.ServerCount, 1);
    EXPECT_EQ(tables.Servers[1].HostName, c.host);
    EXPECT_EQ(tables.Servers[1].Port, c.port);
    // A status line sets only host and port; the other fields stay as a new record has them.
    EXPECT_EQ(tables.Servers[1].LicenseFile, "");
    EXPECT_EQ(tables.Servers[1].Spare, "");
  }
}

TEST(ServerStatusLine, EachLineOpensANewCurrentServer) {
  UsageTables tables;
  ASSERT_TRUE(ParseServerStatusLine("License server status: 27000@one", tables).ok());
  ASSERT_TRUE(ParseServerStatusLine("License server status: broken", tables).ok());
  ASSERT_TRUE(ParseServerStatusLine("License server status: 27002@two", tables).ok());
  ASSERT_EQ(tables.ServerCount, 3);
  EXPECT_EQ(tables.Servers[1].HostName, "ONE");
  EXPECT_EQ(tables.Servers[2].HostName, "???");
  EXPECT_EQ(tables.CurrentServer().HostName, "TWO");
  EXPECT_EQ(tables.CurrentServer().Port, "27002");
}

TEST(ServerStatusLine, AFullTableFailsAndAddsNothing) {
  UsageTables tables;
  // The placeholder plus three records fill a table of three, so a fourth append must fail, set
  // Full, and grow neither the count nor the vector; the current record stays the last default
  // one, with an empty host.
  tables.MaxRecords = 3;
  tables.Servers.resize(4);
  tables.ServerCount = 3;
  EXPECT_FALSE(ParseServerStatusLine("License server status: 27000@licsrv1", tables).ok());
  EXPECT_TRUE(tables.Full);
  EXPECT_EQ(tables.ServerCount, 3);
  EXPECT_EQ(tables.Servers.size(), 4u);
  EXPECT_EQ(tables.CurrentServer().HostName, "");
}

// A table whose current server is 27000@licsrv1.
UsageTables OneServer() {
  // The EXPECT only records a failure; the tables are returned either way.
  UsageTables tables;
  EXPECT_TRUE(ParseServerStatusLine("License server status: 27000@licsrv1", tables).ok());
  return tables;
}

TEST(LicenseFileLine, ConfirmsTheServerAndKeepsTheFileWithoutColons) {
  struct Case {
    const char* line;
    const char* file;
  };
  // The file is everything after the line's first colon with every colon removed, hence the
  // leading blank and "C\licenses"; several paths run together. Token 3 is upper-cased without its
  // colon, so "LicSrv1:" still matches.
  const Case cases[] = {
      {"License file(s) on licsrv1: C:\\licenses\\site.lic:", " C\\licenses\\site.lic"},
      {"    License file(s) on LicSrv1: F:\\Autodesk\\Network License Manager\\a.lic:",
       " F\\Autodesk\\Network License Manager\\a.lic"},
      {"\tLicense file(s) on licsrv1: /opt/flexlm/a.lic:/opt/flexlm/b.lic:",
       " /opt/flexlm/a.lic/opt/flexlm/b.lic"},
      // Without any colon the whole line is the file text.
      {"License file(s) on licsrv1 site.lic", "License file(s) on licsrv1 site.lic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    UsageTables tables = OneServer();
    ASSERT_TRUE(ParseLicenseFileLine(c.line, tables).ok());
    EXPECT_EQ(tables.CurrentServer().HostName, "LICSRV1");
    EXPECT_EQ(tables.CurrentServer().Port, "27000");
    EXPECT_EQ(tables.CurrentServer().LicenseFile, c.file);
  }
}

TEST(LicenseFileLine, AnotherHostMarksTheServerAndLeavesItsFile) {
  UsageTables tables = OneServer();
  ASSERT_TRUE(ParseLicenseFileLine("License file(s) on licsrv1: C:\\a.lic:", tables).ok());
  // licsrv9 does not name the current server: the record is marked but keeps the file stored from
  // the licsrv1 line.
  ASSERT_TRUE(ParseLicenseFileLine("License file(s) on licsrv9: C:\\b.lic:", tables).ok());
  EXPECT_EQ(tables.CurrentServer().HostName, "???");
  EXPECT_EQ(tables.CurrentServer().Port, "000");
  EXPECT_EQ(tables.CurrentServer().LicenseFile, " C\\a.lic");
}

// Redundant servers: one status line names all three, and the licence-file
// line that follows names one of them, whichever the report was read from.
TEST(LicenseFileLine, AServerListIsConfirmedByAnyOfItsMembers) {
  struct Case {
    const char* servers;
    const char* host;  // token 3 of the licence-file line
    bool confirmed;
  };
  // The status line stores "SRV1,27005@SRV2,27005@SRV3" as the host. A member matches by the text
  // after its "@", or whole when it has none, and the whole host text matches as it stands; part
  // of a member, or a member with its port, does not.
  const Case kCases[] = {
      {"27005@srv1,27005@srv2,27005@srv3", "srv1:", true},
      {"27005@srv1,27005@srv2,27005@srv3", "srv2:", true},
      {"27005@srv1,27005@srv2,27005@srv3", "SRV3:", true},
      {"27005@srv1,27005@srv2,27005@srv3", "srv4:", false},
      {"27005@srv1,27005@srv2,27005@srv3", "srv:", false},
      // The port before a member's "@" is no part of its host.
      {"27005@srv1,27005@srv2,27005@srv3", "27005@srv2:", false},
      // A member without "@" is a host as it stands.
      {"27000@a,b", "b:", true},
      {"27000@a,27000@b", "a,27000@b:", true},
      // Without a comma the host must be the whole text after the "@".
      {"27000@a.example.com", "a:", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.servers) + " / " + c.host);
    UsageTables tables;
    ASSERT_TRUE(
        ParseServerStatusLine(std::string("License server status: ") + c.servers, tables).ok());
    const std::string host_name(tables.CurrentServer().HostName);
    // Token 3 is c.host, whose colon is the line's first, so a confirmed record's file is "
    // /opt/adsk.lic".
    ASSERT_TRUE(
        ParseLicenseFileLine(std::string("    License file(s) on ") + c.host + " /opt/adsk.lic:",
                             tables)
            .ok());
    const ServerRecord& server = tables.CurrentServer();
    EXPECT_EQ(server.HostName, c.confirmed ? host_name : "???");
    // The first five characters of each servers text are its port.
    EXPECT_EQ(server.Port, c.confirmed ? std::string(c.servers).substr(0, 5) : "000");
    // A rejected line stores no file, and the new record had none.
    EXPECT_EQ(server.LicenseFile, c.confirmed ? " /opt/adsk.lic" : "");
  }
}

TEST(LicenseFileLine, BeforeAnyServerWorksOnThePlaceholder) {
  UsageTables tables;
  // With no server read, CurrentServer is the placeholder; its empty host cannot match licsrv1, so
  // the placeholder is marked and ServerCount stays 0.
  ASSERT_TRUE(ParseLicenseFileLine("License file(s) on licsrv1: C:\\a.lic:", tables).ok());
  EXPECT_EQ(tables.ServerCount, 0);
  EXPECT_EQ(tables.Servers[0].HostName, "???");
  EXPECT_EQ(tables.Servers[0].Port, "000");

  // An empty token 3 equals the placeholder's empty host.
  UsageTables empty;
  ASSERT_TRUE(ParseLicenseFileLine("License file(s) on  : x.lic", empty).ok());
  EXPECT_EQ(empty.Servers[0].HostName, "");
  // The confirmed placeholder keeps its empty host and takes the text after the colon as its file.
  EXPECT_EQ(empty.Servers[0].LicenseFile, " x.lic");
}

TEST(LicenseFileLine, FewerThanFourTokensFailAndChangeNothing) {
  // A bare prefix, blanks around it, or a trailing tab: none reaches a fourth token, so each line
  // fails before the record is touched.
  for (const char* line : {"License file(s) on", "  License file(s)  ", "License file(s) on\t"}) {
    SCOPED_TRACE(line);
    UsageTables tables = OneServer();
    EXPECT_FALSE(ParseLicenseFileLine(line, tables).ok());
    EXPECT_EQ(tables.CurrentServer().HostName, "LICSRV1");
    EXPECT_EQ(tables.CurrentServer().Port, "27000");
    EXPECT_EQ(tables.CurrentServer().LicenseFile, "");
  }
}

}  // namespace
}  // namespace quorin
