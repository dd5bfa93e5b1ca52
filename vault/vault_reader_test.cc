/*
 * Checks the Vault reader against a fake platform whose clock, files and shares the tests set up.
 * Each fixture test puts a log or share in place, runs one ReadVaultUsers cycle and compares the
 * result in its "#"/"|" text form. The table rows replay whole logs built by LogLine, and each row
 * traces one rule of acquiring, releasing, licence matching or parse failure. VaultFieldValue and
 * ParseVaultLogLine are also tested on their own, including the readable-length limit.
 */
#include "vault/vault_reader.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/fake_platform.h"

namespace quorin {
namespace {

// The fake's clock stands at 2026-05-12; the default store puts two
// backslashes after the server name.
const std::string kFolder = R"(\\vault01\\c$\ProgramData\Autodesk\VaultServer\FileStore)";
const std::string kTodaysLog = kFolder + R"(\AVFS-log-20260512.txt)";
const std::string kTodaysVlog = kFolder + R"(\vlog-20260512.txt)";

// Placeholder rows in text form. The first two carry a message as User and "----" in the other
// fields. With no server, every field is "----", because that placeholder's User is the same field
// text.
const char kNoUsers[] = "No Vault Users Logged#----#----#----#----#----#|";
const char kNoDataFile[] = "No Vault Data file#----#----#----#----#----#|";
const char kNoServer[] = "----#----#----#----#----#----#|";

// A log line of the Vault server, ended by CR LF.
std::string LogLine(const std::string& event, const std::string& user,
                    const std::string& license, const std::string& time = "08:00:00") {
  // The userid is always "u-" plus the user and the host is fixed. That lets Held() rebuild the
  // expected entry from the user, licence and time alone.
  return "2026-05-12 " + time + " " + event + " (username=" + user + ") (license=" + license +
         ") (userid=u-" + user + ") (host=10.0.0.7)\r\n";
}
std::string Acquired(const std::string& user, const std::string& license,
                     const std::string& time = "08:00:00") {
  return LogLine("Acquired", user, license, time);
}
std::string Releasing(const std::string& user, const std::string& license) {
  return LogLine("Releasing", user, license, "09:00:00");
}

// The entry text an Acquired() line gives.
std::string Held(const std::string& user, const std::string& license,
                 const std::string& time = "08:00:00") {
  // Word1 and Word2 are the first two blank-separated words of the line, here the date and the
  // time that LogLine writes.
  return user + "#2026-05-12#" + time + "#" + license + "#10.0.0.7#u-" + user + "#|";
}

class VaultReaderTest : public ::testing::Test {
 protected:
  // The fixture server "vault01" has its C$ share present. ReadVaultUsers therefore gets past the
  // reachability check unless a test blocks the share or clears the server.
  VaultReaderTest() {
    config.VaultServer = "vault01";
    platform.directories.insert(R"(\\vault01\C$)");
  }

  // One cycle's result in its text form.
  std::string Users() { return VaultUserListText(ReadVaultUsers(platform, config, state)); }

  FakePlatform platform;
  Config config;
  VaultState state;
};

TEST_F(VaultReaderTest, AnAcquiredLineBecomesOneEntryOfSixFields) {
  platform.PutFile(kTodaysLog,
                   "2026-05-12 08:01:15 Acquired (username=jsmith) (license=VLT-0001) "
                   "(userid=42) (host=10.0.0.7)\r\n");
  std::vector<VaultEntry> users = ReadVaultUsers(platform, config, state);
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].User, "jsmith");
  EXPECT_EQ(users[0].Word1, "2026-05-12");
  EXPECT_EQ(users[0].Word2, "08:01:15");
  EXPECT_EQ(users[0].License, "VLT-0001");
  EXPECT_EQ(users[0].Host, "10.0.0.7");
  EXPECT_EQ(users[0].UserId, "42");
  EXPECT_EQ(VaultUserListText(users), "jsmith#2026-05-12#08:01:15#VLT-0001#10.0.0.7#42#|");
}

// Example trace for "a line with both words frees a licence held by another": akim holds VLT-1. On
// jsmith's line, the Acquired step finds VLT-1 already held and adds nothing. The Releasing step
// then erases akim's entry, so the result is the no-users row.
TEST_F(VaultReaderTest, ReplaysTheLogIntoTheLicencesHeldNow) {
  struct Case {
    const char* name;
    std::string log;
    std::string expected;
  } cases[] = {
      {"empty log", "", kNoUsers},
      {"release frees the licence", Acquired("jsmith", "VLT-1") + Releasing("jsmith", "VLT-1"),
       kNoUsers},
      {"a held licence keeps its first user",
       Acquired("jsmith", "VLT-1") + Acquired("akim", "VLT-1", "08:05:00"), Held("jsmith", "VLT-1")},
      {"licences differing in letter case are one licence",
       Acquired("jsmith", "vlt-1") + Acquired("akim", "VLT-1"), Held("jsmith", "vlt-1")},
      {"a release in another letter case frees the licence",
       Acquired("jsmith", "vlt-1") + Releasing("jsmith", "Vlt-1"), kNoUsers},
      {"an unknown release changes nothing",
       Acquired("jsmith", "VLT-1") + Releasing("akim", "VLT-9"), Held("jsmith", "VLT-1")},
      {"a release removes only its own entry and keeps the order",
       Acquired("a", "VLT-1") + Acquired("b", "VLT-2") + Acquired("c", "VLT-3") +
           Releasing("b", "VLT-2"),
       Held("a", "VLT-1") + Held("c", "VLT-3")},
      {"a licence equal to another entry's field is a licence of its own",
       Acquired("akim", "VLT-1") + Acquired("jsmith", "u-akim") + Acquired("lee", "2026-05-12"),
       Held("akim", "VLT-1") + Held("jsmith", "u-akim") + Held("lee", "2026-05-12")},
      {"releasing a licence equal to another entry's field spares that entry",
       Acquired("akim", "VLT-1") + Acquired("jsmith", "u-akim") + Releasing("jsmith", "u-akim"),
       Held("akim", "VLT-1")},
      {"a line with both words adds and then removes",
       LogLine("Acquired then Releasing", "jsmith", "VLT-1"), kNoUsers},
      {"a line with both words frees a licence held by another",
       Acquired("akim", "VLT-1") + LogLine("Acquired Releasing", "jsmith", "VLT-1"), kNoUsers},
      {"the event words in any letter case",
       LogLine("ACQUIRED", "jsmith", "VLT-1") + LogLine("acquired", "akim", "VLT-2") +
           LogLine("rElEaSiNg", "jsmith", "VLT-1"),
       Held("akim", "VLT-2")},
      {"missing keys read as ***", "2026-05-12 08:00:00 Acquired nothing more\r\n",
       "***#2026-05-12#08:00:00#***#***#***#|"},
      {"a one-word line has an empty second word", "Acquired(license=VLT-1)\r\n",
       "***#Acquired(license=VLT-1)##VLT-1#***#***#|"},
      {"other lines are not parsed", "08:00 Started (host\r\n" + Acquired("jsmith", "VLT-1"),
       Held("jsmith", "VLT-1")},
      {"a key at the end of a line fails the read",
       Acquired("jsmith", "VLT-1") + "2026-05-12 08:10:00 Releasing (license=VLT-1) host\r\n",
       kNoDataFile},
      {"a key without its ) fails the read, also on a release",
       Acquired("jsmith", "VLT-1") + "2026-05-12 08:10:00 Releasing (license=VLT-1\r\n",
       kNoDataFile},
      {"lines end at CR, LF or CR LF",
       "2026-05-12 08:00:00 Acquired (username=a) (license=L1) (userid=1) (host=h)\r"
       "2026-05-12 08:00:01 Acquired (username=b) (license=L2) (userid=2) (host=h)\n"
       "2026-05-12 08:00:02 Releasing (username=a) (license=L1) (userid=1) (host=h)",
       "b#2026-05-12#08:00:01#L2#h#2#|"},
      {"# and | stay inside their fields",
       Acquired("a#b", "L|1") + Acquired("c|d", "L#2") + Releasing("a#b", "l|1"),
       Held("c|d", "L#2")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.PutFile(kTodaysLog, c.log);
    // ReadVaultUsers keeps the read position and the held licences in state.progress between
    // cycles. Resetting state makes each row replay its own log from the start rather than
    // continue from the previous row's log.
    state = VaultState();
    EXPECT_EQ(Users(), c.expected);
  }
}

TEST_F(VaultReaderTest, ReadsTodaysAvfsLogElseTodaysVlog) {
  platform.PutFile(kFolder + R"(\AVFS-log-20260511.txt)", Acquired("yesterday", "VLT-1"));
  // Only yesterday's AVFS log exists, so the path falls back to today's vlog, which is also
  // missing. The test expects the "No Vault Data file" row for that.
  EXPECT_EQ(Users(), kNoDataFile);

  platform.PutFile(kTodaysVlog, Acquired("vlog", "VLT-1"));
  EXPECT_EQ(Users(), Held("vlog", "VLT-1"));

  // With both of today's logs present, the AVFS log is read in preference to the vlog.
  platform.PutFile(kTodaysLog, Acquired("avfs", "VLT-1"));
  EXPECT_EQ(Users(), Held("avfs", "VLT-1"));
}

TEST_F(VaultReaderTest, AConfiguredStoreIsUsedAsWritten) {
  // A configured store is joined to the server after a single backslash, so no doubled backslash
  // appears. A non-empty store is never replaced.
  config.VaultStore = R"(d$\VaultLogs)";
  platform.PutFile(R"(\\vault01\d$\VaultLogs\AVFS-log-20260512.txt)", Acquired("jsmith", "VLT-1"));
  EXPECT_EQ(Users(), Held("jsmith", "VLT-1"));
  EXPECT_EQ(config.VaultStore, R"(d$\VaultLogs)");
}

TEST_F(VaultReaderTest, AnEmptyStoreBecomesTheDefaultStore) {
  Users();
  EXPECT_EQ(config.VaultStore, R"(\c$\ProgramData\Autodesk\VaultServer\FileStore)");
  EXPECT_EQ(config.VaultServer, "vault01");
}

TEST_F(VaultReaderTest, AnUnlistableShareMeansNoVaultServer) {
  platform.PutFile(kTodaysLog, Acquired("jsmith", "VLT-1"));
  // The log itself is readable, but the share check runs first. The server is renamed and the log
  // is never read.
  platform.unlistable.insert(R"(\\vault01\C$)");
  EXPECT_EQ(Users(), kNoServer);
  EXPECT_EQ(config.VaultServer, "No Vault Server");
}

TEST_F(VaultReaderTest, NoServerStaysNoServerUntilTheConfigurationSetsOne) {
  config.VaultServer = "";
  EXPECT_EQ(Users(), kNoServer);
  EXPECT_EQ(config.VaultServer, "No Vault Server");
  // After the first cycle VaultServer is no longer empty, so the second cycle tries to list "\\No
  // Vault Server\C$\". The fake lacks that share, and the failed listing keeps the placeholder.
  EXPECT_EQ(Users(), kNoServer);
  EXPECT_EQ(config.VaultServer, "No Vault Server");

  platform.PutFile(kTodaysLog, Acquired("jsmith", "VLT-1"));
  config.VaultServer = "vault01";
  EXPECT_EQ(Users(), Held("jsmith", "VLT-1"));
}

TEST_F(VaultReaderTest, AFailedReadLeavesTheServerAsConfigured) {
  // The line contains "Acquired" and then "host" with no ")" after it, so parsing fails. Only an
  // unreachable share renames the server, not a parse failure.
  platform.PutFile(kTodaysLog, "Acquired (host\r\n");
  EXPECT_EQ(Users(), kNoDataFile);
  EXPECT_EQ(config.VaultServer, "vault01");
}

TEST(VaultFieldValue, TakesTheTextAfterTheKeyAndOneCharacterUpToTheNextParenthesis) {
  struct Case {
    const char* line;
    const char* key;
    std::optional<std::string> expected;
  } cases[] = {
      {"x (username=jsmith) y", "username", "jsmith"},
      {"x (USERNAME:jsmith) y", "username", "jsmith"},
      {"x (username=jsmith) y", "userid", "***"},
      {"x (host=) y", "host", ""},
      {"x (host=a b) (c)", "host", "a b"},
      {"localhost (host=10.0.0.7)", "host", "(host=10.0.0.7"},  // the first occurrence
      {"x (host=10.0.0.7", "host", std::nullopt},
      {"x host=", "host", std::nullopt},
      {"x host", "host", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(VaultFieldValue(c.line, c.key), c.expected);
  }
}

TEST(VaultFieldValue, AValueEndingBeyondPosition32767Fails) {
  // "host=ab)" after `pad` characters puts the ")" at pad + 8.
  auto line = [](size_t pad) { return std::string(pad, 'x') + "host=ab)"; };
  // With 32,759 pad characters the ")" stands at 32,767, the last readable position. One more pad
  // character puts it at 32,768, and the read fails.
  EXPECT_EQ(VaultFieldValue(line(32759), "host"), "ab");
  EXPECT_EQ(VaultFieldValue(line(32760), "host"), std::nullopt);
  // Here the key and its ")" both lie far beyond the limit.
  EXPECT_EQ(VaultFieldValue(std::string(40000, 'x') + "host=ab)", "host"), std::nullopt);
}

TEST(ParseVaultLogLine, SetsTheWordsAndTheFourKeys) {
  VaultState state;
  // Keys are searched for wherever they stand, so their order in the line does not matter.
  ASSERT_TRUE(ParseVaultLogLine(
      "2026-05-12  Acquired (host=10.0.0.7) (userid=42) (license=VLT-1) (username=jsmith)", state));
  EXPECT_EQ(state.VaultWord1, "2026-05-12");
  EXPECT_EQ(state.VaultWord2, "");  // two blanks give an empty word
  EXPECT_EQ(state.VaultUser, "jsmith");
  EXPECT_EQ(state.VaultLicense, "VLT-1");
  EXPECT_EQ(state.VaultUserId, "42");
  EXPECT_EQ(state.VaultHost, "10.0.0.7");
  // Keys are read in the order username, license, userid, host. Here userid has no ")", so the
  // call returns false after VaultUser and VaultLicense have already taken "x" and "y".
  EXPECT_FALSE(ParseVaultLogLine("a b (username=x) (license=y) (userid", state));
}

}  // namespace
}  // namespace quorin
