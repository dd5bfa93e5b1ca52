// The contract of the platform seam, run against the real platform of this
// build (Win32 under Wine, or POSIX) and against the fake with either
// separator, so that the fake cannot drift from what the program meets on
// a real system. Cases only a real system can show have their own tests at
// the end.

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/fake_platform.h"
#include "text/utf8.h"

namespace quorin {
namespace {

namespace fs = std::filesystem;

// A platform under test with an empty scratch directory of its own.
class Subject {
 public:
  virtual ~Subject() = default;
  virtual Platform& platform() = 0;
  // An existing, empty directory, without a trailing separator.
  virtual std::string root() const = 0;
  // Sets an environment variable as the platform reads it; an empty value
  // unsets it.
  virtual void SetEnv(const std::string& name, const std::string& value) = 0;
};

// Sets or (with an empty value) unsets a variable of this process.
void SetProcessEnv(const std::string& name, const std::string& value) {
#ifdef _WIN32
  _putenv((name + "=" + value).c_str());
#else
  if (value.empty()) {
    unsetenv(name.c_str());
  } else {
    setenv(name.c_str(), value.c_str(), 1);
  }
#endif
}

// The real platform with a fresh directory in the system's temp directory
// (its name holds a blank, as program directories often do). The directory
// is removed afterwards and the current directory restored.
class RealSubject : public Subject {
 public:
  RealSubject() : platform_(CreatePlatform()) {
    std::error_code error;
    original_directory_ = fs::current_path(error);
    std::random_device random;
    do {
      scratch_ = fs::temp_directory_path(error) / ("quorin contract " + std::to_string(random()));
    } while (!fs::create_directory(scratch_, error) && !error);
  }
  ~RealSubject() override {
    std::error_code error;
    fs::current_path(original_directory_, error);
    fs::remove_all(scratch_, error);
  }

  Platform& platform() override { return *platform_; }
  std::string root() const override { return scratch_.string(); }
  void SetEnv(const std::string& name, const std::string& value) override {
    SetProcessEnv(name, value);
  }

 private:
  std::unique_ptr<Platform> platform_;
  fs::path original_directory_;
  fs::path scratch_;
};

// The fake with an in-memory directory that exists.
class FakeSubject : public Subject {
 public:
  explicit FakeSubject(char separator)
      : platform_(separator),
        root_(separator == '\\' ? "C:\\Temp\\quorin contract" : "/tmp/quorin contract") {
    platform_.MakeDirectories(root_);
  }

  Platform& platform() override { return platform_; }
  std::string root() const override { return root_; }
  void SetEnv(const std::string& name, const std::string& value) override {
    if (value.empty()) {
      platform_.env.erase(name);
    } else {
      platform_.env[name] = value;
    }
  }

 private:
  FakePlatform platform_;
  std::string root_;
};

struct SubjectKind {
  const char* name;
  std::unique_ptr<Subject> (*make)();
};

void PrintTo(const SubjectKind& kind, std::ostream* out) { *out << kind.name; }

const SubjectKind kSubjects[] = {
    {"Real", [] { return std::unique_ptr<Subject>(new RealSubject()); }},
    {"FakeBackslash", [] { return std::unique_ptr<Subject>(new FakeSubject('\\')); }},
    {"FakeSlash", [] { return std::unique_ptr<Subject>(new FakeSubject('/')); }},
};

// The bytes of an IPv4 address as they lie in memory.
std::vector<int> MemoryBytes(uint32_t address) {
  unsigned char bytes[4];
  std::memcpy(bytes, &address, 4);
  return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

class PlatformContract : public ::testing::TestWithParam<SubjectKind> {
 protected:
  void SetUp() override {
    subject_ = GetParam().make();
    ASSERT_TRUE(platform().DirectoryExists(root())) << root();
  }

  Platform& platform() { return subject_->platform(); }
  std::string root() const { return subject_->root(); }
  // Sets the unattended switch (empty: unsets it).
  void SetUnattendedSwitch(const std::string& value) { subject_->SetEnv(kUnattendedVariable, value); }
  // `name` inside the scratch directory.
  std::string In(const std::string& name) { return Join(root(), name); }
  std::string Join(const std::string& directory, const std::string& name) {
    return directory + platform().Separator() + name;
  }

  // Runs the message loop. A watchdog ends it after ten seconds by opening
  // and closing the window again, so that a loop which would never end fails
  // the test instead of hanging it. True when the loop ended by itself.
  bool MessageLoopEndsByItself() {
    bool watchdog_fired = false;
    uint32_t watchdog = 0;
    watchdog = platform().SetTimer(10000, [&] {
      watchdog_fired = true;
      platform().KillTimer(watchdog);
      platform().EnsureHiddenWindow();
      platform().CloseHiddenWindow();
    });
    platform().RunMessageLoop();
    platform().KillTimer(watchdog);
    return !watchdog_fired;
  }

 private:
  std::unique_ptr<Subject> subject_;
};

// ---- The process ----

TEST_P(PlatformContract, SeparatorGoesWithUtilityNameAndBatchLineEnd) {
  if (platform().Separator() == '\\') {
    EXPECT_EQ(platform().UtilityName(), "lmutil.exe");
    EXPECT_EQ(platform().BatchLineEnd(), "\r\n");
  } else {
    EXPECT_EQ(platform().Separator(), '/');
    EXPECT_EQ(platform().UtilityName(), "lmutil");
    EXPECT_EQ(platform().BatchLineEnd(), "\n");
  }
}

TEST_P(PlatformContract, UnsetEnvironmentVariableIsEmpty) {
  EXPECT_EQ(platform().GetEnv("QUORIN_CONTRACT_SURELY_UNSET"), "");
}

// ---- Texts ----

TEST_P(PlatformContract, ReportTextInAsciiIsItself) {
  EXPECT_EQ(platform().ReportTextToUtf8(""), "");
  const std::string ascii = "jsmith PC-12 \"a\\b\" ~%&";
  EXPECT_EQ(platform().ReportTextToUtf8(ascii), ascii);
}

TEST_P(PlatformContract, EveryByteOfACodePageComesOutAsUtf8) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    SCOPED_TRACE(byte);
    const std::string text = "a" + std::string(1, static_cast<char>(byte)) + "b";
    const std::string utf8 = platform().ReportTextToUtf8(text);
    EXPECT_TRUE(IsUtf8(utf8)) << utf8;
    EXPECT_EQ(utf8.front(), 'a');
    EXPECT_EQ(utf8.back(), 'b');
    EXPECT_GT(utf8.size(), 2u);
  }
}

#ifndef _WIN32
// On POSIX a name from a Linux client is UTF-8 already; one from a Windows
// client is most often Windows-1252.
TEST_P(PlatformContract, OnPosixReportTextIsUtf8OrWindows1252) {
  EXPECT_EQ(platform().ReportTextToUtf8("J\xC3\xBCrgen"), "J\xC3\xBCrgen");
  EXPECT_EQ(platform().ReportTextToUtf8("\xC8" "eh \x80"), "\xC3\x88" "eh \xE2\x82\xAC");
}
#endif

// ---- Files ----

TEST_P(PlatformContract, WriteFileKeepsEveryByte) {
  const char bytes[] = "CR LF\r\nLF\nCR\rNUL\0high\xff\x80";
  const std::string data(bytes, sizeof bytes - 1);
  std::string path = In("bytes.txt");
  ASSERT_TRUE(platform().WriteFile(path, data).ok());
  EXPECT_EQ(platform().ReadFile(path), data);
  EXPECT_EQ(platform().FileSize(path), data.size());
  EXPECT_TRUE(platform().FileExists(path));
  EXPECT_FALSE(platform().DirectoryExists(path));
}

TEST_P(PlatformContract, WriteFileReplacesTheWholeFile) {
  std::string path = In("page.htm");
  ASSERT_TRUE(platform().WriteFile(path, "a long first version").ok());
  ASSERT_TRUE(platform().WriteFile(path, "short").ok());
  EXPECT_EQ(platform().ReadFile(path), "short");
  ASSERT_TRUE(platform().WriteFile(path, "").ok());
  EXPECT_EQ(platform().ReadFile(path), "");
  EXPECT_EQ(platform().FileSize(path), 0u);
}

TEST_P(PlatformContract, MissingFilesAndDirectoriesReadAsNothing) {
  for (const std::string& path : {In("missing.txt"), root()}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(platform().ReadFile(path), std::nullopt);
    EXPECT_EQ(platform().ReadFileFrom(path, 0), std::nullopt);
    EXPECT_EQ(platform().FileSize(path), std::nullopt);
    EXPECT_FALSE(platform().FileExists(path));
  }
}

// A stamp tells a rewritten file from the one stamped before, even at the
// same size, and gives nothing for a missing file or a directory.
TEST_P(PlatformContract, StampsChangeWithTheFileAndMissingFilesHaveNone) {
  const std::string path = In("mnu_radaz.css");
  ASSERT_TRUE(platform().WriteFile(path, "first").ok());
  const std::optional<FileStamp> first = platform().Stamp(path);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->size, 5u);
  EXPECT_EQ(platform().Stamp(path), first);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // past the file system's tick
  ASSERT_TRUE(platform().WriteFile(path, "other").ok());
  EXPECT_NE(platform().Stamp(path), first);
  EXPECT_EQ(platform().Stamp(In("missing.txt")), std::nullopt);
  EXPECT_EQ(platform().Stamp(root()), std::nullopt);
}

TEST_P(PlatformContract, ReadFileFromReadsFromTheOffsetToTheEnd) {
  std::string path = In("Quorin.txt");
  ASSERT_TRUE(platform().WriteFile(path, "0123456789").ok());
  struct Case {
    uint64_t offset;
    std::string rest;
  };
  for (const Case& c : {Case{0, "0123456789"}, Case{3, "3456789"}, Case{9, "9"}, Case{10, ""},
                        Case{1000, ""}}) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(platform().ReadFileFrom(path, c.offset), c.rest);
  }
  // A file of several read chunks, whole and from inside a chunk.
  std::string large(300000, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
  ASSERT_TRUE(platform().WriteFile(path, large).ok());
  EXPECT_EQ(platform().ReadFile(path), large);
  EXPECT_EQ(platform().ReadFileFrom(path, 70001), large.substr(70001));
}

TEST_P(PlatformContract, ReadFilePartReadsAtMostSoManyBytes) {
  std::string path = In("debug.log");
  std::string large(300000, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
  ASSERT_TRUE(platform().WriteFile(path, large).ok());
  struct Case {
    uint64_t offset;
    size_t most;
  };
  for (const Case& c : {Case{0, 10}, Case{3, 70000}, Case{70001, 200000}, Case{299990, 100},
                        Case{300000, 5}, Case{400000, 5}, Case{0, 0}}) {
    SCOPED_TRACE(c.offset);
    const std::string expected = c.offset < large.size() ? large.substr(c.offset, c.most) : "";
    EXPECT_EQ(platform().ReadFilePart(path, c.offset, c.most), expected);
  }
  EXPECT_EQ(platform().ReadFilePart(In("missing.txt"), 0, 10), std::nullopt);
}

TEST_P(PlatformContract, AppendFileCreatesTheFileThenAppends) {
  std::string path = In("z_Log_2026-05-12.log");
  ASSERT_TRUE(platform().AppendFile(path, "first\r\n").ok());
  ASSERT_TRUE(platform().AppendFile(path, "second\r\n").ok());
  ASSERT_TRUE(platform().AppendFile(path, "").ok());
  EXPECT_EQ(platform().ReadFile(path), "first\r\nsecond\r\n");
}

TEST_P(PlatformContract, ReplaceFileReplacesTheWholeFileAndLeavesNoTemporaryFile) {
  std::string path = In("Quorin-Users.htm");
  ASSERT_TRUE(platform().ReplaceFile(path, "a new page that is rather long").ok());
  EXPECT_EQ(platform().ReadFile(path), "a new page that is rather long");
  ASSERT_TRUE(platform().ReplaceFile(path, "shorter").ok());
  EXPECT_EQ(platform().ReadFile(path), "shorter");
  EXPECT_FALSE(platform().FileExists(path + ".tmp"));
}

TEST_P(PlatformContract, RemoveFileRemovesAFileAndAMissingOneIsNoFailure) {
  std::string path = In("Quorin.query");
  ASSERT_TRUE(platform().WriteFile(path, "mark").ok());
  EXPECT_TRUE(platform().RemoveFile(path).ok());
  EXPECT_FALSE(platform().FileExists(path));
  EXPECT_TRUE(platform().RemoveFile(path).ok());
  EXPECT_TRUE(platform().RemoveFile(In("missing") + platform().Separator() + "file").ok());
}

TEST_P(PlatformContract, DirectoriesAreNotFiles) {
  EXPECT_FALSE(platform().DirectoryExists(""));
  ASSERT_TRUE(platform().CreateDirectory(In("d")).ok());
  EXPECT_FALSE(platform().CreateDirectory(In("d")).ok());
  EXPECT_FALSE(platform().WriteFile(In("d"), "x").ok());
  EXPECT_FALSE(platform().FileExists(In("d")));
}

TEST_P(PlatformContract, CopyFileCopiesAndReplacesTheTarget) {
  std::string from = In("mnu_radaz.css");
  std::string to = In("copy.css");
  ASSERT_TRUE(platform().WriteFile(from, "body {}\r\n").ok());
  ASSERT_TRUE(platform().WriteFile(to, "an older and longer copy").ok());
  ASSERT_TRUE(platform().CopyFile(from, to).ok());
  EXPECT_EQ(platform().ReadFile(to), "body {}\r\n");
  EXPECT_EQ(platform().ReadFile(from), "body {}\r\n");
}

TEST_P(PlatformContract, CopyFileOfAMissingFileFailsAndNamesIt) {
  Status status = platform().CopyFile(In("sl01.png"), In("copy.png"));
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find("sl01.png"), std::string::npos) << status.message();
  EXPECT_FALSE(platform().FileExists(In("copy.png")));
}

TEST_P(PlatformContract, WritesIntoAMissingDirectoryFailAndNameThePath) {
  std::string source = In("source.txt");
  ASSERT_TRUE(platform().WriteFile(source, "x").ok());
  std::string path = Join(In("no such directory"), "Quorin.bat");
  struct Case {
    const char* what;
    Status status;
  };
  for (const Case& c : {Case{"WriteFile", platform().WriteFile(path, "x")},
                        Case{"ReplaceFile", platform().ReplaceFile(path, "x")},
                        Case{"AppendFile", platform().AppendFile(path, "x")},
                        Case{"CopyFile", platform().CopyFile(source, path)}}) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.status.ok());
    EXPECT_NE(c.status.message().find("no such directory"), std::string::npos)
        << c.status.message();
  }
  EXPECT_FALSE(platform().DirectoryExists(In("no such directory")));
}

// ---- Directories ----

TEST_P(PlatformContract, CreatedDirectoryExistsWithAndWithoutTrailingSeparator) {
  std::string html = In("html");
  ASSERT_TRUE(platform().CreateDirectory(html).ok());
  for (const std::string& path : {html, html + platform().Separator()}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(platform().DirectoryExists(path));
    EXPECT_TRUE(platform().CanListDirectory(path));
    EXPECT_FALSE(platform().FileExists(path));
  }
  EXPECT_TRUE(platform().WriteFile(Join(html, "Quorin.bat"), "exit").ok());
}

TEST_P(PlatformContract, CreateDirectoryAcceptsATrailingSeparator) {
  std::string path = In("with separator");
  ASSERT_TRUE(platform().CreateDirectory(path + platform().Separator()).ok());
  EXPECT_TRUE(platform().DirectoryExists(path));
}

TEST_P(PlatformContract, CreateDirectoryNeedsItsParent) {
  std::string parent = In("level1");
  Status status = platform().CreateDirectory(Join(parent, "level2"));
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find("level2"), std::string::npos) << status.message();
  EXPECT_FALSE(platform().DirectoryExists(parent));
}

TEST_P(PlatformContract, MissingDirectoriesAndFilesAreNotListable) {
  std::string file = In("a file");
  ASSERT_TRUE(platform().WriteFile(file, "x").ok());
  for (const std::string& path : {In("missing"), file}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(platform().DirectoryExists(path));
    EXPECT_FALSE(platform().CanListDirectory(path));
  }
}

TEST_P(PlatformContract, ListFilesGivesTheNamesWithThePrefixSortedAndNoDirectories) {
  for (const char* name : {"z_Log_2026-05-12.log", "z_Log_2026-01-31.log", "z_Log_", "y_Log_1.log",
                           "Quorin.txt"}) {
    ASSERT_TRUE(platform().WriteFile(In(name), "x").ok()) << name;
  }
  ASSERT_TRUE(platform().CreateDirectory(In("z_Log_folder")).ok());
  ASSERT_TRUE(platform().WriteFile(Join(In("z_Log_folder"), "z_Log_inner.log"), "x").ok());
  const std::vector<std::string> expected = {"z_Log_", "z_Log_2026-01-31.log",
                                             "z_Log_2026-05-12.log"};
  for (const std::string& directory : {root(), root() + platform().Separator()}) {
    SCOPED_TRACE(directory);
    EXPECT_EQ(platform().ListFiles(directory, "z_Log_"), expected);
  }
  EXPECT_EQ(platform().ListFiles(root(), "").size(), 5u);
  EXPECT_TRUE(platform().ListFiles(root(), "none_").empty());
}

TEST_P(PlatformContract, ListFilesOfAMissingDirectoryOrAFileIsEmpty) {
  ASSERT_TRUE(platform().WriteFile(In("a file"), "x").ok());
  for (const std::string& path : {In("missing"), In("a file")}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(platform().ListFiles(path, "").empty());
  }
}

TEST_P(PlatformContract, ChangeDirectoryAcceptsExistingDirectoriesOnly) {
  EXPECT_TRUE(platform().ChangeDirectory(root()).ok());
  EXPECT_TRUE(platform().ChangeDirectory(root() + platform().Separator()).ok());
  Status status = platform().ChangeDirectory(In("gone"));
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find("gone"), std::string::npos) << status.message();
}

// ---- The message loop and the timers ----

TEST_P(PlatformContract, RunMessageLoopWithoutAWindowReturnsAtOnce) {
  platform().RunMessageLoop();
}

TEST_P(PlatformContract, TimerThatClosesTheWindowEndsTheMessageLoop) {
  platform().EnsureHiddenWindow();
  platform().EnsureHiddenWindow();  // a second call keeps the one window
  int fired = 0;
  uint32_t id = 0;
  id = platform().SetTimer(20, [&] {
    ++fired;
    platform().KillTimer(id);
    platform().CloseHiddenWindow();
  });
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(MessageLoopEndsByItself());
  EXPECT_EQ(fired, 1);
}

TEST_P(PlatformContract, TimerRepeatsUntilKilled) {
  platform().EnsureHiddenWindow();
  int fired = 0;
  uint32_t id = 0;
  id = platform().SetTimer(10, [&] {
    if (++fired < 3) return;
    platform().KillTimer(id);
    platform().CloseHiddenWindow();
  });
  EXPECT_TRUE(MessageLoopEndsByItself());
  EXPECT_EQ(fired, 3);
}

TEST_P(PlatformContract, KilledTimerNeverFires) {
  platform().EnsureHiddenWindow();
  int killed_fired = 0;
  uint32_t killed = platform().SetTimer(1, [&] { ++killed_fired; });
  platform().KillTimer(killed);
  uint32_t closer = 0;
  closer = platform().SetTimer(100, [&] {
    platform().KillTimer(closer);
    platform().CloseHiddenWindow();
  });
  EXPECT_NE(killed, closer);
  EXPECT_TRUE(MessageLoopEndsByItself());
  EXPECT_EQ(killed_fired, 0);
}

TEST_P(PlatformContract, ZeroAndNegativeIntervalsFire) {
  platform().EnsureHiddenWindow();
  std::vector<int32_t> fired;
  uint32_t ids[2] = {0, 0};
  const int32_t intervals[2] = {0, -5};
  for (int i = 0; i < 2; ++i) {
    ids[i] = platform().SetTimer(intervals[i], [&, i] {
      fired.push_back(intervals[i]);
      platform().KillTimer(ids[i]);
      if (fired.size() == 2) platform().CloseHiddenWindow();
    });
    ASSERT_NE(ids[i], 0u);
  }
  EXPECT_TRUE(MessageLoopEndsByItself());
  EXPECT_EQ(fired.size(), 2u);
}

// The program closes the window inside a callback and may process messages
// before that callback returns; the loop must still end.
TEST_P(PlatformContract, ProcessMessagesAfterClosingTheWindowKeepsTheLoopsEnd) {
  platform().EnsureHiddenWindow();
  uint32_t id = 0;
  id = platform().SetTimer(0, [&] {
    platform().KillTimer(id);
    platform().CloseHiddenWindow();
    platform().ProcessMessages();
  });
  EXPECT_TRUE(MessageLoopEndsByItself());
}

// ---- The clock and the locale ----

TEST_P(PlatformContract, NowIsAPlausibleLocalTime) {
  DateTime now = platform().Now();
  EXPECT_GE(now.year, 2024);
  EXPECT_LE(now.year, 2200);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_GE(now.day, 1);
  EXPECT_LE(now.day, 31);
  EXPECT_LE(now.hour, 23);
  EXPECT_LE(now.minute, 59);
  EXPECT_LE(now.second, 59);
}

// The local time and the Unix time differ by the zone's offset: whole
// quarter hours, at most 14 hours either way (two calls may straddle a
// second).
TEST_P(PlatformContract, UnixTimeIsNowWithoutTheZoneOffset) {
  const int64_t local = ToSerialSeconds(platform().Now());
  const int64_t unix_time = platform().UnixTime();
  const int64_t offset = local - unix_time;
  const int64_t quarters = (offset + (offset >= 0 ? 450 : -450)) / 900;
  EXPECT_LE(std::abs(offset - quarters * 900), 2) << offset;
  EXPECT_LE(std::abs(quarters), 14 * 4) << offset;
  EXPECT_GT(unix_time, 1704067200) << "before 2024";
}

TEST_P(PlatformContract, ShortDateAndLongTimeShowTheirParts) {
  DateTime when{2026, 5, 12, 10, 30, 45};
  std::string date = platform().ShortDate(when);
  std::string time = platform().LongTime(when);
  EXPECT_NE(date.find("12"), std::string::npos) << date;
  EXPECT_NE(date.find("26"), std::string::npos) << date;
  EXPECT_NE(time.find("30"), std::string::npos) << time;
  EXPECT_NE(time.find("45"), std::string::npos) << time;
}

// ---- Processes ----

TEST_P(PlatformContract, UnknownProcessIsNotRunning) {
  EXPECT_FALSE(platform().IsRunning(987654));
  platform().EndProcessTree(987654);  // and ending it does nothing
  EXPECT_FALSE(platform().IsRunning(987654));
}

// A batch file that would wait for ever is ended at once, and ending it
// again does nothing.
TEST_P(PlatformContract, EndProcessTreeEndsAStartedBatchFile) {
  std::string batch = In("Quorin.bat");
  std::string never = In("never");
  std::string text = platform().Separator() == '\\'
                         ? "@echo off\r\n:wait\r\nif not exist \"" + never + "\" goto wait\r\n"
                         : "while [ ! -f '" + never + "' ]; do sleep 0.05; done\n";
  ASSERT_TRUE(platform().WriteFile(batch, text).ok());
  std::optional<uint64_t> token = platform().StartBatchFile(batch);
  ASSERT_TRUE(token.has_value());
  EXPECT_TRUE(platform().IsRunning(*token));
  platform().EndProcessTree(*token);
  EXPECT_FALSE(platform().IsRunning(*token));
  platform().EndProcessTree(*token);
}

// A running batch file has a mark of one line; an ended one has none, and
// its mark, or a text that is no mark, ends nothing.
TEST_P(PlatformContract, OnlyARunningBatchFileHasAMark) {
  EXPECT_EQ(platform().ProcessMark(987654), "");
  std::string batch = In("Quorin.bat");
  std::string never = In("never");
  std::string text = platform().Separator() == '\\'
                         ? "@echo off\r\n:wait\r\nif not exist \"" + never + "\" goto wait\r\n"
                         : "while [ ! -f '" + never + "' ]; do sleep 0.05; done\n";
  ASSERT_TRUE(platform().WriteFile(batch, text).ok());
  std::optional<uint64_t> token = platform().StartBatchFile(batch);
  ASSERT_TRUE(token.has_value());
  const std::string mark = platform().ProcessMark(*token);
  EXPECT_FALSE(mark.empty());
  EXPECT_EQ(mark.find_first_of("\r\n"), std::string::npos) << mark;
  platform().EndProcessTree(*token);
  EXPECT_EQ(platform().ProcessMark(*token), "");
  EXPECT_FALSE(platform().EndMarkedProcessTree(mark, batch));
  for (const char* garbage : {"", "no mark", "0 0 0", "-1 5 x"}) {
    EXPECT_FALSE(platform().EndMarkedProcessTree(garbage, batch)) << garbage;
  }
}

TEST_P(PlatformContract, MonotonicClockNeverRunsBackward) {
  int64_t before = platform().MonotonicMs();
  for (int i = 0; i < 1000; ++i) {
    int64_t now = platform().MonotonicMs();
    ASSERT_GE(now, before);
    before = now;
  }
}

TEST_P(PlatformContract, AFreshPrivateDirectoryIsNotWritableByOthers) {
  std::string directory = In("private");
  ASSERT_TRUE(platform().CreateDirectory(directory).ok());
#ifndef _WIN32
  if (dynamic_cast<FakePlatform*>(&platform()) == nullptr) {
    fs::permissions(directory, fs::perms::owner_all, fs::perm_options::replace);
  }
#endif
  EXPECT_FALSE(platform().WritableByOthers(directory));
  EXPECT_FALSE(platform().WritableByOthers(In("missing")));
}

// ---- Name resolution ----

TEST_P(PlatformContract, InetAddrGivesNetworkOrderOrAllBitsSet) {
  struct Case {
    const char* text;
    std::vector<int> bytes;
  };
  const std::vector<int> none = {255, 255, 255, 255};
  for (const Case& c : {Case{"127.0.0.1", {127, 0, 0, 1}}, Case{"192.168.10.20", {192, 168, 10, 20}},
                        Case{"255.255.255.255", none}, Case{"----", none}, Case{"***", none},
                        Case{"1.2.3.256", none}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MemoryBytes(platform().InetAddr(c.text)), c.bytes);
  }
  EXPECT_EQ(platform().InetAddr("----"), 0xFFFFFFFFu);
}

TEST_P(PlatformContract, SocketsStartAndStopNest) {
  ASSERT_TRUE(platform().SocketsStart());
  ASSERT_TRUE(platform().SocketsStart());
  platform().SocketsStop();
  platform().SocketsStop();
  ASSERT_TRUE(platform().SocketsStart());
  platform().SocketsStop();
}

// The tests' switch plays an unattended start on every platform; only "1"
// turns it on.
TEST_P(PlatformContract, TheUnattendedSwitchMeansNobodyIsThere) {
  const bool before = platform().Interactive();
  SetUnattendedSwitch("1");
  EXPECT_FALSE(platform().Interactive());
  SetUnattendedSwitch("0");
  EXPECT_EQ(platform().Interactive(), before);
  SetUnattendedSwitch("");
  EXPECT_EQ(platform().Interactive(), before);
}

INSTANTIATE_TEST_SUITE_P(Platforms, PlatformContract, ::testing::ValuesIn(kSubjects),
                         [](const ::testing::TestParamInfo<SubjectKind>& info) {
                           return std::string(info.param.name);
                         });

// ---- What only the real platform can show ----

class RealPlatform : public ::testing::Test {
 protected:
  Platform& platform() { return subject_.platform(); }
  std::string In(const std::string& name) {
    return subject_.root() + platform().Separator() + name;
  }

  // Polls until the process has ended; false when it runs on after a minute.
  bool WaitUntilEnded(uint64_t token) {
    for (int i = 0; i < 6000; ++i) {
      if (!platform().IsRunning(token)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // A batch file whose child appends to the file `beat` until it is ended:
  // the beat's growth shows whether anything the batch file started runs.
  std::string BeatingBatchFile() {
    const std::string beat = In("beat");
    if (platform().Separator() == '\\') {
      const std::string child = In("child.bat");
      const std::string loop = "@echo off\r\n:beat\r\necho x>>\"" + beat + "\"\r\ngoto beat\r\n";
      EXPECT_TRUE(platform().WriteFile(child, loop).ok());
      return "@echo off\r\nstart /b cmd /c \"" + child + "\"\r\n:wait\r\ngoto wait\r\n";
    }
    return "(while :; do echo x >> '" + beat + "'; sleep 0.02; done) &\nwait\n";
  }
  uint64_t BeatSize() { return platform().FileSize(In("beat")).value_or(0); }
  // Polls until the beat has started; false after half a minute.
  bool BeatStarted() {
    for (int i = 0; i < 3000 && BeatSize() == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return BeatSize() > 0;
  }
  // True when, `settle_ms` after an end, the beat grows no more.
  bool BeatStopped(int settle_ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(settle_ms));
    const uint64_t after_end = BeatSize();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return BeatSize() == after_end;
  }

  // A batch file that waits until the file `go` exists, then writes `done`.
  std::string WaitingBatchFile() {
    std::string go = In("go");
    std::string done = In("done");
    if (platform().Separator() == '\\') {
      return "@echo off\r\n:wait\r\nif not exist \"" + go + "\" goto wait\r\necho done> \"" + done +
             "\"\r\nexit\r\n";
    }
    return "while [ ! -f '" + go + "' ]; do sleep 0.05; done\necho done > '" + done + "'\nexit\n";
  }

  RealSubject subject_;
};

TEST_F(RealPlatform, ProgramDirectoryExistsWithoutTrailingSeparator) {
  std::string directory = platform().ProgramDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_NE(directory.back(), platform().Separator());
  EXPECT_TRUE(platform().DirectoryExists(directory)) << directory;
}

TEST_F(RealPlatform, GetEnvReadsTheEnvironment) {
  EXPECT_FALSE(platform().GetEnv("PATH").empty());
}

#ifdef _WIN32
// Names are read in the process's ANSI code page. The run that sets
// QUORIN_TEST_CODE_PAGE (the test platform_code_page_1251, under Wine with
// a Cyrillic locale) names the code page it set up; without it the code
// page is whatever the system's is, and only the contract cases above hold.
TEST_F(RealPlatform, ReportTextIsReadInTheAnsiCodePage) {
  const std::string code_page = platform().GetEnv("QUORIN_TEST_CODE_PAGE");
  if (code_page.empty()) GTEST_SKIP() << "QUORIN_TEST_CODE_PAGE not set";
  struct Letter {
    const char* code_page;
    const char* utf8;  // the letter of byte 0xC8 in that code page
  };
  const Letter kLetters[] = {{"1250", "\xC4\x8C"}, {"1251", "\xD0\x98"}, {"1252", "\xC3\x88"}};
  for (const Letter& letter : kLetters) {
    if (code_page != letter.code_page) continue;
    EXPECT_EQ(platform().ReportTextToUtf8("\xC8" "eh"), std::string(letter.utf8) + "eh");
    return;
  }
  FAIL() << "no letter known for code page " << code_page;
}
#endif

TEST_F(RealPlatform, SecondSingleInstanceClaimIsRefused) {
  ASSERT_TRUE(platform().AcquireSingleInstance());
  std::unique_ptr<Platform> second_copy = CreatePlatform();
  EXPECT_FALSE(second_copy->AcquireSingleInstance());
}

// The tests run where someone could see a window: a terminal, or Wine's
// desktop (a visible window station).
TEST_F(RealPlatform, ATestRunIsInteractive) {
  if (!platform().GetEnv(kUnattendedVariable).empty()) GTEST_SKIP() << "switch set outside";
  EXPECT_TRUE(platform().Interactive());
}

#ifdef _WIN32
// STOP reaches the copy that holds this path's single-instance mutex and
// closes its hidden window, which ends its message loop.
TEST_F(RealPlatform, StopClosesTheCopyHoldingThisPath) {
  ASSERT_TRUE(platform().AcquireSingleInstance());
  platform().EnsureHiddenWindow();
  bool watchdog_fired = false;
  uint32_t stop = 0;
  stop = platform().SetTimer(50, [&] {
    platform().KillTimer(stop);
    std::unique_ptr<Platform> stopping_copy = CreatePlatform();
    stopping_copy->StopOtherCopies();
  });
  uint32_t watchdog = platform().SetTimer(10000, [&] {
    watchdog_fired = true;
    platform().CloseHiddenWindow();
  });
  platform().RunMessageLoop();
  platform().KillTimer(stop);
  platform().KillTimer(watchdog);
  EXPECT_FALSE(watchdog_fired) << "the running copy was not closed";
}
#endif

TEST_F(RealPlatform, StartBatchFileRunsWithoutWaitingAndEnds) {
  std::string batch = In("Quorin.bat");
  ASSERT_TRUE(platform().WriteFile(batch, WaitingBatchFile()).ok());
  std::optional<uint64_t> token = platform().StartBatchFile(batch);
  ASSERT_TRUE(token.has_value());
  // It cannot end before `go` exists.
  EXPECT_TRUE(platform().IsRunning(*token));
  ASSERT_TRUE(platform().WriteFile(In("go"), "").ok());
  ASSERT_TRUE(WaitUntilEnded(*token));
  EXPECT_TRUE(platform().FileExists(In("done")));
  EXPECT_FALSE(platform().IsRunning(*token));
}

// The utility and whatever it started go with the batch file: a hung query
// leaves nothing running behind it.
TEST_F(RealPlatform, EndProcessTreeAlsoEndsWhatTheBatchFileStarted) {
  std::string batch = In("Quorin.bat");
  ASSERT_TRUE(platform().WriteFile(batch, BeatingBatchFile()).ok());
  std::optional<uint64_t> token = platform().StartBatchFile(batch);
  ASSERT_TRUE(token.has_value());
  ASSERT_TRUE(BeatStarted()) << "the child never started";
  platform().EndProcessTree(*token);
  EXPECT_TRUE(BeatStopped(200)) << "a child of the batch file still runs";
}

// The same mark with its start time moved: what a process that was given
// the marked process's id after it ended would have.
std::string WithOtherStartTime(const std::string& mark) {
  std::istringstream words(mark);
  unsigned long long pid = 0, start = 0;
  std::string rest;
  words >> pid >> start;
  std::getline(words, rest);
  return std::to_string(pid) + " " + std::to_string(start + 1) + rest;
}

// An earlier copy of the program (another platform object) started a query
// and was killed: the next copy ends that query, with what it started, from
// its mark alone, but not when the mark's start time or batch file differs.
TEST_F(RealPlatform, TheNextCopyEndsAMarkedQueryOfAnEarlierCopy) {
  std::string batch = In("Quorin.bat");
  ASSERT_TRUE(platform().WriteFile(batch, BeatingBatchFile()).ok());
  std::unique_ptr<Platform> earlier = CreatePlatform();
  std::optional<uint64_t> token = earlier->StartBatchFile(batch);
  ASSERT_TRUE(token.has_value());
  const std::string mark = earlier->ProcessMark(*token);
  ASSERT_TRUE(BeatStarted()) << "the child never started";

  EXPECT_FALSE(platform().EndMarkedProcessTree(WithOtherStartTime(mark), batch)) << mark;
#ifndef _WIN32
  EXPECT_FALSE(platform().EndMarkedProcessTree(mark, In("Other.bat")));
#endif
  const uint64_t before = BeatSize();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_GT(BeatSize(), before) << "a query that is not the marked one was ended";

  EXPECT_TRUE(platform().EndMarkedProcessTree(mark, batch)) << mark;
  EXPECT_TRUE(BeatStopped(200)) << "a child of the marked batch file still runs";
  bool ended = false;  // as the earlier copy sees it, reaping it
  for (int i = 0; i < 500 && !ended; ++i) {
    ended = !earlier->IsRunning(*token);
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(ended);
  EXPECT_FALSE(platform().EndMarkedProcessTree(mark, batch));
  earlier.reset();
}

#ifdef _WIN32
// The query's job object ends its processes when its last handle closes:
// as when the program ends, however it ends (killed, crashed), with the
// platform that started it.
TEST_F(RealPlatform, ABatchFileEndsWithThePlatformThatStartedIt) {
  std::string batch = In("Quorin.bat");
  ASSERT_TRUE(platform().WriteFile(batch, BeatingBatchFile()).ok());
  std::unique_ptr<Platform> starter = CreatePlatform();
  ASSERT_TRUE(starter->StartBatchFile(batch).has_value());
  ASSERT_TRUE(BeatStarted()) << "the child never started";
  starter.reset();
  EXPECT_TRUE(BeatStopped(300)) << "a process of the batch file outlived the platform";
}
#endif

#ifndef _WIN32
// The batch file leads a session of its own (so that its process group is
// what EndProcessTree ends), reads no terminal, and can be asked to end:
// the close signals the program takes itself are not blocked in it. The
// shell writes its own session id, input and blocked signals to `seen`.
TEST_F(RealPlatform, TheBatchFileLeadsItsOwnSessionWithNoInputAndCloseSignalsOpen) {
  const std::string seen = In("seen");
  ASSERT_TRUE(platform()
                  .WriteFile(In("Quorin.bat"),
                             "{ echo $$; ps -o sid= -p $$; readlink /proc/$$/fd/0; "
                             "grep '^SigBlk:' /proc/$$/status | cut -f2; } > '" + seen + "'\n")
                  .ok());
  std::optional<uint64_t> token = platform().StartBatchFile(In("Quorin.bat"));
  ASSERT_TRUE(token.has_value());
  ASSERT_TRUE(WaitUntilEnded(*token));
  std::istringstream lines(platform().ReadFile(seen).value_or(""));
  std::string pid, session, input, blocked;
  lines >> pid >> session >> input >> blocked;
  EXPECT_EQ(pid, std::to_string(*token));
  EXPECT_EQ(session, pid) << "not a session leader";
  EXPECT_EQ(input, "/dev/null");
  const unsigned long long mask = std::stoull(blocked.empty() ? "ffff" : blocked, nullptr, 16);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    EXPECT_EQ(mask & (1ull << (signal - 1)), 0u) << "blocked in the batch file: " << blocked;
  }
}

// A query that ignores the request to end is forced after the grace.
TEST_F(RealPlatform, EndProcessTreeForcesABatchFileThatIgnoresTheRequestToEnd) {
  std::string beat = In("beat");
  std::string batch = In("Quorin.bat");
  ASSERT_TRUE(platform()
                  .WriteFile(batch, "trap '' TERM\nwhile :; do echo x >> '" + beat +
                                        "'; sleep 0.02; done\n")
                  .ok());
  std::optional<uint64_t> token = platform().StartBatchFile(batch);
  ASSERT_TRUE(token.has_value());
  ASSERT_TRUE(BeatStarted()) << "the batch file never started";
  platform().EndProcessTree(*token);
  EXPECT_FALSE(platform().IsRunning(*token));
  EXPECT_TRUE(BeatStopped(0)) << "the batch file still runs";
}

TEST_F(RealPlatform, WritableByOthersReadsTheGroupAndOtherWriteBits) {
  std::string directory = In("pages");
  ASSERT_TRUE(platform().CreateDirectory(directory).ok());
  struct Case {
    fs::perms perms;
    bool open;
  } cases[] = {{fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read, false},
               {fs::perms::owner_all | fs::perms::group_write, true},
               {fs::perms::owner_all | fs::perms::others_write, true},
               {fs::perms::owner_all | fs::perms::others_all | fs::perms::sticky_bit, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.perms));
    fs::permissions(directory, c.perms, fs::perm_options::replace);
    EXPECT_EQ(platform().WritableByOthers(directory), c.open);
  }
}
#endif

TEST_F(RealPlatform, ChangeDirectoryMakesRelativePathsLandThere) {
  ASSERT_TRUE(platform().ChangeDirectory(subject_.root() + platform().Separator()).ok());
  ASSERT_TRUE(platform().WriteFile("relative.txt", "here").ok());
  EXPECT_EQ(platform().ReadFile(In("relative.txt")), "here");
}

TEST_F(RealPlatform, HostByAddrNamesTheLoopbackAddress) {
  ASSERT_TRUE(platform().SocketsStart());
  std::optional<std::string> name = platform().HostByAddr(platform().InetAddr("127.0.0.1"));
  platform().SocketsStop();
  ASSERT_TRUE(name.has_value());
  EXPECT_FALSE(name->empty());
}

#ifdef _WIN32
// Without a display, the end-to-end tests read the program's messages from
// the file that QUORIN_MESSAGE_FILE names.
TEST_F(RealPlatform, ShowMessageAppendsToTheMessageFileWhenSet) {
  std::string file = In("messages.txt");
  ASSERT_EQ(_putenv(("QUORIN_MESSAGE_FILE=" + file).c_str()), 0);
  platform().ShowMessage("Quorin already running");
  platform().ShowMessage("Quorin Ended");
  _putenv("QUORIN_MESSAGE_FILE=");
  EXPECT_EQ(platform().ReadFile(file), "Quorin already running\r\nQuorin Ended\r\n");
}
#endif

}  // namespace
}  // namespace quorin
