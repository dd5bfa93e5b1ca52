/*
 * Checks that debug log paths are split by the platform's separator, and that ReadDenials sums up
 * only the logs named now when the list changes between steps.
 */
#include "denials/denial_step.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/fake_platform.h"
#include "report/feature_table.h"
#include "text/calendar.h"

namespace quorin {
namespace {

TEST(DebugLogPaths, AreSeparatedAsTheServerListIs) {
  struct Case {
    char separator;
    const char* list;
    std::vector<std::string> paths;
  };
  // On a '\\' platform ";" separates, so blanks around pieces and empty pieces between them are
  // dropped; on '/' a backslash path without ':' stays one path.
  const Case cases[] = {
      {'\\', "", {}},
      {'\\', R"(C:\Autodesk\debug.log)", {R"(C:\Autodesk\debug.log)"}},
      {'\\', R"( \\lic1\adsk\debug.log ; C:\b.log;;)", {R"(\\lic1\adsk\debug.log)", R"(C:\b.log)"}},
      {'/', "/var/log/lmgrd.log:/srv/b.log", {"/var/log/lmgrd.log", "/srv/b.log"}},
      {'/', R"(\\lic1\adsk\debug.log)", {R"(\\lic1\adsk\debug.log)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    FakePlatform platform(c.separator);
    EXPECT_EQ(DebugLogPaths(platform, c.list), c.paths);
  }
}

// The kept counts belong to the logs named: when another log takes the
// place of one, the summary is that of the logs named now.
TEST(ReadDenials, AnotherListOfLogsIsSummedUpAfresh) {
  FakePlatform platform('/');
  const std::string stamp = "08:00:00 (lmgrd) TIMESTAMP 3/4/2026\n";
  const auto denied = [](const std::string& clock, const std::string& who) {
    return clock + " (adskflex) DENIED: \"87545ACD_2024_0F\" " + who +
           "  (Licensed number of users already reached.)\n";
  };
  // This line is an hour after each denial, so all of them are settled and go into the
  // summariser's kept counts, which a changed list of logs must drop.
  const std::string later = "10:00:00 (adskflex) IN: \"X\" z@w\n";
  platform.PutFile("/logs/a.log", stamp + denied("09:00:00", "ann@w1") + later);
  platform.PutFile("/logs/b.log", stamp + denied("09:00:00", "bob@w2") + later);
  platform.PutFile("/logs/c.log",
                   stamp + denied("09:00:00", "cy@w3") + denied("09:30:00", "dee@w4") + later);
  Config config;
  // The same day as the TIMESTAMP, so every denial counts as today's.
  const DateTime now{2026, 3, 4, 12, 0, 0};
  DenialsState state;
  config.DebugLog = "/logs/a.log:/logs/b.log";
  ReadDenials(platform, config, now, state);
  // b.log gives way to c.log, which is new to the state, so the summariser starts over instead of
  // keeping bob's counted denial.
  config.DebugLog = "/logs/a.log:/logs/c.log";
  const DenialsSummary& summary = ReadDenials(platform, config, now, state);
  ASSERT_EQ(summary.features.size(), 1u);
  EXPECT_EQ(summary.features[0].true_denials[0], 3u);  // ann, cy, dee; not bob
  EXPECT_EQ(summary.features[0].users[0], 3u);
  ASSERT_EQ(summary.today.size(), 3u);
}

}  // namespace
}  // namespace quorin
