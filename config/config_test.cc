/*
 * Tests ReadConfig against a FakePlatform whose program directory is C:\Quorin, or /opt/quorin
 * with a '/' separator. The fixture feeds Quorin.ini text through it and checks the Config fields
 * it fills: numbers turned into milliseconds, strings, and the page, report, batch and log paths
 * built from HtmlPath. Reads within one test share one Config, so later reads show which fields
 * keep their earlier value, which fall back to a default, and that a refused file leaves every
 * field as it was. EnsureDirectory is tested separately, for making a path level by level and
 * running the message pump after each new level.
 */
#include "config/config.h"

#include <gtest/gtest.h>

#include "platform/fake_platform.h"

namespace quorin {
namespace {

class ReadConfigTest : public ::testing::Test {
 protected:
  // Made up front so the tests that give C:\Web as HtmlPath name a directory that exists on the
  // fake.
  ReadConfigTest() { platform_.MakeDirectories("C:\\Web"); }

  // Replaces the ini text and reads it into the same config_, so each call starts from the fields
  // the previous call left; the keep-or-reset tests below depend on this.
  Status Read(const std::string& ini) {
    platform_.files["C:\\Quorin\\Quorin.ini"] = ini;
    return ReadConfig(platform_, config_);
  }

  FakePlatform platform_;
  Config config_;
};

TEST_F(ReadConfigTest, ReadsEveryKey) {
  // Delay 2.5 gives 2500 ms and Interval 60 gives 60000 ms; VaultServer loses its quotes and its
  // trailing blank, while VaultStore keeps its leading backslash.
  ASSERT_TRUE(Read("Delay: 2.5\r\nInterval: 60\r\nSound: 0\r\nLogging: 2\r\n"
                   "Servers: 27000@a, 27000@b\r\nVaultServer: \"vault01\" \r\n"
                   "VaultStore: \\d$\\Store\r\nHtmlPath: C:\\Web\r\n")
                  .ok());
  EXPECT_EQ(config_.DelayMs, 2500);
  EXPECT_EQ(config_.IntervalMs, 60000);
  EXPECT_EQ(config_.Sound, 0);
  EXPECT_EQ(config_.Logging, 2);
  EXPECT_EQ(config_.ServerList, " 27000@a, 27000@b");  // taken as written
  EXPECT_EQ(config_.VaultServer, "vault01");
  EXPECT_EQ(config_.VaultStore, "\\d$\\Store");
  // HtmlPath gains a trailing separator, and each page, the report and the batch file below are
  // that directory plus a fixed name.
  EXPECT_EQ(config_.HtmlPath, "C:\\Web\\");
  EXPECT_EQ(config_.IniFile, "C:\\Quorin\\Quorin.ini");
  EXPECT_EQ(config_.ServersPage, "C:\\Web\\Quorin-Servers.htm");
  EXPECT_EQ(config_.ProductsPage, "C:\\Web\\Quorin-Products.htm");
  EXPECT_EQ(config_.UsersPage, "C:\\Web\\Quorin-Users.htm");
  EXPECT_EQ(config_.VaultPage, "C:\\Web\\Quorin-Vault.htm");
  EXPECT_EQ(config_.ReportFile, "C:\\Web\\Quorin.txt");
  EXPECT_EQ(config_.BatchFile, "C:\\Web\\Quorin.bat");
  // A log file is named only because HtmlPath is given here; in the tests without HtmlPath,
  // LogFile stays empty.
  EXPECT_EQ(config_.LogFile, "C:\\Web\\z_Log_2026-05-12.log");
}

// 0.0005 s is 0.5 ms and 0.0015 s is 1.5 ms: halves go to the even neighbour, 0 and 2. Blanks or
// tabs around the number, a missing whole or fraction part, and a leading plus are all accepted.
TEST_F(ReadConfigTest, SecondsMayHaveAFractionAndAreRoundedHalfToEven) {
  struct Case {
    const char* value;
    int32_t ms;
  } cases[] = {{"2.5", 2500},    {" 10 ", 10000}, {"\t7\t", 7000}, {"0.0005", 0},
               {"0.0015", 2},    {".5", 500},     {"3.", 3000},     {"+4", 4000},
               {"-1", 0}};  // a negative delay counts as 0
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_TRUE(Read(std::string("Delay:") + c.value + "\r\n").ok());
    EXPECT_EQ(config_.DelayMs, c.ms);
  }
}

// Every number key refuses what is not a number of its form, naming the key,
// and keeps the whole configuration as it was.
TEST_F(ReadConfigTest, ValuesThatAreNotNumbersAreRefusedNamingTheKey) {
  // The baseline that each failing case must leave intact; no Servers key is given, so ServerList
  // stays empty from here on.
  ASSERT_TRUE(Read("Delay: 7\r\nInterval: 60\r\nSound: 0\r\nServerState: 1\r\n").ok());
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"Delay: abc", "\"Delay:\" is not a number: \"abc\""},
      {"Delay:", "\"Delay:\" is not a number"},
      {"Delay: 10 seconds", "\"Delay:\" is not a number: \"10 seconds\""},
      {"Delay: 1 5", "\"Delay:\" is not a number"},
      {"Delay: &H10", "\"Delay:\" is not a number"},
      {"Delay: 1e3", "\"Delay:\" is not a number"},
      {"Delay: 1.2.3", "\"Delay:\" is not a number"},
      {"Interval:", "\"Interval:\" is not a number"},
      {"Interval: -", "\"Interval:\" is not a number"},
      {"Interval: .", "\"Interval:\" is not a number"},
      {"Timeout: 5m", "\"Timeout:\" is not a number"},
      {"ServerState: yes", "\"ServerState:\" is not a whole number: \"yes\""},
      {"Sound: 0.5", "\"Sound:\" is not a whole number"},
      {"Logging: on", "\"Logging:\" is not a whole number"},
      {"History: 30 days", "\"History:\" is not a whole number"},
      {"Glance: yes", "\"Glance:\" is not a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // "Servers: changed" comes before the bad line, so an empty ServerList afterwards shows that
    // no key of the refused file was applied, not even one read before the error.
    Status status = Read(std::string("Servers: changed\r\n") + c.line + "\r\n");
    ASSERT_FALSE(status.ok());
    // Matched as a substring, so the cases that give only the key part still pass when the message
    // also quotes the value.
    EXPECT_NE(status.message().find(c.message), std::string::npos) << status.message();
    EXPECT_EQ(config_.DelayMs, 7000);
    EXPECT_EQ(config_.IntervalMs, 60000);
    EXPECT_EQ(config_.Sound, 0);
    EXPECT_EQ(config_.ServerState, 1);
    EXPECT_EQ(config_.ServerList, "");
  }
}

TEST_F(ReadConfigTest, ASemicolonInTheFirstFiveCharactersMakesAComment) {
  // ";Servers: x" has its semicolon at the first character and "    ;Servers: y" at the fifth, so
  // both lines are skipped; in "VaultServer: a;b" it lies further on and stays in the value.
  ASSERT_TRUE(Read("Servers: keep\r\n;Servers: x\r\n    ;Servers: y\r\nVaultServer: a;b\r\n").ok());
  EXPECT_EQ(config_.ServerList, " keep");
  EXPECT_EQ(config_.VaultServer, "a;b");
}

TEST_F(ReadConfigTest, KeysMatchInAnyCaseAnywhereAndTheLastLineWins) {
  // "  my delay: 3" sets Delay because the key is found inside the line, but the later "DELAY: 4"
  // overrides it; "sound:0" needs no blank after the colon.
  ASSERT_TRUE(Read("  my delay: 3\r\nDELAY: 4\r\nsound:0\r\n").ok());
  EXPECT_EQ(config_.DelayMs, 4000);
  EXPECT_EQ(config_.Sound, 0);
}

TEST_F(ReadConfigTest, MissingKeysKeepTheirValueButSoundAndLoggingFallBackToOne) {
  ASSERT_TRUE(Read("Delay: 7\r\nSound: 0\r\nLogging: 0\r\nServers: s\r\n").ok());
  // An empty file: Delay and Servers keep 7000 and " s" from the read above, while Sound and
  // Logging, both set to 0 there, return to 1.
  ASSERT_TRUE(Read("").ok());
  EXPECT_EQ(config_.DelayMs, 7000);
  EXPECT_EQ(config_.ServerList, " s");
  EXPECT_EQ(config_.Sound, 1);
  EXPECT_EQ(config_.Logging, 1);
}

TEST_F(ReadConfigTest, QuotedHtmlPathEqualsThePlainOneWithItsSeparator) {
  ASSERT_TRUE(Read("HtmlPath:  \"C:\\Web\"  \r\n").ok());
  EXPECT_EQ(config_.HtmlPath, "C:\\Web\\");
  ASSERT_TRUE(Read("HtmlPath:\r\n").ok());
  EXPECT_EQ(config_.HtmlPath, "\\");  // the root of the current drive
}

TEST_F(ReadConfigTest, PlaceholdersExpandInAnyLetterCase) {
  platform_.env["APPDATA"] = "C:\\Users\\ann\\AppData";
  platform_.env["USERNAME"] = "ann";
  // %appdata% and %UserName% match APPDATA and USERNAME despite their case, and the expanded path
  // still gets its trailing separator.
  ASSERT_TRUE(Read("HtmlPath: %appdata%\\Quorin\\%UserName%\r\n").ok());
  EXPECT_EQ(config_.HtmlPath, "C:\\Users\\ann\\AppData\\Quorin\\ann\\");
  ASSERT_TRUE(Read("HtmlPath: %TEMP%\\q\r\n").ok());  // unset: empty
  EXPECT_EQ(config_.HtmlPath, "\\q\\");
}

// A value with no drive and no leading separator is joined to C:\Quorin, also when a placeholder
// expands to such a value; a drive path and a \\server\share path stay as given. Metrics follows
// the same rule without a trailing separator, and stays empty when absent.
TEST_F(ReadConfigTest, RelativePathsAreTakenFromTheProgramDirectoryOnce) {
  platform_.env["USERNAME"] = "ann";
  struct Case {
    const char* line;
    const char* html_path;
    const char* metrics;
  } cases[] = {
      {"HtmlPath: html", "C:\\Quorin\\html\\", ""},
      {"HtmlPath: %USERNAME%\\web", "C:\\Quorin\\ann\\web\\", ""},
      {"HtmlPath: D:\\web", "D:\\web\\", ""},
      {"HtmlPath: \\\\srv\\share\\web", "\\\\srv\\share\\web\\", ""},
      {"HtmlPath: C:\\Web\r\nMetrics: quorin.prom", "C:\\Web\\", "C:\\Quorin\\quorin.prom"},
      {"HtmlPath: C:\\Web\r\nMetrics: \"C:\\textfile\\quorin.prom\"", "C:\\Web\\",
       "C:\\textfile\\quorin.prom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(Read(std::string(c.line) + "\r\n").ok());
    EXPECT_EQ(config_.HtmlPath, c.html_path);
    EXPECT_EQ(config_.MetricsFile, c.metrics);
    // Read again, the path does not move: the derived paths are absolute.
    ASSERT_TRUE(Read(std::string(c.line) + "\r\n").ok());
    EXPECT_EQ(config_.HtmlPath, c.html_path);
  }
}

TEST_F(ReadConfigTest, OptionalKeysFallBackToTheirDefaultsWhenRemoved) {
  // The quotes around DebugLog's first path are dropped and the "; " between its two paths is
  // kept; DenialsPage lies in the program directory because no HtmlPath is given.
  ASSERT_TRUE(Read("Timeout: 90\r\nHistory: 30\r\nServerState: 1\r\nMetrics: C:\\m.prom\r\n"
                   "DebugLog: \"\\\\lic1\\adsk\\debug.log\"; D:\\b.log\r\nGlance: 1\r\n").ok());
  EXPECT_EQ(config_.Glance, 1);
  EXPECT_EQ(config_.TimeoutMs, 90000);
  EXPECT_EQ(config_.History, 30);
  EXPECT_EQ(config_.ServerState, 1);
  EXPECT_EQ(config_.MetricsFile, "C:\\m.prom");
  EXPECT_EQ(config_.DebugLog, "\\\\lic1\\adsk\\debug.log; D:\\b.log");
  EXPECT_EQ(config_.DenialsPage, "C:\\Quorin\\Quorin-Denials.htm");
  // A file with none of the optional keys: each one returns to its default, Timeout to 300000 ms
  // and the others to 0 or empty, unlike Delay or Servers, which keep their last value.
  ASSERT_TRUE(Read("Servers: 27000@a\r\n").ok());
  EXPECT_EQ(config_.TimeoutMs, 300000);
  EXPECT_EQ(config_.History, 0);
  EXPECT_EQ(config_.ServerState, 0);
  EXPECT_EQ(config_.MetricsFile, "");
  EXPECT_EQ(config_.DebugLog, "");
  EXPECT_EQ(config_.Glance, 0);
  // 99999 is refused for History.
  EXPECT_FALSE(Read("History: 99999\r\n").ok());
}

TEST_F(ReadConfigTest, WithoutHtmlPathEverythingLivesInTheProgramDirectoryAndNothingIsLogged) {
  // Without HtmlPath the derived paths use C:\Quorin\, and LogFile stays empty even though Logging
  // falls back to 1.
  ASSERT_TRUE(Read("Delay: 1\r\n").ok());
  EXPECT_EQ(config_.HtmlPath, "C:\\Quorin\\");
  EXPECT_EQ(config_.UsersPage, "C:\\Quorin\\Quorin-Users.htm");
  EXPECT_EQ(config_.BatchFile, "C:\\Quorin\\Quorin.bat");
  EXPECT_EQ(config_.LogFile, "");
}

TEST_F(ReadConfigTest, OutOfRangeNumbersFailAndKeepTheConfigurationAsItWas) {
  ASSERT_TRUE(Read("Servers: first\r\nHtmlPath: C:\\Web\r\n").ok());
  // Each value must be refused as out of range; for example 2147484 s is 2,147,484,000 ms, above
  // 2,147,483,647, the largest int32_t, and 32768 is one above the largest int16_t.
  const char* bad[] = {"Delay: 2147484\r\n", "Interval: 10000000000\r\n", "Sound: 32768\r\n",
                       "Logging: -40000\r\n"};
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    // The bad line sits between two Servers lines; ServerList staying " first" shows that neither
    // "second" before it nor "never" after it was applied, and ReportFile keeps its C:\Web path.
    Status status = Read(std::string("Servers: second\r\n") + line + "Servers: never\r\n");
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.message().find("out of range"), std::string::npos);
    EXPECT_EQ(config_.ServerList, " first");
    EXPECT_EQ(config_.ReportFile, "C:\\Web\\Quorin.txt");
  }
}

// Removed while the program runs, "HtmlPath:" no longer names a directory:
// the batch file, the report and the pages all move back to the program
// directory together, and the log stops.
TEST_F(ReadConfigTest, RemovingHtmlPathMovesEveryPathBackTogether) {
  ASSERT_TRUE(Read("HtmlPath: C:\\Web\r\n").ok());
  ASSERT_TRUE(Read("Delay: 1\r\n").ok());
  EXPECT_EQ(config_.HtmlPath, "C:\\Quorin\\");
  EXPECT_EQ(config_.ReportFile, "C:\\Quorin\\Quorin.txt");
  EXPECT_EQ(config_.BatchFile, "C:\\Quorin\\Quorin.bat");
  EXPECT_EQ(config_.LogFile, "");
}

// cmd.exe runs the query line on Windows: a server list with a character of
// its syntax is refused, naming the character.
TEST_F(ReadConfigTest, OnWindowsAServerListWithCmdSyntaxIsRefused) {
  // Each of these characters after a valid server entry fails the read, and the message quotes the
  // character.
  for (const char* c : {"&", "|", "<", ">", "^", "%", "\""}) {
    SCOPED_TRACE(c);
    Status status = Read(std::string("Servers: 27000@a") + c + "dir\r\n");
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.message().find(std::string("\"Servers:\" holds the character ") + c),
              std::string::npos)
        << status.message();
  }
  // Semicolons and commas between servers are not among the refused characters.
  ASSERT_TRUE(Read("Servers: 27000@a;27000@b,27000@c,27000@d\r\n").ok());
}

TEST_F(ReadConfigTest, AMissingFileFailsNamingIt) {
  // The fixture has not put an ini file on the fake yet, so this read finds none.
  Status status = ReadConfig(platform_, config_);
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.message().find("C:\\Quorin\\Quorin.ini"), std::string::npos);
  EXPECT_NE(status.message().find("not found"), std::string::npos);
}

TEST_F(ReadConfigTest, ANegativeDelayCountsAsZero) {
  ASSERT_TRUE(Read("Delay: -5\r\n").ok());
  EXPECT_EQ(config_.DelayMs, 0);
}

TEST_F(ReadConfigTest, LoneLineFeedsEndLinesToo) {
  ASSERT_TRUE(Read("Delay: 3\nInterval: 4\rSound: 0").ok());
  EXPECT_EQ(config_.DelayMs, 3000);
  EXPECT_EQ(config_.IntervalMs, 4000);
  EXPECT_EQ(config_.Sound, 0);
}

TEST_F(ReadConfigTest, TheHiddenWindowExistsAfterARead) {
  // The status is ignored: the window is expected even after reading an empty file.
  Read("");
  EXPECT_TRUE(platform_.window_exists);
}

TEST(EnsureDirectory, CreatesEveryMissingLevelTopDown) {
  FakePlatform platform;
  // C:\a, C:\a\b and C:\a\b\c are all missing and are made in that order; the second call finds
  // every level present and adds no pump.
  ASSERT_TRUE(EnsureDirectory(platform, "C:\\a\\b\\c\\").ok());
  EXPECT_TRUE(platform.DirectoryExists("C:\\a"));
  EXPECT_TRUE(platform.DirectoryExists("C:\\a\\b\\c"));
  EXPECT_EQ(platform.message_pumps, 3);  // once after each directory made
  ASSERT_TRUE(EnsureDirectory(platform, "C:\\a\\b\\c\\").ok());
  EXPECT_EQ(platform.message_pumps, 3);
}

TEST(EnsureDirectory, LeavesPathsWithoutSeparatorAlone) {
  FakePlatform platform;
  // A path with no separator has no level to make; the fake's directory set holds a single entry
  // afterwards.
  EXPECT_TRUE(EnsureDirectory(platform, "relative").ok());
  EXPECT_EQ(platform.directories.size(), 1u);
}

TEST(EnsureDirectory, StartsANetworkPathAtItsShare) {
  FakePlatform platform;
  platform.MakeDirectories("\\\\srv\\share");
  // Only \\srv\share was made beforehand; the call succeeds by adding web under it.
  ASSERT_TRUE(EnsureDirectory(platform, "\\\\srv\\share\\web\\").ok());
  EXPECT_TRUE(platform.DirectoryExists("\\\\srv\\share\\web"));
}

TEST(EnsureDirectory, FailsWhenALevelCannotBeMade) {
  FakePlatform platform;
  // Making C:\a\b is set to fail, and the call fails with a message naming that level.
  platform.fail_write = [](const std::string& path) { return path == "C:\\a\\b"; };
  Status status = EnsureDirectory(platform, "C:\\a\\b\\c");
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.message().find("C:\\a\\b"), std::string::npos);
}

TEST(ReadConfigPosix, HtmlPathGetsASlash) {
  // A '/'-separated fake whose ini file is under /opt/quorin; HtmlPath still gets a trailing
  // separator, here '/', and UncRoot is handed to the platform's unc_root.
  FakePlatform platform('/');
  platform.MakeDirectories("/srv/web");
  platform.files["/opt/quorin/Quorin.ini"] = "HtmlPath: /srv/web\nUncRoot: /media/shares\n";
  Config config;
  ASSERT_TRUE(ReadConfig(platform, config).ok());
  EXPECT_EQ(config.HtmlPath, "/srv/web/");
  EXPECT_EQ(config.UsersPage, "/srv/web/Quorin-Users.htm");
  EXPECT_EQ(platform.unc_root, "/media/shares");

  // sh gets the server list quoted: nothing in it is refused.
  platform.files["/opt/quorin/Quorin.ini"] = "Servers: 27000@a;touch x&$(id)|\"'%\n";
  ASSERT_TRUE(ReadConfig(platform, config).ok());
  // The value is stored exactly as written, leading blank included.
  EXPECT_EQ(config.ServerList, " 27000@a;touch x&$(id)|\"'%");

  // A relative HtmlPath is joined to /opt/quorin; the absolute Metrics path is kept as given.
  platform.files["/opt/quorin/Quorin.ini"] = "HtmlPath: web\nMetrics: /var/lib/prom/q.prom\n";
  ASSERT_TRUE(ReadConfig(platform, config).ok());
  EXPECT_EQ(config.HtmlPath, "/opt/quorin/web/");
  EXPECT_EQ(config.MetricsFile, "/var/lib/prom/q.prom");
}

}  // namespace
}  // namespace quorin
