#include "denials/denial_log.h"

#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "denials/denial_summary.h"
#include "platform/fake_platform.h"
#include "report/feature_table.h"
#include "text/calendar.h"

namespace quorin {
namespace {

std::string Out(const std::string& clock, const std::string& who) {
  return clock + " (adskflex) OUT: \"87545ACD_2024_0F\" " + who + "\n";
}

std::string Denied(const std::string& clock, const std::string& who) {
  return clock + " (adskflex) DENIED: \"87545ACD_2024_0F\" " + who +
         "  (Licensed number of users already reached. (-4,342:10054 \"\"))\n";
}

// Each denial as "date time user@host feature true|raw reason", the date
// "undated" when it has none.
std::string Shown(const DenialLog& log) {
  std::string text;
  for (const Denial& d : log.denials) {
    text += d.dated ? FormatIsoDate(CivilFromDays(d.day)) : std::string("undated");
    DateTime clock;
    clock.hour = d.seconds / 3600;
    clock.minute = d.seconds / 60 % 60;
    clock.second = d.seconds % 60;
    text += " " + FormatClock(clock) + " " + log.names[d.user] + "@" + log.names[d.host] + " " +
            log.names[d.feature] + (d.true_denial ? " true " : " raw ") + log.names[d.reason] +
            "|";
  }
  return text;
}

// The summary for 2026-03-04 as text: every count of every feature, and
// today's rows.
std::string Summary(DenialLog& log) {
  const DenialsSummary summary = SummariseDenials({&log}, DaysFromCivil(2026, 3, 4),
                                                  ToSerialSeconds({2026, 3, 2, 12, 0, 0}),
                                                  BuiltInFeatureTable());
  std::string text = std::to_string(summary.undated) + ";";
  for (const FeatureDenials& f : summary.features) {
    text += f.feature + ":" + std::to_string(f.since_start);
    for (size_t span = 0; span < 3; ++span) {
      text += "," + std::to_string(f.true_denials[span]) + "/" + std::to_string(f.users[span]) +
              "/" + std::to_string(f.raw[span]);
    }
    text += ";";
  }
  for (const DenialRow& row : summary.today) text += std::to_string(row.seconds) + row.user + ";";
  return text;
}

DenialLog Read(const std::string& text) {
  DenialLog log;
  log.ReadText(text);
  return log;
}

TEST(TrueDenial, AnOutOfTheSameUserNearbyMakesItARawDenialOnly) {
  struct Case {
    const char* name;
    std::string log;
    bool true_denial;
  };
  const std::string denied = Denied("10:00:10", "u1@ws1");
  const Case cases[] = {
      {"alone", denied, true},
      {"out 5 s before", Out("10:00:05", "u1@ws1") + denied, false},
      {"out 6 s before", Out("10:00:04", "u1@ws1") + denied, true},
      {"out at the same second", Out("10:00:10", "u1@ws1") + denied, false},
      {"out 2 s after", denied + Out("10:00:12", "u1@ws1"), false},
      {"out 3 s after", denied + Out("10:00:13", "u1@ws1"), true},
      {"another user's out", Out("10:00:09", "u2@ws1") + denied + Out("10:00:11", "u2@ws1"), true},
      {"same user on another host", Out("10:00:09", "u1@ws2") + denied, true},
      {"out across midnight", Denied("23:59:59", "u1@ws1") + Out("00:00:01", "u1@ws1"), false},
      {"unsupported is no out",
       "10:00:09 (adskflex) UNSUPPORTED: \"X\" u1@ws1  (no such feature)\n" + denied, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DenialLog log = Read(c.log);
    ASSERT_EQ(log.denials.size(), 1u);
    EXPECT_EQ(log.denials[0].true_denial, c.true_denial);
  }
}

TEST(TrueDenial, ADenialSettlesOnceTheLogIsPastWhereAnOutCouldTakeItsTruth) {
  struct Case {
    const char* name;
    std::string after;  // lines after a denial at 10:00:10
    size_t settled;
  };
  const Case cases[] = {
      {"nothing after", "", 0},
      {"a line 2 s after", Out("10:00:12", "u2@ws2"), 0},
      {"a line 3 s after", Out("10:00:13", "u2@ws2"), 1},
      {"a line after midnight", "00:00:01 (lmgrd) TIMESTAMP 3/5/2026\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(Denied("10:00:10", "u1@ws1") + c.after).Settled(), c.settled);
  }
}

TEST(DenialLogEpoch, GoesUpWhenReadDenialsMayChangeAndSurvivesTheClear) {
  DenialLog log = Read(Denied("10:00:10", "u1@ws1"));
  EXPECT_EQ(log.epoch, 0u);
  log.ReadText("11:00:00 (lmgrd) TIMESTAMP 3/4/2026\n" + Denied("11:00:10", "u1@ws1"));
  EXPECT_EQ(log.epoch, 1u);  // the first TIMESTAMP dated the denial before it
  log.ReadText("12:00:00 (lmgrd) TIMESTAMP 3/4/2026\n");
  EXPECT_EQ(log.epoch, 1u);
  log.Clear();
  EXPECT_EQ(log.epoch, 2u);
  EXPECT_TRUE(log.denials.empty());
}

TEST(TrueDenial, UnsupportedLinesAreNeverDenials) {
  const DenialLog log = Read(
      "9:14:47 (sigasi) UNSUPPORTED: \"com.sigasi.hdt.custom\" (PORT_AT_HOST_PLUS   ) "
      "testuser@testmachine  (License server system does not support this feature.)\n");
  EXPECT_TRUE(log.denials.empty());
}

TEST(DenialDating, EveryLineGetsItsDateFromTheTimestamps) {
  struct Case {
    const char* name;
    std::string log;
    std::string shown;
  };
  const std::string reason = "Licensed number of users already reached. (-4,342:10054 \"\")";
  const Case cases[] = {
      {"after a timestamp", "08:00:00 (lmgrd) TIMESTAMP 3/14/2026\n" + Denied("09:00:00", "a@b"),
       "2026-03-14 09:00:00 a@b 87545ACD_2024_0F true " + reason + "|"},
      {"past midnight",
       "22:00:00 (lmgrd) TIMESTAMP 3/14/2026\n" + Denied("23:59:59", "a@b") +
           Denied("00:00:00", "c@d"),
       "2026-03-14 23:59:59 a@b 87545ACD_2024_0F true " + reason +
           "|2026-03-15 00:00:00 c@d 87545ACD_2024_0F true " + reason + "|"},
      {"counted back from the first timestamp",
       Denied("23:00:00", "a@b") + Denied("01:00:00", "c@d") +
           "02:00:00 (lmgrd) TIMESTAMP 3/1/2026\n",
       "2026-02-28 23:00:00 a@b 87545ACD_2024_0F true " + reason +
           "|2026-03-01 01:00:00 c@d 87545ACD_2024_0F true " + reason + "|"},
      {"a later timestamp sets the date again",
       "08:00:00 (lmgrd) TIMESTAMP 3/14/2026\n09:00:00 (lmgrd) TIMESTAMP 3/20/2026\n" +
           Denied("10:00:00", "a@b"),
       "2026-03-20 10:00:00 a@b 87545ACD_2024_0F true " + reason + "|"},
      {"undatable without a timestamp", Denied("10:00:00", "a@b"),
       "undated 10:00:00 a@b 87545ACD_2024_0F true " + reason + "|"},
      {"a reason wrapped onto its own line",
       "08:00:00 (lmgrd) TIMESTAMP 3/14/2026\n"
       "14:46:39 (telelogic) DENIED: DOORS indkach@indkach  [telelogic]\n"
       "(Licensed number of users already reached. (-4,342:10054 ))\n"
       "(3 licenses)\n",
       "2026-03-14 14:46:39 indkach@indkach DOORS true Licensed number of users already "
       "reached. (-4,342:10054 )|"},
      {"other shapes skipped",
       "08:00:00 (lmgrd) TIMESTAMP 3/14/2026\n08:01:00 (adskflex) Server started\n"
       "garbage\n" +
           Denied("09:00:00", "a@b"),
       "2026-03-14 09:00:00 a@b 87545ACD_2024_0F true " + reason + "|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Shown(Read(c.log)), c.shown);
  }
}

// --- the reader over a file that grows, shrinks and is rewritten ---------

const std::string kLog = R"(\\cadlic01\logs\adskflex.log)";

class DebugLogReaderTest : public ::testing::Test {
 protected:
  bool Step() { return ReadDebugLog(platform, kLog, log); }
  // The complete lines of the file as it is now, read in one go.
  std::string Replayed() {
    const std::string& whole = platform.files[kLog];
    return Shown(Read(whole.substr(0, CompleteLength(whole))));
  }

  FakePlatform platform;
  DenialLog log;
};

TEST_F(DebugLogReaderTest, FollowsGrowthShrinkRewriteAndAMissingFile) {
  const std::string day = "08:00:00 (lmgrd) TIMESTAMP 3/14/2026\n";
  platform.PutFile(kLog, day + Denied("09:00:00", "a@b"));
  ASSERT_TRUE(Step());
  EXPECT_EQ(log.denials.size(), 1u);
  // Grown by a cut line: read only once it is whole.
  platform.files[kLog] += "09:00:01 (adskflex) OUT: \"87545ACD_2024_0F\" a@";
  ASSERT_TRUE(Step());
  EXPECT_TRUE(log.denials[0].true_denial);
  platform.files[kLog] += "b\n";
  ASSERT_TRUE(Step());
  EXPECT_FALSE(log.denials[0].true_denial);
  // Missing: reported once, what was read is kept, and it is retried.
  platform.files.erase(kLog);
  EXPECT_FALSE(Step());
  EXPECT_FALSE(Step());
  EXPECT_EQ(platform.problems.size(), 1u);
  EXPECT_EQ(log.denials.size(), 1u);
  // Rotated: a new, shorter file is read from its start.
  platform.PutFile(kLog, day + Denied("10:00:00", "c@d"));
  ASSERT_TRUE(Step());
  EXPECT_EQ(Shown(log), Replayed());
  // Rewritten with other content as long or longer.
  platform.PutFile(kLog, day + Denied("11:00:00", "e@f") + Denied("11:00:01", "g@h"));
  ASSERT_TRUE(Step());
  EXPECT_EQ(Shown(log), Replayed());
  EXPECT_EQ(log.denials.size(), 2u);
}

// Random lines, random growth (cut anywhere, CR LF split too) and random
// rewrites: after every step the reader holds what reading the whole file
// as it is gives.
TEST_F(DebugLogReaderTest, AnyGrowthAndRewriteEqualsAWholeReplay) {
  std::mt19937 random(27);
  const char* const users[] = {"a@w1", "b@w2", "c@w3"};
  // The TIMESTAMP lines tell the true date, as a server's do.
  int day = 1;
  auto line = [&](int32_t& clock) {
    const int32_t last = clock;
    clock = (clock + static_cast<int32_t>(random() % 4000)) % 86400;
    if (clock < last) ++day;
    char text[16];
    snprintf(text, sizeof text, "%02d:%02d:%02d", clock / 3600, clock / 60 % 60, clock % 60);
    const std::string who = users[random() % 3];
    switch (random() % 5) {
      case 0: return Out(text, who);
      case 1: return std::string(text) + " (lmgrd) TIMESTAMP 3/" + std::to_string(day) + "/2026\r\n";
      case 2: return std::string(text) + " (adskflex) IN: \"F\" " + who + "\r\n";
      default: return Denied(text, who);
    }
  };
  for (int round = 0; round < 40; ++round) {
    std::string whole;
    int32_t clock = 0;
    day = 1;
    for (int i = 0; i < 200; ++i) whole += line(clock);
    if (round % 3 == 0) whole += std::string(5000, 'x') + "\n";  // a rewrite may leave a long line
    // A new round starts shorter or longer than the last one ended, so the
    // rewrite is found by its size or by its content.
    size_t shown = random() % (whole.size() / 2);
    while (shown < whole.size()) {
      shown = std::min(whole.size(), shown + 1 + random() % 900);
      platform.PutFile(kLog, whole.substr(0, shown));
      ASSERT_TRUE(Step());
      ASSERT_EQ(Shown(log), Replayed()) << "round " << round << " at " << shown;
      // Summed up, the log read piece by piece tells what the whole log tells.
      const std::string& now = platform.files[kLog];
      DenialLog whole_log = Read(now.substr(0, CompleteLength(now)));
      ASSERT_EQ(Summary(log), Summary(whole_log)) << "round " << round << " at " << shown;
    }
  }
}

}  // namespace
}  // namespace quorin
