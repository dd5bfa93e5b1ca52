#include "denials/denial_days.h"

#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "text/calendar.h"

namespace quorin {
namespace {

const int64_t kMar3 = DaysFromCivil(2026, 3, 3);
const int64_t kMar4 = DaysFromCivil(2026, 3, 4);

std::string Out(const std::string& clock, const std::string& feature, const std::string& who) {
  return clock + " (adskflex) OUT: \"" + feature + "\" " + who + "\n";
}

std::string Denied(const std::string& clock, const std::string& feature, const std::string& who) {
  return clock + " (adskflex) DENIED: \"" + feature + "\" " + who +
         "  (Licensed number of users already reached. (-4,342:10054 \"\"))\n";
}

std::string Stamp(const std::string& clock, const std::string& date) {
  return clock + " (lmgrd) TIMESTAMP " + date + "\n";
}

// Every figure as "yyyy-mm-dd feature denials/users;".
std::string Shown(const DenialDayFigures& figures) {
  std::string text;
  for (const auto& [day, features] : figures) {
    for (const auto& [feature, counted] : features) {
      text += FormatIsoDate(CivilFromDays(day)) + " " + feature + " " +
              std::to_string(counted.Denials) + "/" + std::to_string(counted.Users) + ";";
    }
  }
  return text;
}

// Two days of one server: true denials, one of ann's turned raw by the
// grant a second later, the day turning at midnight, and a last denial
// that a later line may still make raw.
const std::string kTwoDays =
    Stamp("08:00:00", "3/3/2026") +
    Denied("09:00:00", "ACD", "ann@WS-1") +
    Denied("09:10:00", "ACD", "ann@WS-1") +
    Denied("09:20:00", "ACD", "bob@WS-2") +
    Denied("09:30:00", "ACD", "ann@WS-1") + Out("09:30:01", "ACD_2024", "ann@WS-1") +
    Denied("10:00:00", "INV", "bob@WS-2") +
    Denied("00:10:00", "ACD", "cy@WS-3") +  // the 4th
    Denied("00:20:00", "ACD", "dee@WS-4");

TEST(DenialDays, CountsTheSettledDatedTrueDenialsByDayAndFeature) {
  std::map<std::string, DenialLog> logs;
  logs["a"].ReadText(kTwoDays);
  DenialDays days;
  days.Count(logs);
  // dee's denial may still be taken by an OUT within two seconds: not yet.
  EXPECT_EQ(Shown(days.All()), "2026-03-03 ACD 3/2;2026-03-03 INV 1/1;2026-03-04 ACD 1/1;");
  EXPECT_EQ(Shown(days.Changed()), Shown(days.All()));
  logs["a"].ReadText(Out("00:20:10", "ACD", "eve@WS-5"));
  days.Count(logs);
  EXPECT_EQ(Shown(days.Changed()), "2026-03-04 ACD 2/2;");
  EXPECT_EQ(Shown(days.All()), "2026-03-03 ACD 3/2;2026-03-03 INV 1/1;2026-03-04 ACD 2/2;");
  days.Count(logs);
  EXPECT_EQ(Shown(days.Changed()), "");
}

// Lines before the first TIMESTAMP wait for it; its dating counts the log
// afresh, once.
TEST(DenialDays, UndatedDenialsCountOnceTheTimestampDatesThem) {
  std::map<std::string, DenialLog> logs;
  logs["a"].ReadText(Denied("09:00:00", "ACD", "ann@WS-1") + Out("10:00:00", "X", "z@Z"));
  DenialDays days;
  days.Count(logs);
  EXPECT_EQ(Shown(days.All()), "");
  logs["a"].ReadText(Stamp("11:00:00", "3/4/2026") + Out("11:00:05", "X", "z@Z"));
  days.Count(logs);
  EXPECT_EQ(Shown(days.All()), "2026-03-04 ACD 1/1;");
  days.Count(logs);
  EXPECT_EQ(Shown(days.All()), "2026-03-04 ACD 1/1;");
}

// Users count once by name across the servers' logs, whatever their hosts;
// denials add up.
TEST(DenialDays, UsersAreDistinctByNameAcrossLogs) {
  std::map<std::string, DenialLog> logs;
  logs["a"].ReadText(kTwoDays);
  logs["b"].ReadText(Stamp("08:00:00", "3/3/2026") + Denied("11:00:00", "ACD", "ann@LAPTOP") +
                     Denied("11:05:00", "ACD", "fay@WS-6") + Out("12:00:00", "X", "z@Z"));
  DenialDays days;
  days.Count(logs);
  EXPECT_EQ(Shown(days.All()), "2026-03-03 ACD 5/3;2026-03-03 INV 1/1;2026-03-04 ACD 1/1;");
  // A log no longer read takes its figures with it.
  logs.erase("b");
  days.Count(logs);
  EXPECT_EQ(Shown(days.Changed()), "2026-03-03 ACD 3/2;2026-03-03 INV 1/1;");
  EXPECT_EQ(Shown(days.All()), "2026-03-03 ACD 3/2;2026-03-03 INV 1/1;2026-03-04 ACD 1/1;");
}

// A log read again from its start is counted afresh: the same lines give
// the same figures (no second count), a rewritten log with fewer lines
// gives fewer, and a day it no longer holds is dropped.
TEST(DenialDays, ALogReadAgainIsCountedAfresh) {
  std::map<std::string, DenialLog> logs;
  logs["a"].ReadText(kTwoDays);
  DenialDays days;
  days.Count(logs);
  const std::string before = Shown(days.All());
  logs["a"].Clear();
  logs["a"].ReadText(kTwoDays);
  days.Count(logs);
  EXPECT_EQ(Shown(days.All()), before);
  logs["a"].Clear();
  logs["a"].ReadText(Stamp("08:00:00", "3/4/2026") + Denied("09:00:00", "ACD", "gus@WS-7") +
                     Out("10:00:00", "X", "z@Z"));
  days.Count(logs);
  EXPECT_EQ(Shown(days.All()), "2026-03-04 ACD 1/1;");
  EXPECT_EQ(Shown(days.Changed()), "2026-03-03 ACD 0/0;2026-03-03 INV 0/0;2026-03-04 ACD 1/1;");
}

// However the log grows (cut at any line, counted after each piece) and
// whenever it is rewritten, the figures are those of counting the log as
// it stands at the end in one go.
TEST(DenialDays, AnyGrowthAndRewriteEqualsOneCount) {
  std::mt19937 random(27);
  const char* kUsers[] = {"ann@WS-1", "bob@WS-2", "cy@WS-3"};
  const char* kFeatures[] = {"ACD", "INV"};
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::string> lines;
    int seconds = 8 * 3600;
    for (int i = 0; i < 60; ++i) {
      seconds = (seconds + static_cast<int>(random() % 7200)) % 86400;
      char clock[16];
      std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                    seconds % 60);
      const std::string who = kUsers[random() % 3];
      const std::string feature = kFeatures[random() % 2];
      const int kind = static_cast<int>(random() % 10);
      if (kind == 0) {
        lines.push_back(Stamp(clock, "3/" + std::to_string(3 + i / 20) + "/2026"));
      } else if (kind < 4) {
        lines.push_back(Out(clock, feature, who));
      } else {
        lines.push_back(Denied(clock, feature, who));
      }
    }
    std::map<std::string, DenialLog> logs;
    DenialDays counted;
    size_t start = 0;  // the first line of the log as it stands
    for (size_t at = 0; at < lines.size();) {
      if (random() % 12 == 0) {  // rewritten: it now starts here
        logs["a"].Clear();
        start = at;
      }
      const size_t piece = 1 + random() % 8;
      for (size_t end = std::min(lines.size(), at + piece); at < end; ++at) {
        logs["a"].ReadText(lines[at]);
      }
      counted.Count(logs);
    }
    std::map<std::string, DenialLog> whole;
    for (size_t at = start; at < lines.size(); ++at) whole["a"].ReadText(lines[at]);
    DenialDays once;
    once.Count(whole);
    EXPECT_EQ(Shown(counted.All()), Shown(once.All()));
  }
}

}  // namespace
}  // namespace quorin
