/*
 * Checks the batch text that starts a licence query: one line running the utility's "lmstat -a -c"
 * with the server list and sending its output to the report file, then "exit" and an empty line,
 * in the given line ends. WriteQueryBatch writes this text to BatchFile. RunQuery beeps when Sound
 * is on, moves to HtmlPath and starts the batch.
 */
#include "query/query_batch.h"

#include <gtest/gtest.h>

#include "platform/fake_platform.h"

namespace quorin {
namespace {

// Windows paths under a directory with a blank, so the quoting of the utility and report paths
// shows in each expected line.
Config WebConfig(const std::string& servers) {
  Config config;
  config.ServerList = servers;
  config.HtmlPath = "C:\\Web Pages\\";
  config.BatchFile = "C:\\Web Pages\\Quorin.bat";
  config.ReportFile = "C:\\Web Pages\\Quorin.txt";
  config.IniFile = "C:\\Quorin\\Quorin.ini";
  return config;
}

TEST(QueryBatch, IsThreeLinesWithBothPathsQuotedAndNoBlankInTheServers) {
  FakePlatform platform;
  platform.MakeDirectories("C:\\Web Pages");
  // The blanks around the comma go, while the trailing tab stays in the expected text.
  ASSERT_TRUE(WriteQueryBatch(platform, WebConfig(" 27000@a , 27000@b\t")).ok());
  EXPECT_EQ(platform.files["C:\\Web Pages\\Quorin.bat"],
            "\"C:\\Quorin\\lmutil.exe\" lmstat -a -c 27000@a,27000@b\t > "
            "\"C:\\Web Pages\\Quorin.txt\"\r\nexit\r\n\r\n");
}

TEST(QueryBatch, AnEmptyServerListLeavesTheArgumentOut) {
  // The arguments after the configuration are the utility's directory, the separator, the
  // utility's name and the line end: "D:\q", '\' and "lmutil.exe" give "D:\q\lmutil.exe".
  std::string text = QueryBatchText(WebConfig(""), "D:\\q", '\\', "lmutil.exe", "\r\n");
  EXPECT_EQ(text.substr(0, text.find('\r')),
            "\"D:\\q\\lmutil.exe\" lmstat -a -c  > \"C:\\Web Pages\\Quorin.txt\"");
}

TEST(QueryBatch, OnPosixIsAShellScriptWithSlashes) {
  Config config = WebConfig("27000@lic");
  config.HtmlPath = "/srv/web/";
  config.ReportFile = "/srv/web/Quorin.txt";
  EXPECT_EQ(QueryBatchText(config, "/opt/quorin", '/', "lmutil", "\n"),
            "\"/opt/quorin/lmutil\" lmstat -a -c '27000@lic' > \"/srv/web/Quorin.txt\"\nexit\n\n");
}

// On POSIX sh runs the line: the server list is one quoted word, so that
// nothing in it runs as a command and the utility gets it whole.
TEST(QueryBatch, OnPosixTheServerListIsOneShWord) {
  struct Case {
    const char* servers;
    const char* argument;
  } cases[] = {
      {"27000@a:27000@b", "'27000@a:27000@b'"},
      {" 27000@a ; touch /tmp/x", "'27000@a;touch/tmp/x'"},
      {"27000@a;touch\t/tmp/x", "'27000@a;touch\t/tmp/x'"},
      {"$(reboot)|`id`&\"x\"", "'$(reboot)|`id`&\"x\"'"},
      {"it's", "'it'\\''s'"},
      {"''", "''\\'''\\'''"},
      {"", ""},  // no argument at all, as on Windows
  };
  // Each single quote inside becomes '\'' and blanks drop out, but the tab of the third case
  // stays; "''" thus turns into an opening quote, two '\'' and a closing quote.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.servers);
    Config config = WebConfig(c.servers);
    config.ReportFile = "/w/Quorin.txt";
    EXPECT_EQ(QueryBatchText(config, "/q", '/', "lmutil", "\n"),
              std::string("\"/q/lmutil\" lmstat -a -c ") + c.argument +
                  " > \"/w/Quorin.txt\"\nexit\n\n");
  }
}

// The line writes the report where the reader looks for it.
TEST(QueryBatch, WritesTheReportTheReaderReads) {
  Config config = WebConfig("s");
  // The report goes to ReportFile itself, not into HtmlPath, although the two differ here.
  config.ReportFile = "C:\\Quorin\\Quorin.txt";
  const std::string text = QueryBatchText(config, "C:\\Quorin", '\\', "lmutil.exe", "\r\n");
  EXPECT_EQ(text.substr(0, text.find('\r')),
            "\"C:\\Quorin\\lmutil.exe\" lmstat -a -c s > \"C:\\Quorin\\Quorin.txt\"");
}

TEST(QueryBatch, AMissingHtmlDirectoryIsNamedInTheFailure) {
  FakePlatform platform;
  // No directory was made, so writing fails and the message names HtmlPath as configured, trailing
  // backslash included.
  Status status = WriteQueryBatch(platform, WebConfig("s"));
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.message().find("HTML directory C:\\Web Pages\\ does not exist"),
            std::string::npos);
}

TEST(RunQuery, BeepsWhenSoundIsOnAndStartsTheBatchInTheHtmlDirectory) {
  FakePlatform platform;
  platform.MakeDirectories("C:\\Web Pages");
  Config config = WebConfig("s");
  for (int16_t sound : {0, 1}) {
    config.Sound = sound;
    // Beeps are reset each round, so the count equals that round's Sound value alone.
    platform.beeps = 0;
    EXPECT_TRUE(RunQuery(platform, config).has_value());
    EXPECT_EQ(platform.beeps, sound);
  }
  EXPECT_EQ(platform.current_directory, "C:\\Web Pages\\");
  EXPECT_EQ(platform.started.back(), "C:\\Web Pages\\Quorin.bat");
}

TEST(RunQuery, IsSkippedWhenTheDirectoryOrTheStartFails) {
  FakePlatform platform;
  Config config = WebConfig("s");
  EXPECT_FALSE(RunQuery(platform, config).has_value());  // no directory
  platform.MakeDirectories("C:\\Web Pages");
  platform.start_fails = true;
  EXPECT_FALSE(RunQuery(platform, config).has_value());
  // A failed start leaves nothing in the fake platform's started list.
  EXPECT_TRUE(platform.started.empty());
}

}  // namespace
}  // namespace quorin
