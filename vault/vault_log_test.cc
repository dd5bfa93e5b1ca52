#include "vault/vault_log.h"

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/fake_platform.h"
#include "vault/vault_reader.h"

namespace quorin {

void PrintTo(const VaultEntry& e, std::ostream* os) {
  *os << VaultUserListText({e});
}

namespace {

const std::string kFolder = R"(\\vault01\\c$\ProgramData\Autodesk\VaultServer\FileStore)";
const std::string kTodaysLog = kFolder + R"(\AVFS-log-20260512.txt)";

std::string LogLine(const std::string& event, const std::string& user, const std::string& license) {
  return "2026-05-12 08:00:00 " + event + " (username=" + user + ") (license=" + license +
         ") (userid=7) (host=10.0.0.7)";
}

// The fake platform, remembering where each read of a file began.
class ReadRecordingPlatform : public FakePlatform {
 public:
  std::vector<uint64_t> read_offsets;
  std::optional<std::string> ReadFileFrom(const std::string& path, uint64_t offset) override {
    read_offsets.push_back(offset);
    return FakePlatform::ReadFileFrom(path, offset);
  }
};

class VaultLogTest : public ::testing::Test {
 protected:
  VaultLogTest() {
    config.VaultServer = "vault01";
    platform.directories.insert(R"(\\vault01\C$)");
  }

  // This cycle's result from the state kept across cycles.
  std::string Kept() {
    Config cycle_config = config;
    return VaultUserListText(ReadVaultUsers(platform, cycle_config, state));
  }

  void Append(const std::string& text) { platform.files[kTodaysLog] += text; }

  ReadRecordingPlatform platform;
  Config config;
  VaultState state;
};

TEST_F(VaultLogTest, AGrownLogIsReadOnlyFromNearItsLastCompleteLine) {
  std::string log;
  for (int i = 0; i < 300; ++i) log += LogLine("Info", "jsmith", "VLT-1") + "\r\n";
  platform.PutFile(kTodaysLog, log + LogLine("Acquired", "jsmith", "VLT-1") + "\r\n");
  Kept();
  const uint64_t replayed = platform.files[kTodaysLog].size();
  Append(LogLine("Acquired", "akim", "VLT-2") + "\r\n");
  EXPECT_EQ(Kept(),
            "jsmith#2026-05-12#08:00:00#VLT-1#10.0.0.7#7#|"
            "akim#2026-05-12#08:00:00#VLT-2#10.0.0.7#7#|");
  // Only the few KiB before the new bytes are read again, to see that the
  // log was not rewritten.
  ASSERT_FALSE(platform.read_offsets.empty());
  EXPECT_EQ(platform.read_offsets.back(), replayed - 4096);
}

// A log rewritten with other content (and as large or larger, so that its
// size alone does not tell) is replayed whole, also when the old one failed.
TEST_F(VaultLogTest, ARewrittenLogIsReplayedWhole) {
  const std::string jsmith = LogLine("Acquired", "jsmith", "VLT-1") + "\r\n";
  const std::string akim = LogLine("Acquired", "akim", "VLT-2") + "\r\n";
  struct Case {
    const char* name;
    std::string before;
    std::string after;
    const char* expected;
  } cases[] = {
      {"edited in place", jsmith, LogLine("Acquired", "JSMITH", "VLT-1") + "\r\n",
       "JSMITH#2026-05-12#08:00:00#VLT-1#10.0.0.7#7#|"},
      {"other content, larger", jsmith, akim + "\r\n", "akim#2026-05-12#08:00:00#VLT-2#10.0.0.7#7#|"},
      {"a failed log rewritten", jsmith + "Acquired host\r\n", akim + akim,
       "akim#2026-05-12#08:00:00#VLT-2#10.0.0.7#7#|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state = VaultState();
    platform.PutFile(kTodaysLog, c.before);
    Kept();
    platform.files[kTodaysLog] = c.after;
    EXPECT_EQ(Kept(), c.expected);
  }
}

TEST_F(VaultLogTest, ALineStillBeingWrittenCountsNowAndIsReplayedWhole) {
  platform.PutFile(kTodaysLog, LogLine("Acquired", "jsmith", "VLT-1"));
  EXPECT_EQ(Kept(), "jsmith#2026-05-12#08:00:00#VLT-1#10.0.0.7#7#|");
  Append(" then Releasing\r\n");  // the same line, now acquiring and releasing
  EXPECT_EQ(Kept(), "No Vault Users Logged#----#----#----#----#----#|");

  Append("2026-05-12 08:00:00 Acquired (username=akim");  // fails until complete
  EXPECT_EQ(Kept(), "No Vault Data file#----#----#----#----#----#|");
  Append(") (license=VLT-2) (userid=8) (host=10.0.0.8)\n");
  EXPECT_EQ(Kept(), "akim#2026-05-12#08:00:00#VLT-2#10.0.0.8#8#|");
}

TEST_F(VaultLogTest, AFailingLineLastsUntilTheLogShrinksOrTheDayChanges) {
  const std::string held = "jsmith#2026-05-12#08:00:00#VLT-1#10.0.0.7#7#|";
  const std::string no_data = "No Vault Data file#----#----#----#----#----#|";
  platform.PutFile(kTodaysLog, LogLine("Acquired", "jsmith", "VLT-1") + "\r\nAcquired host\r\n");
  EXPECT_EQ(Kept(), no_data);
  Append(LogLine("Acquired", "akim", "VLT-2") + "\r\n");
  EXPECT_EQ(Kept(), no_data);

  platform.files[kTodaysLog] = LogLine("Acquired", "jsmith", "VLT-1") + "\r\n";
  EXPECT_EQ(Kept(), held);

  Append("Acquired host\r\n");
  EXPECT_EQ(Kept(), no_data);
  platform.Advance(24 * 3600 * 1000);
  platform.PutFile(kFolder + R"(\AVFS-log-20260513.txt)",
                   LogLine("Acquired", "jsmith", "VLT-1") + "\r\n");
  EXPECT_EQ(Kept(), held);
}

// Random lines of a Vault log: events on a few licences in both letter
// cases, other lines, now and then a line that fails, with any line end.
class LogWriter {
 public:
  explicit LogWriter(uint32_t seed) : random_(seed) {}

  std::string Line() {
    static const char* const kEvents[] = {"Acquired", "Releasing", "acquired Releasing", "Info"};
    static const char* const kLicenses[] = {"VLT-1", "vlt-1", "VLT-2", "VLT-3", "u7"};
    static const char* const kUsers[] = {"jsmith", "akim", "lee"};
    static const char* const kEnds[] = {"\r\n", "\n", "\r"};
    std::string line;
    if (Pick(300) == 0) {
      line = "Acquired (license=VLT-1";
    } else if (Pick(20) != 0) {
      line = LogLine(kEvents[Pick(4)], kUsers[Pick(3)], kLicenses[Pick(5)]);
    }
    return line + kEnds[Pick(3)];
  }

  uint32_t Pick(size_t n) { return static_cast<uint32_t>(random_() % n); }

 private:
  std::mt19937 random_;
};

// Writes today's log in random steps that cut lines and CR LF pairs, now and
// then rewrites it shorter, rewrites it from some point on with other lines
// (as long or longer), or moves on to the next day, and compares every
// cycle's result with a replay of the whole file from a fresh state.
TEST_F(VaultLogTest, EveryCycleEqualsAFullReplay) {
  LogWriter writer(20260512);
  std::string unwritten;
  for (int cycle = 0; cycle < 5000; ++cycle) {
    uint32_t event = writer.Pick(150);
    if (event == 0) platform.Advance(24 * 3600 * 1000);
    std::string& log =
        platform.files[kFolder + R"(\AVFS-log-)" + FormatCompactDate(platform.now) + ".txt"];
    if (event < 4) log.resize(writer.Pick(log.size() + 1));
    if (event >= 4 && event < 8) {
      const size_t old_size = log.size();
      log.resize(writer.Pick(old_size + 1));
      while (log.size() < old_size + writer.Pick(3)) log += writer.Line();
    }
    while (unwritten.size() < 300) unwritten += writer.Line();
    size_t written = writer.Pick(160);
    log += unwritten.substr(0, written);
    unwritten.erase(0, written);

    Config fresh_config = config;
    VaultState fresh;
    std::vector<VaultEntry> full = ReadVaultUsers(platform, fresh_config, fresh);
    Config cycle_config = config;
    ASSERT_EQ(ReadVaultUsers(platform, cycle_config, state), full) << "cycle " << cycle;
  }
}

}  // namespace
}  // namespace quorin
