#include "app/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake_platform.h"

namespace quorin {
namespace {

const char kLog[] = "C:\\Quorin\\Quorin-Messages.log";

TEST(Tell, SomeoneThereSeesTheBoxAndNoLogIsWritten) {
  FakePlatform platform;
  Tell(platform, "Quorin already running");
  EXPECT_EQ(platform.messages, std::vector<std::string>{"Quorin already running"});
  EXPECT_EQ(platform.files.count(kLog), 0u);
}

// Either way of saying that nobody is there: the platform's own answer, or
// the tests' switch.
TEST(Tell, NobodyThereAppendsTimedLinesInsteadOfABox) {
  for (bool by_switch : {false, true}) {
    SCOPED_TRACE(by_switch ? "switch" : "window station");
    FakePlatform platform;
    if (by_switch) {
      platform.env[kUnattendedVariable] = "1";
    } else {
      platform.interactive = false;
    }
    platform.files[kLog] = "2026-05-11 08:00:00 Quorin Ended\r\n";
    Tell(platform, "Quorin cannot start: line one\r\nline two");
    platform.Advance(1000);
    Tell(platform, "Quorin already running");
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(platform.files[kLog],
              "2026-05-11 08:00:00 Quorin Ended\r\n"
              "2026-05-12 10:30:00 Quorin cannot start: line one  line two\r\n"
              "2026-05-12 10:30:01 Quorin already running\r\n");
  }
}

TEST(MessageLog, GoesBesideTheProgramOnEitherSeparator) {
  FakePlatform platform('/');
  platform.interactive = false;
  Tell(platform, "Quorin Ended");
  EXPECT_EQ(platform.files["/opt/quorin/Quorin-Messages.log"], "2026-05-12 10:30:00 Quorin Ended\r\n");
}

// A log the next line would take to 1 MB keeps its newer half, cut at a
// line's start, and the new line after it: it never reaches the limit and
// never begins with half a line.
TEST(MessageLog, ALogAtTheLimitDropsItsOlderHalf) {
  FakePlatform platform;
  const std::string old_line = "2026-01-01 00:00:00 an older message of some length\r\n";
  std::string log;
  while (log.size() < kMessageLogLimit - 10) log += old_line;
  log.replace(0, 7, "FIRST  ");  // marks the oldest line
  platform.files[kLog] = log;
  ASSERT_TRUE(AppendToMessageLog(platform, "the newest").ok());
  const std::string& kept = platform.files[kLog];
  EXPECT_LT(kept.size(), kMessageLogLimit);
  EXPECT_GE(kept.size(), kMessageLogLimit / 2 - old_line.size());
  EXPECT_EQ(kept.find("FIRST"), std::string::npos);
  EXPECT_EQ(kept.substr(0, old_line.size()), old_line);
  EXPECT_EQ(kept.substr(kept.size() - 32), "2026-05-12 10:30:00 the newest\r\n");
}

TEST(MessageLog, BelowTheLimitNothingIsDropped) {
  FakePlatform platform;
  const std::string almost(kMessageLogLimit - 100, 'x');
  platform.files[kLog] = almost;
  ASSERT_TRUE(AppendToMessageLog(platform, "short").ok());
  EXPECT_EQ(platform.files[kLog], almost + "2026-05-12 10:30:00 short\r\n");
}

TEST(MessageLog, AFailedWriteIsReported) {
  FakePlatform platform;
  platform.fail_write = [](const std::string& path) { return path == kLog; };
  EXPECT_FALSE(AppendToMessageLog(platform, "lost").ok());
}

}  // namespace
}  // namespace quorin
