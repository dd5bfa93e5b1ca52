#include "html/usage_log.h"

#include "gtest/gtest.h"
#include "report/test_fields.h"
#include "platform/fake_platform.h"
#include "text/text.h"

namespace quorin {
namespace {

constexpr char kHeader[] =
    "Time\tName\tHost\tDisp\tVers\tServ\tPort\tHand\tStrt\tLing\tFeat\tDesc\r\n";
constexpr char kLogFile[] = "C:\\Html\\z_Log_2026-05-12.log";

CheckoutRecord Checkout(const std::string& user) {
  return {TestField(user), TestField("PC-" + user), TestField("PC-" + user), "(v1.0)", "licsrv1", "27000", "301",
          "5/12/2026 09:05", "/", "87224ACD_2020_0F", "AutoCAD 2020"};
}

std::string Snapshot(const std::vector<CheckoutRecord>& checkouts) {
  std::string text;
  for (const CheckoutRecord& c : checkouts) text += LogLine(c);
  return text;
}

// One report step's worth of logging: the snapshot as the Users table
// collects it, then the write.
class UsageLogTest : public testing::Test {
 protected:
  UsageLogTest() {
    platform_.directories.insert("C:\\Html");
    config_.HtmlPath = "C:\\Html\\";
    config_.LogFile = kLogFile;
    platform_.now = {2026, 5, 12, 10, 30, 5};
  }

  Status Cycle(const std::vector<CheckoutRecord>& checkouts) {
    log_.LogText = Snapshot(checkouts);
    return WriteUsageLog(platform_, config_, log_);
  }

  std::string File(const std::string& path = kLogFile) {
    auto it = platform_.files.find(path);
    return it == platform_.files.end() ? "<no file>" : it->second;
  }

  FakePlatform platform_;
  Config config_;
  UsageLog log_;
};

TEST(LogLine, IsThePlaceholderAndElevenTabbedFields) {
  EXPECT_EQ(LogLine(Checkout("ann")),
            "***ann\tPC-ann\tPC-ann\t(v1.0)\tlicsrv1\t27000\t301\t5/12/2026 09:05\t/\t"
            "87224ACD_2020_0F\tAutoCAD 2020\r\n");
}

TEST_F(UsageLogTest, FirstSnapshotStartsTheFileWithItsHeader) {
  ASSERT_TRUE(Cycle({Checkout("ann"), Checkout("bob")}).ok());
  EXPECT_EQ(File(), std::string(kHeader) +
                        "10:30:05\tann\tPC-ann\tPC-ann\t(v1.0)\tlicsrv1\t27000\t301\t"
                        "5/12/2026 09:05\t/\t87224ACD_2020_0F\tAutoCAD 2020\r\n"
                        "10:30:05\tbob\tPC-bob\tPC-bob\t(v1.0)\tlicsrv1\t27000\t301\t"
                        "5/12/2026 09:05\t/\t87224ACD_2020_0F\tAutoCAD 2020\r\n");
  EXPECT_EQ(log_.LastLogText, Snapshot({Checkout("ann"), Checkout("bob")}));
  EXPECT_EQ(log_.LogText, "");
}

TEST_F(UsageLogTest, OnlyAChangedSnapshotIsWrittenAndThenWhole) {
  ASSERT_TRUE(Cycle({Checkout("ann"), Checkout("bob")}).ok());
  platform_.now.minute = 31;
  ASSERT_TRUE(Cycle({Checkout("ann"), Checkout("bob")}).ok());
  std::string after_same = File();
  EXPECT_EQ(after_same.find("10:31:05"), std::string::npos);

  CheckoutRecord moved = Checkout("bob");
  moved.Handle = "302";
  ASSERT_TRUE(Cycle({Checkout("ann"), moved}).ok());
  std::string added = File().substr(after_same.size());
  EXPECT_EQ(added, "10:31:05\tann\tPC-ann\tPC-ann\t(v1.0)\tlicsrv1\t27000\t301\t"
                   "5/12/2026 09:05\t/\t87224ACD_2020_0F\tAutoCAD 2020\r\n"
                   "10:31:05\tbob\tPC-bob\tPC-bob\t(v1.0)\tlicsrv1\t27000\t302\t"
                   "5/12/2026 09:05\t/\t87224ACD_2020_0F\tAutoCAD 2020\r\n");
}

TEST_F(UsageLogTest, NoCheckoutsSinceStartCreatesNoFile) {
  ASSERT_TRUE(Cycle({}).ok());
  EXPECT_EQ(File(), "<no file>");
}

TEST_F(UsageLogTest, LastCheckoutEndingAppendsNothing) {
  ASSERT_TRUE(Cycle({Checkout("ann")}).ok());
  std::string before = File();
  ASSERT_TRUE(Cycle({}).ok());
  EXPECT_EQ(File(), before);
  EXPECT_EQ(log_.LastLogText, "");
  // The same checkout coming back is a change again.
  ASSERT_TRUE(Cycle({Checkout("ann")}).ok());
  EXPECT_GT(File().size(), before.size());
}

// After midnight the configuration names the new day's file.
TEST_F(UsageLogTest, NewDayFileStartsWithTheHeaderAndOnlyOnChange) {
  ASSERT_TRUE(Cycle({Checkout("ann")}).ok());
  config_.LogFile = "C:\\Html\\z_Log_2026-05-13.log";
  platform_.now = {2026, 5, 13, 0, 0, 30};
  ASSERT_TRUE(Cycle({Checkout("ann")}).ok());
  EXPECT_EQ(File(config_.LogFile), "<no file>");
  ASSERT_TRUE(Cycle({Checkout("bob")}).ok());
  EXPECT_EQ(File(config_.LogFile).substr(0, sizeof kHeader - 1 + 12),
            std::string(kHeader) + "00:00:30\tbob");
}

TEST_F(UsageLogTest, ExistingFileEvenEmptyGetsNoHeader) {
  platform_.files[kLogFile] = "";
  ASSERT_TRUE(Cycle({Checkout("ann")}).ok());
  EXPECT_EQ(File().substr(0, 12), "10:30:05\tann");
}

// While logging is off, the last snapshot written is kept for comparison.
TEST_F(UsageLogTest, LoggingOffWritesNothingAndOnAgainComparesWithTheLastWritten) {
  ASSERT_TRUE(Cycle({Checkout("ann")}).ok());
  std::string before = File();
  for (int16_t off : {0, -1}) {
    config_.Logging = off;
    ASSERT_TRUE(Cycle({Checkout("bob")}).ok());
    EXPECT_EQ(File(), before);
  }
  config_.Logging = 1;
  ASSERT_TRUE(Cycle({Checkout("ann")}).ok());
  EXPECT_EQ(File(), before);
  ASSERT_TRUE(Cycle({Checkout("bob")}).ok());
  EXPECT_NE(File(), before);
}

TEST_F(UsageLogTest, NoLogFileConfiguredWritesNothing) {
  config_.LogFile = "";
  ASSERT_TRUE(Cycle({Checkout("ann")}).ok());
  EXPECT_TRUE(platform_.files.empty());
  EXPECT_EQ(log_.LastLogText, "");
}

TEST_F(UsageLogTest, FailedWriteFailsAndIsTriedAgainNextCycle) {
  platform_.fail_write = [](const std::string&) { return true; };
  EXPECT_FALSE(Cycle({Checkout("ann")}).ok());
  EXPECT_EQ(File(), "<no file>");
  EXPECT_EQ(log_.pending.size(), 1u);
  platform_.fail_write = nullptr;
  ASSERT_TRUE(Cycle({Checkout("ann")}).ok());
  EXPECT_EQ(File().substr(0, sizeof kHeader - 1 + 12), std::string(kHeader) + "10:30:05\tann");
}

// The header goes with a waiting snapshot only while its file is missing:
// a file made meanwhile (by another copy, or by hand) gets none in its
// middle, and one removed meanwhile gets it again.
TEST_F(UsageLogTest, AWaitingSnapshotHasTheHeaderOnlyWhenItsFileIsNew) {
  platform_.fail_write = [](const std::string&) { return true; };
  EXPECT_FALSE(Cycle({Checkout("ann")}).ok());
  platform_.fail_write = nullptr;
  platform_.PutFile(kLogFile, "made meanwhile\r\n");
  ASSERT_TRUE(Cycle({Checkout("ann")}).ok());
  EXPECT_EQ(File(), "made meanwhile\r\n10:30:05\t" + LogLine(Checkout("ann")).substr(3));

  platform_.fail_write = [](const std::string&) { return true; };
  EXPECT_FALSE(Cycle({Checkout("bob")}).ok());
  platform_.fail_write = nullptr;
  platform_.files.erase(kLogFile);
  ASSERT_TRUE(Cycle({Checkout("bob")}).ok());
  EXPECT_EQ(File(), std::string(kHeader) + "10:30:05\t" + LogLine(Checkout("bob")).substr(3));
}

// Every changed snapshot reaches the log exactly once, in order and with
// the time it was taken, however the failures fall; across midnight each
// snapshot goes to the day it was taken.
TEST_F(UsageLogTest, SnapshotsThatCouldNotBeAppendedWaitAndAreWrittenOnceInOrder) {
  struct Step {
    const char* user;  // the one checkout of the snapshot
    bool writable;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* expected;  // users in the log, in order
  } cases[] = {
      {"one failure", {{"ann", false}, {"ann", true}}, "ann"},
      {"unchanged while failing", {{"ann", false}, {"ann", false}, {"bob", true}}, "ann bob"},
      {"changes while failing", {{"ann", false}, {"bob", false}, {"ann", false}, {"ann", true}},
       "ann bob ann"},
      {"fails after a success", {{"ann", true}, {"bob", false}, {"bob", true}, {"cy", true}},
       "ann bob cy"},
      {"back to the written one", {{"ann", true}, {"bob", false}, {"ann", true}}, "ann bob ann"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform;
    platform.directories.insert("C:\\Html");
    platform.now = {2026, 5, 12, 10, 30, 0};
    UsageLog log;
    std::string users;
    for (const Step& step : c.steps) {
      platform.fail_write = [&](const std::string&) { return !step.writable; };
      log.LogText = Snapshot({Checkout(step.user)});
      EXPECT_EQ(WriteUsageLog(platform, config_, log).ok(), step.writable);
      platform.Advance(60000);
    }
    const std::string& file = platform.files[kLogFile];
    EXPECT_EQ(file.find(kHeader), 0u);
    for (size_t at = file.find("\r\n"); at + 2 < file.size(); at = file.find("\r\n", at + 2)) {
      const size_t user = at + 11;  // after CR LF and "hh:mm:ss" TAB
      users += (users.empty() ? "" : " ") + file.substr(user, file.find('\t', user) - user);
    }
    EXPECT_EQ(users, c.expected) << file;
    EXPECT_TRUE(log.pending.empty());
  }
}

TEST_F(UsageLogTest, ASnapshotWaitingPastMidnightGoesToTheDayItWasTaken) {
  platform_.fail_write = [](const std::string&) { return true; };
  EXPECT_FALSE(Cycle({Checkout("ann")}).ok());
  platform_.fail_write = nullptr;
  config_.LogFile = "C:\\Html\\z_Log_2026-05-13.log";
  platform_.now = {2026, 5, 13, 0, 0, 30};
  ASSERT_TRUE(Cycle({Checkout("bob")}).ok());
  EXPECT_EQ(File(kLogFile),
            std::string(kHeader) + "10:30:05\t" + LogLine(Checkout("ann")).substr(3));
  EXPECT_EQ(File(config_.LogFile),
            std::string(kHeader) + "00:00:30\t" + LogLine(Checkout("bob")).substr(3));
}

TEST_F(UsageLogTest, ALogBrokenForLongKeepsOnlyTheNewestSnapshotsWithinTheLimit) {
  platform_.fail_write = [](const std::string&) { return true; };
  CheckoutRecord big = Checkout("ann");
  log_.max_pending_bytes = 3000;
  big.Description = TestField(std::string(1000, 'x'));
  for (const char* user : {"ann", "bob", "cy", "dan"}) {
    big.UserName = user;
    Status status = Cycle({big});
    EXPECT_FALSE(status.ok());
  }
  EXPECT_LE(PendingBytes(log_), 3000u);
  EXPECT_GE(log_.pending.size(), 2u);
  ASSERT_FALSE(log_.pending.empty());
  EXPECT_EQ(log_.pending.back().stamped.substr(9, 3), "dan");
}

// A day's log held open all night (a spreadsheet on yesterday's file)
// holds back no snapshot of today's; each day's file gets its own in the
// order they were taken, yesterday's once it can.
TEST_F(UsageLogTest, ADayLogThatCannotBeWrittenHoldsBackNoOtherDay) {
  const std::string today = "C:\\Html\\z_Log_2026-05-13.log";
  platform_.fail_write = [](const std::string& path) { return path == kLogFile; };
  EXPECT_FALSE(Cycle({Checkout("ann")}).ok());
  platform_.now = {2026, 5, 12, 23, 59, 0};
  EXPECT_FALSE(Cycle({Checkout("bob")}).ok());
  config_.LogFile = today;
  platform_.now = {2026, 5, 13, 0, 1, 0};
  EXPECT_FALSE(Cycle({Checkout("cy")}).ok()) << "yesterday's file still cannot be written";
  EXPECT_EQ(File(today), std::string(kHeader) + "00:01:00\t" + LogLine(Checkout("cy")).substr(3));
  platform_.now = {2026, 5, 13, 0, 2, 0};
  EXPECT_FALSE(Cycle({Checkout("dan")}).ok());
  EXPECT_EQ(File(today), std::string(kHeader) + "00:01:00\t" + LogLine(Checkout("cy")).substr(3) +
                             "00:02:00\t" + LogLine(Checkout("dan")).substr(3));
  ASSERT_EQ(log_.pending.size(), 2u);

  platform_.fail_write = nullptr;
  platform_.now = {2026, 5, 13, 0, 3, 0};
  EXPECT_TRUE(Cycle({Checkout("dan")}).ok());
  EXPECT_EQ(File(), std::string(kHeader) + "10:30:05\t" + LogLine(Checkout("ann")).substr(3) +
                        "23:59:00\t" + LogLine(Checkout("bob")).substr(3));
  EXPECT_TRUE(log_.pending.empty());
}

// The cap is the memory the waiting snapshots hold, room included, and a
// waiting snapshot holds its stamped lines only.
TEST_F(UsageLogTest, TheCapCountsTheRoomOfWhatWaits) {
  platform_.fail_write = [](const std::string&) { return true; };
  log_.max_pending_bytes = 40000;
  std::vector<CheckoutRecord> many;
  for (int i = 0; i < 100; ++i) many.push_back(Checkout("user" + std::to_string(i)));
  for (int cycle = 0; cycle < 20; ++cycle) {
    // Snapshots of every size, so that buffers grown for a large one are
    // handed on to smaller ones.
    many.resize(10 + (cycle * 37) % 90, Checkout("x"));
    many[0].UserName = TestField("first" + std::to_string(cycle));
    EXPECT_FALSE(Cycle(many).ok());
    EXPECT_LE(PendingBytes(log_), log_.max_pending_bytes) << "cycle " << cycle;
    size_t room = 0;
    for (const PendingSnapshot& waiting : log_.pending) room += waiting.stamped.capacity();
    EXPECT_LE(room, PendingBytes(log_));
  }
  EXPECT_GE(log_.pending.size(), 2u);
}

// The last snapshot taken is held once while it waits: stamped, not also
// as LastLogText, which comes back once it is appended.
TEST_F(UsageLogTest, TheLastSnapshotIsHeldOnceWhileItWaits) {
  platform_.fail_write = [](const std::string&) { return true; };
  EXPECT_FALSE(Cycle({Checkout("ann"), Checkout("bob")}).ok());
  EXPECT_EQ(log_.LastLogText.capacity(), std::string().capacity());
  EXPECT_FALSE(Cycle({Checkout("ann"), Checkout("bob")}).ok());
  EXPECT_EQ(log_.pending.size(), 1u) << "an unchanged snapshot was taken again";
  EXPECT_FALSE(Cycle({Checkout("ann")}).ok());
  EXPECT_EQ(log_.pending.size(), 2u);
  platform_.fail_write = nullptr;
  ASSERT_TRUE(Cycle({Checkout("ann")}).ok());
  EXPECT_EQ(log_.LastLogText, Snapshot({Checkout("ann")}));
  EXPECT_EQ(File(), std::string(kHeader) + "10:30:05\t" + LogLine(Checkout("ann")).substr(3) +
                        "10:30:05\t" + LogLine(Checkout("bob")).substr(3) + "10:30:05\t" +
                        LogLine(Checkout("ann")).substr(3));
}

// The log of today as a restart finds it: the last snapshot it holds is
// the last one logged, so an unchanged one is not logged again.
TEST_F(UsageLogTest, ARestartTakesTheLastSnapshotOfTodaysLogAsLogged) {
  const std::string ann = "10:00:00\t" + LogLine(Checkout("ann")).substr(3);
  const std::string ann_bob = "10:05:00\t" + LogLine(Checkout("ann")).substr(3) + "10:05:00\t" +
                              LogLine(Checkout("bob")).substr(3);
  const std::string header = kHeader;
  // A long day: megabytes of earlier snapshots before the last, and a last
  // snapshot larger than the first piece of the file's end that is read.
  std::string earlier, large, large_snapshot;
  while (earlier.size() < (3u << 20)) earlier += "09:00:00\t" + LogLine(Checkout("cy")).substr(3);
  while (large.size() < (3u << 20)) {
    large += "10:05:00\t" + LogLine(Checkout("bob")).substr(3);
    large_snapshot += LogLine(Checkout("bob"));
  }
  struct Case {
    const char* name;
    bool exists;      // today's log is there
    std::string log;  // what it holds
    std::string last;
  } cases[] = {
      {"no log today", false, "", ""},
      {"the header only", true, header, ""},
      {"one snapshot", true, header + ann, Snapshot({Checkout("ann")})},
      {"two snapshots", true, header + ann + ann_bob, Snapshot({Checkout("ann"), Checkout("bob")})},
      {"lines ended by LF", true, header + ReplaceAll(ann, "\r\n", "\n"),
       Snapshot({Checkout("ann")})},
      {"after megabytes of the day", true, header + earlier + ann_bob,
       Snapshot({Checkout("ann"), Checkout("bob")})},
      {"a last snapshot of megabytes", true, header + earlier + large, large_snapshot},
      {"one snapshot of megabytes, the whole day", true, header + large, large_snapshot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform;
    platform.directories.insert("C:\\Html");
    if (c.exists) platform.files[kLogFile] = c.log;
    platform.files["C:\\Html\\z_Log_2026-05-11.log"] = std::string(kHeader) + ann_bob;
    UsageLog log;
    ASSERT_TRUE(ResumeUsageLog(platform, config_, log).ok());
    EXPECT_EQ(log.LastLogText, c.last);
    EXPECT_EQ(platform.files.count(WaitingFilePath(config_)), 0u);
  }
}

// STOP while the log cannot be written keeps what waits in the waiting
// file; the next start appends it first, in order, once, and an unchanged
// snapshot after it is not logged again.
TEST_F(UsageLogTest, WaitingSnapshotsOutliveAStopAndAreAppendedFirstOnce) {
  const std::string waiting = WaitingFilePath(config_);
  platform_.fail_write = [](const std::string& path) { return path == kLogFile; };
  EXPECT_FALSE(Cycle({Checkout("ann")}).ok());
  platform_.now.minute = 31;
  EXPECT_FALSE(Cycle({Checkout("bob")}).ok());
  ASSERT_TRUE(SaveWaitingSnapshots(platform_, config_, log_).ok());
  const std::string saved = File(waiting);
  EXPECT_EQ(saved, "Log file: " + std::string(kLogFile) + "\r\n10:30:05\t" +
                       LogLine(Checkout("ann")).substr(3) + "Log file: " + kLogFile +
                       "\r\n10:31:05\t" + LogLine(Checkout("bob")).substr(3));

  // Started again with the log still blocked: nothing is lost or doubled.
  UsageLog again;
  EXPECT_FALSE(ResumeUsageLog(platform_, config_, again).ok());
  EXPECT_EQ(File(waiting), saved);
  EXPECT_EQ(again.LastLogText, Snapshot({Checkout("bob")}));

  // Stopped again and started with the log writable.
  ASSERT_TRUE(SaveWaitingSnapshots(platform_, config_, again).ok());
  EXPECT_EQ(File(waiting), saved);
  platform_.fail_write = nullptr;
  UsageLog third;
  ASSERT_TRUE(ResumeUsageLog(platform_, config_, third).ok());
  const std::string logged = std::string(kHeader) + "10:30:05\t" +
                             LogLine(Checkout("ann")).substr(3) + "10:31:05\t" +
                             LogLine(Checkout("bob")).substr(3);
  EXPECT_EQ(File(), logged);
  EXPECT_EQ(File(waiting), "");
  third.LogText = Snapshot({Checkout("bob")});
  ASSERT_TRUE(WriteUsageLog(platform_, config_, third).ok());
  EXPECT_EQ(File(), logged);
  ASSERT_TRUE(SaveWaitingSnapshots(platform_, config_, third).ok());
  UsageLog fourth;
  ASSERT_TRUE(ResumeUsageLog(platform_, config_, fourth).ok());
  EXPECT_EQ(File(), logged);
}

// A run ended (killed) after it appended the waiting snapshots but before
// it rewrote the waiting file: the next start finds them in the log and
// appends none of them again. A waiting snapshot appended during a run is
// taken out of the file at once.
TEST_F(UsageLogTest, WaitingSnapshotsTheLogHoldsAlreadyAreNotAppendedAgain) {
  const std::string waiting = WaitingFilePath(config_);
  const std::string ann = "10:00:00\t" + LogLine(Checkout("ann")).substr(3);
  const std::string bob = "10:01:00\t" + LogLine(Checkout("bob")).substr(3);
  const std::string cy = "10:02:00\t" + LogLine(Checkout("cy")).substr(3);
  const std::string entry = std::string("Log file: ") + kLogFile + "\r\n";
  platform_.files[kLogFile] = std::string(kHeader) + ann + bob;
  platform_.files[waiting] = entry + ann + entry + bob + entry + cy;
  ASSERT_TRUE(ResumeUsageLog(platform_, config_, log_).ok());
  EXPECT_EQ(File(), std::string(kHeader) + ann + bob + cy);
  EXPECT_EQ(File(waiting), "");

  // Saved while blocked, then appended by a later cycle of the next run.
  platform_.files[waiting] = entry + "10:03:00\t" + LogLine(Checkout("dan")).substr(3);
  platform_.fail_write = [](const std::string& path) { return path == kLogFile; };
  UsageLog next;
  EXPECT_FALSE(ResumeUsageLog(platform_, config_, next).ok());
  platform_.fail_write = nullptr;
  next.LogText = Snapshot({Checkout("dan")});
  ASSERT_TRUE(WriteUsageLog(platform_, config_, next).ok());
  EXPECT_EQ(File(waiting), "");
  EXPECT_TRUE(Contains(File(), "10:03:00\tdan\t"));
  EXPECT_EQ(File().find("\tdan\t"), File().rfind("\tdan\t")) << "dan logged twice";
}

TEST_F(UsageLogTest, OnlyThePlaceholderOpeningALineBecomesTheTime) {
  CheckoutRecord odd = Checkout("***");
  odd.Description = "Suite ***";
  ASSERT_TRUE(Cycle({odd, Checkout("ann")}).ok());
  std::string file = File();
  EXPECT_NE(file.find("\r\n10:30:05\t***\tPC-***\tPC-***\t"), std::string::npos);
  EXPECT_NE(file.find("\tSuite ***\r\n10:30:05\tann\t"), std::string::npos);
  // Stamped in its own buffer and put back after the append: the snapshot
  // kept to compare with is the one taken, and taken again it adds nothing.
  EXPECT_EQ(log_.LastLogText, Snapshot({odd, Checkout("ann")}));
  ASSERT_TRUE(Cycle({odd, Checkout("ann")}).ok());
  EXPECT_EQ(File(), file);
}

// A snapshot of many lines, some longer than the buffer the lines are
// stamped through, comes out whole, each line stamped once.
TEST_F(UsageLogTest, EveryLineOfALargeSnapshotIsStamped) {
  std::vector<CheckoutRecord> checkouts;
  std::string expected = kHeader;
  for (int i = 0; i < 300; ++i) {
    CheckoutRecord checkout = Checkout("user" + std::to_string(i));
    if (i % 100 == 7) checkout.Description = TestField(std::string(5000, 'd'));
    checkouts.push_back(checkout);
    expected += "10:30:05\t" + LogLine(checkout).substr(3);
  }
  ASSERT_TRUE(Cycle(checkouts).ok());
  EXPECT_EQ(File(), expected);
}

}  // namespace
}  // namespace quorin
