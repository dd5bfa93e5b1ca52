/*
 * Checks ServerStateText on its own and as the State column of ServersTable. Server builds a
 * record with a fixed port and the given member lines, vendor daemons and status error. The cases
 * cover a lone host, a triad with one line or all three, one host listed twice in two spellings, a
 * server with only an error, a vendor daemon that is down, and a server with nothing said, whose
 * text is empty.
 */
#include "html/server_state_cell.h"

#include "gtest/gtest.h"
#include "report/test_fields.h"
#include "html/page_tables.h"

namespace quorin {
namespace {

ServerRecord Server(const std::string& host_name, std::vector<MemberState> members,
                    std::vector<VendorState> vendors, const std::string& error = "") {
  ServerRecord server;
  server.HostName = TestField(host_name);
  server.Port = "27000";
  server.MemberStates = std::move(members);
  server.VendorStates = std::move(vendors);
  server.StatusError = TestField(error);
  return server;
}

TEST(ServerStateCell, MembersThenErrorThenVendorDaemons) {
  struct Case {
    const char* what;
    ServerRecord server;
    const char* text;
  };
  // Host names appear even with a single member line when the HostName is a triad, and with two
  // lines for the same host; only the lone-host cases go without them.
  const Case kCases[] = {
      {"a lone host needs no name",
       Server("LICSRV1", {{"licsrv1", "UP (MASTER) v11.18.2"}}, {{"adskflex", "UP v11.18.2"}}),
       "UP (MASTER) v11.18.2; adskflex UP v11.18.2"},
      {"a triad names each member, also when only one line came",
       Server("A,27000@B,27000@C", {{"b", "UP (MASTER) v11.13.0"}}, {}),
       "b: UP (MASTER) v11.13.0"},
      {"a triad with a member down",
       Server("H1,28000@H2,28000@H3",
              {{"h1", "UP v11.13.0"},
               {"h2", "UP (MASTER) v11.13.0"},
               {"h3", "Cannot connect to license server system. (-15,570:115)"}},
              {{"daemon", "UP v11.13.1"}}),
       "h1: UP v11.13.0; h2: UP (MASTER) v11.13.0; h3: Cannot connect to license server "
       "system. (-15,570:115); daemon UP v11.13.1"},
      {"one host that the report lists twice",
       Server("BVS15004", {{"BVS15004", "UP (MASTER) v11.12"}, {"bvs15004", "UP v11.12"}}, {}),
       "BVS15004: UP (MASTER) v11.12; bvs15004: UP v11.12"},
      {"a server that does not answer",
       Server("LICSRV2", {}, {}, "lmgrd is not running: License server machine is down."),
       "lmgrd is not running: License server machine is down."},
      {"a vendor daemon down",
       Server("LICSRV1", {{"licsrv1", "UP v11.7"}},
              {{"adskflex", "The desired vendor daemon is down. (-97,121)"}}),
       "UP v11.7; adskflex The desired vendor daemon is down. (-97,121)"},
      {"nothing said", Server("LICSRV3", {}, {}), ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ServerStateText(c.server), c.text);
  }
}

// Without the flag, or with false, the table has no State column; with true, a State header and
// cell follow Lic File.
TEST(ServerStateCell, TheStateColumnComesOnlyWhenAsked) {
  UsageTables tables;
  tables.Servers.push_back(Server("LICSRV1", {{"licsrv1", "UP v11.7"}}, {}));
  tables.Servers.back().LicenseFile = " C\\lic";
  const std::string without = ServersTable(tables);
  EXPECT_EQ(without, ServersTable(tables, false));
  EXPECT_EQ(without.find("State"), std::string::npos);
  EXPECT_EQ(ServersTable(tables, true),
            "<table border=\"1\" >  <tr>    <th>Name</td>    <th>Port</td>    <th>Lic File</td>"
            "    <th>State</td>  </tr>"
            "  <tr>    <td>LICSRV1</td>    <td>27000</td>    <td> C\\lic</td>"
            "    <td>UP v11.7</td>  </tr></table><BR>\r\n");
}

// A state line comes from another machine like every other value.
TEST(ServerStateCell, TheStateIsEscaped) {
  UsageTables tables;
  tables.Servers.push_back(
      Server("S", {{"s", "Cannot connect (\"<b>\" & more)"}}, {{"<i>", "UP"}}));
  const std::string table = ServersTable(tables, true);
  // The pieces are joined first and the whole cell is then escaped, so the vendor name "<i>" shows
  // as "&lt;i&gt; UP" after the "; ".
  EXPECT_NE(table.find("<td>Cannot connect (&quot;&lt;b&gt;&quot; &amp; more); &lt;i&gt; UP</td>"),
            std::string::npos)
      << table;
}

}  // namespace
}  // namespace quorin
