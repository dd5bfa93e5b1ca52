// The program when nobody can see a window (a scheduled task with nobody
// logged on): messages go to the message log, nothing waits for a click, and
// a start waits for an HTML directory that is not there yet.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "platform/fake_platform.h"

namespace quorin {
namespace {

const char kIni[] = "C:\\Quorin\\Quorin.ini";
const char kLog[] = "C:\\Quorin\\Quorin-Messages.log";

class UnattendedTest : public ::testing::Test {
 protected:
  UnattendedTest() {
    platform_.interactive = false;
    platform_.files[kIni] = "Delay: 2\r\nInterval: 60\r\nSound: 0\r\nHtmlPath: \\\\web01\\pages\r\n";
    platform_.files["C:\\Quorin\\Quorin-Users.htm"] = "waiting";
  }

  // The lines of the message log, without their time.
  std::vector<std::string> Logged() {
    std::vector<std::string> lines;
    const std::string& log = platform_.files[kLog];
    for (size_t at = 0; at < log.size();) {
      size_t end = log.find("\r\n", at);
      lines.push_back(log.substr(at + 20, end - at - 20));
      at = end + 2;
    }
    return lines;
  }

  FakePlatform platform_;
  Program program_{platform_};
};

// Each start that ends at once ends with the same exit code as after the
// box, its message in the log instead.
TEST_F(UnattendedTest, AStartThatEndsLogsItsMessageAndExitsAsAfterTheBox) {
  struct Case {
    const char* name;
    const char* command_line;
    bool another_copy;
    const char* ini;  // replaces Quorin.ini when set
    int exit_code;
    const char* logged;
  } cases[] = {
      {"stop", "STOP", true, nullptr, 0, "Quorin Ended"},
      {"second copy", "", true, nullptr, 1, "Quorin already running"},
      {"broken configuration", "", false, "Interval: 99999999\r\n", 1,
       "Quorin cannot start: the value of \"Interval:\" is out of range"},
      {"one-cycle run without its directory", "", false, "Interval: 0\r\nHtmlPath: C:\\Missing\r\n",
       1, "Quorin cannot start: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform;
    platform.interactive = false;
    platform.command_line = c.command_line;
    platform.another_copy_running = c.another_copy;
    if (c.ini) platform.files[kIni] = c.ini;
    Program program(platform);
    EXPECT_EQ(program.StartUp(), c.exit_code);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(platform.ArmedTimers(), 0u);
    const std::string& log = platform.files[kLog];
    EXPECT_EQ(log.substr(0, 20), "2026-05-12 10:30:00 ");
    EXPECT_EQ(log.find(c.logged), 20u) << log;
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
  }
}

TEST_F(UnattendedTest, AStartOpensNoBrowser) {
  platform_.MakeDirectories("\\\\web01\\pages");
  EXPECT_FALSE(program_.StartUp().has_value());
  EXPECT_TRUE(platform_.opened.empty());
  EXPECT_TRUE(platform_.messages.empty());
  EXPECT_EQ(platform_.files.count("\\\\web01\\pages\\Quorin-Users.htm"), 1u);
  EXPECT_EQ(platform_.files.count(kLog), 0u);
}

// The share comes two and a half hours after the program: tried every
// Interval, the first failure and then one an hour logged, and once it is
// there the cycle begins as after any start.
TEST_F(UnattendedTest, AnHtmlDirectoryNotThereYetIsWaitedForEveryInterval) {
  ASSERT_FALSE(program_.StartUp().has_value());
  EXPECT_EQ(platform_.timer_intervals, std::vector<int32_t>{60000});
  for (int minute = 1; minute < 150; ++minute) {
    ASSERT_EQ(platform_.ArmedTimers(), 1u);
    ASSERT_TRUE(platform_.FireNextTimer());
  }
  EXPECT_EQ(platform_.timer_intervals, std::vector<int32_t>(150, 60000));
  const std::string waiting =
      "Quorin cannot start yet: the HTML directory \\\\web01\\pages\\ does not exist "
      "(\"HtmlPath:\" in C:\\Quorin\\Quorin.ini); trying again every 60 s";
  EXPECT_EQ(Logged(), std::vector<std::string>(3, waiting));
  EXPECT_TRUE(platform_.started.empty());

  platform_.MakeDirectories("\\\\web01\\pages");
  ASSERT_TRUE(platform_.FireNextTimer());
  EXPECT_EQ(Logged().back(), "Quorin started: \\\\web01\\pages\\ can be reached");
  EXPECT_EQ(platform_.timer_intervals.back(), 1000);  // the query timer
  EXPECT_EQ(platform_.files.count("\\\\web01\\pages\\Quorin.bat"), 1u);
  EXPECT_EQ(platform_.files["\\\\web01\\pages\\Quorin-Users.htm"], "waiting");
  EXPECT_TRUE(platform_.opened.empty());
  EXPECT_TRUE(platform_.messages.empty());
  ASSERT_TRUE(platform_.FireNextTimer());
  EXPECT_EQ(platform_.started, std::vector<std::string>{"\\\\web01\\pages\\Quorin.bat"});
}

// While it waits the last good configuration holds (an edit half made does
// not end the wait); once the directory is there, any other failure ends
// the start as it would have at once, with its message.
TEST_F(UnattendedTest, AWaitEndsOnlyWhenTheStartFailsForAnotherReason) {
  ASSERT_FALSE(program_.StartUp().has_value());
  platform_.files.erase(kIni);
  ASSERT_TRUE(platform_.FireNextTimer());
  EXPECT_EQ(platform_.ArmedTimers(), 1u);
  EXPECT_FALSE(platform_.window_closed);

  platform_.files[kIni] = "Interval: 60\r\nHtmlPath: \\\\web01\\pages\r\n";
  platform_.MakeDirectories("\\\\web01\\pages");
  platform_.fail_write = [](const std::string& path) { return path.find("Quorin.bat") != std::string::npos; };
  ASSERT_TRUE(platform_.FireNextTimer());
  EXPECT_TRUE(platform_.window_closed);
  EXPECT_EQ(platform_.ArmedTimers(), 0u);
  EXPECT_EQ(Logged().back().substr(0, 21), "Quorin cannot start: ");
  EXPECT_TRUE(platform_.messages.empty());
}

TEST(AttendedStart, AnHtmlDirectoryNotThereIsStillAMessageAndAnEnd) {
  FakePlatform platform;
  platform.files[kIni] = "Interval: 60\r\nHtmlPath: \\\\web01\\pages\r\n";
  Program program(platform);
  EXPECT_EQ(program.StartUp(), 1);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_NE(platform.messages[0].find("\\\\web01\\pages\\ does not exist"), std::string::npos);
  EXPECT_EQ(platform.ArmedTimers(), 0u);
  EXPECT_EQ(platform.files.count(kLog), 0u);
}

}  // namespace
}  // namespace quorin
