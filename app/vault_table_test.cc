/*
 * Tests VaultTable and VaultLicencesHeld against a fake platform holding the Vault server's share,
 * today's Vault log and one reverse lookup. The fixture starts with six licence-checkout rows and
 * a count of 5, so each test can show the Vault rows replacing the rows but not the count. Each
 * case edits the server name and the log, then builds the table once and compares the exact HTML
 * or the licence count.
 */
#include "app/vault_table.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/fake_platform.h"

namespace quorin {
namespace {

// The path VaultTable is expected to read for the test date; each case erases it or puts its own
// text there.
const std::string kTodaysLog =
    R"(\\vault01\\c$\ProgramData\Autodesk\VaultServer\FileStore\AVFS-log-20260512.txt)";

// The header row exactly as VaultTableText writes it, columns in the order the cells of Row are
// given.
const char kHeader[] =
    "<table border=\"1\" >  <tr>    <th>Server</th>    <th>User</th>    <th>Start</th>"
    "    <th>Computer name</th>    <th>Host</th>    <th>LicN</th>  </tr>\r\n";
const char kClose[] = "</table><BR>\r\n";

// One expected row, its cells already escaped.
std::string Row(const std::vector<std::string>& cells) {
  std::string row = "  <tr>";
  for (const std::string& cell : cells) row += "    <td>" + cell + "</td>";
  return row + "  </tr>\r\n";
}

class VaultTableTest : public ::testing::Test {
 protected:
  VaultTableTest() {
    config.VaultServer = "vault01";
    platform.directories.insert(R"(\\vault01\C$)");
    platform.reverse[10u | 7u << 24] = "ws7.design.example.local";
    // The licence checkouts the Users page was built from.
    tables.Checkouts.resize(6);
    // A non-empty name in the last row, so a row surviving from the licence checkouts would show
    // up in the size and content checks.
    tables.Checkouts[5].UserName = "licence user";
    tables.CheckoutCount = 5;
  }

  std::string Table() { return VaultTable(platform, config, vault, tables); }

  FakePlatform platform;
  Config config;
  VaultState vault;
  UsageTables tables;
};

TEST_F(VaultTableTest, EachPlaceholderIsOneRowWithItsHostLookedUp) {
  struct Case {
    const char* name;
    const char* server;
    const char* log;  // nullptr: no log today
    std::string row;
  } cases[] = {
      {"no server", "", nullptr,
       Row({"No Vault Server", "----", "---- ----", "E2: ----", "----", "----"})},
      {"no log", "vault01", nullptr,
       Row({"vault01", "No Vault Data file", "---- ----", "E2: ----", "----", "----"})},
      {"nobody holds a licence", "vault01", "",
       Row({"vault01", "No Vault Users Logged", "---- ----", "E2: ----", "----", "----"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config.VaultServer = c.server;
    platform.files.erase(kTodaysLog);
    if (c.log != nullptr) platform.PutFile(kTodaysLog, c.log);
    // Each placeholder row still looks up its host "----", so exactly one socket start is expected
    // per table.
    int lookups = platform.sockets_started;
    EXPECT_EQ(Table(), kHeader + c.row + kClose);
    EXPECT_EQ(platform.sockets_started, lookups + 1);
  }
}

TEST_F(VaultTableTest, HoldersAreRowsInListOrderAndRefillTheCheckouts) {
  platform.PutFile(kTodaysLog,
                   "2026-05-12 08:01:15 Acquired (username=jsmith) (license=VLT-1) (userid=42) "
                   "(host=10.0.0.7)\r\n"
                   "2026-05-12 08:02:00 Acquired (username=akim) (license=VLT-2) (userid=43) "
                   "(host=10.0.0.8)\r\n");
  EXPECT_EQ(Table(), kHeader +
                         Row({"vault01", "jsmith", "2026-05-12 08:01:15",
                              "ws7.design.example.local", "42", "VLT-1"}) +
                         Row({"vault01", "akim", "2026-05-12 08:02:00", "E1: 10.0.0.8", "43",
                              "VLT-2"}) +
                         kClose);
  // One lookup per entry, each started and stopped, so none is left open.
  EXPECT_EQ(platform.sockets_started, 2);
  EXPECT_EQ(platform.sockets_stopped, 2);

  // Row 0 is the empty header record, then the two Vault entries; the five licence rows are gone
  // while CheckoutCount keeps 5.
  ASSERT_EQ(tables.Checkouts.size(), 3u);
  EXPECT_EQ(tables.CheckoutCount, 5);
  EXPECT_EQ(tables.Checkouts[0].UserName, "");
  const CheckoutRecord& akim = tables.Checkouts[2];
  EXPECT_EQ(akim.ServerHost, "vault01");
  EXPECT_EQ(akim.UserName, "akim");
  EXPECT_EQ(akim.StartTime, "2026-05-12 08:02:00");
  EXPECT_EQ(akim.UserHost, "E1: 10.0.0.8");
  EXPECT_EQ(akim.ServerPort, "43");
  EXPECT_EQ(akim.Linger, "VLT-2");
  // VaultRecord sets no Display, so it stays empty.
  EXPECT_EQ(akim.Display, "");
}

TEST_F(VaultTableTest, LicencesHeldCountOnlyRealEntries) {
  struct Case {
    const char* name;
    const char* server;
    const char* log;  // nullptr: no log today
    std::optional<size_t> held;
  } cases[] = {
      {"no server", "", nullptr, std::nullopt},
      {"no log", "vault01", nullptr, std::nullopt},
      {"a line that fails to parse", "vault01", "2026-05-12 08:01:15 Acquired (username=x\r\n",
       std::nullopt},
      {"nobody holds a licence", "vault01", "", 0},
      {"two held, one released", "vault01",
       "2026-05-12 08:01:15 Acquired (username=a) (license=VLT-1) (userid=1) (host=1)\r\n"
       "2026-05-12 08:01:16 Acquired (username=b) (license=VLT-2) (userid=2) (host=1)\r\n"
       "2026-05-12 08:01:17 Acquired (username=c) (license=VLT-3) (userid=3) (host=1)\r\n"
       "2026-05-12 09:00:00 Releasing (username=b) (license=vlt-2) (userid=2) (host=1)\r\n",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config.VaultServer = c.server;
    platform.files.erase(kTodaysLog);
    if (c.log != nullptr) platform.PutFile(kTodaysLog, c.log);
    // A fresh VaultState per case, so what an earlier case read cannot carry into the next.
    vault = VaultState();
    Table();
    EXPECT_EQ(VaultLicencesHeld(tables), c.held);
  }
}

TEST_F(VaultTableTest, ValuesAreEscapedAndKeepTheirHashesAndBars) {
  platform.PutFile(kTodaysLog,
                   "<i> a|b Acquired (username=<b>j#s|m</b>) (license=L#1|\"x\") (userid=4&2) "
                   "(host=#|)\r\n");
  // &, <, > and the double quote are escaped in every cell, while # and | pass through unchanged;
  // the host "#|" cannot be resolved, so its cell is "E2: #|".
  EXPECT_EQ(Table(), kHeader +
                         Row({"vault01", "&lt;b&gt;j#s|m&lt;/b&gt;", "&lt;i&gt; a|b", "E2: #|",
                              "4&amp;2", "L#1|&quot;x&quot;"}) +
                         kClose);
}

}  // namespace
}  // namespace quorin
