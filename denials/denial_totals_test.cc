/*
 * Tests DenialTotals against one log path. The first test keeps the log in a fake platform,
 * appends to it, rewrites it or removes it, reads it again, counts, and checks the counter for one
 * feature after each step. The second test fills the log with ReadText, leaves it out of one call
 * and then gives it again. That shows a forgotten log is counted anew on top of the old total.
 */
#include "denials/denial_totals.h"

#include <map>
#include <string>

#include "gtest/gtest.h"
#include "platform/fake_platform.h"
#include "text/calendar.h"

namespace quorin {
namespace {

const std::string kLog = "/logs/adskflex.log";

// Builds one debug log line for feature 87545ACD_2024_0F. A DENIED line gets its reason after two
// spaces; any other kind ends at the user.
std::string Line(const std::string& clock, const std::string& kind, const std::string& who) {
  return clock + " (adskflex) " + kind + ": \"87545ACD_2024_0F\" " + who +
         (kind == "DENIED" ? "  (Licensed number of users already reached.)\n" : "\n");
}

std::string Stamp(const std::string& clock, const std::string& date) {
  return clock + " (lmgrd) TIMESTAMP " + date + "\n";
}

// Step by step, the log grows, is rewritten or goes: after each step the
// counter holds the true denials settled since the start, and never less
// than before.
TEST(DenialTotals, CountEachSettledTrueDenialOnceAndNeverGoDown) {
  // `total` is the counter expected after the step. A rewrite with empty `lines` means the log is
  // gone.
  struct Step {
    const char* name;
    bool rewrite;  // the log replaced by `lines`, else `lines` appended
    std::string lines;
    size_t total;
  };
  const Step steps[] = {
      {"a denial before the start", true,
       Stamp("08:00:00", "3/4/2026") + Line("09:00:00", "DENIED", "a@w1") +
           Line("09:30:00", "OUT", "z@w9"),
       0},
      {"a denial after the start, not settled yet", false, Line("10:00:10", "DENIED", "b@w2"), 0},
      {"settled by a later line", false, Line("10:00:13", "IN", "z@w9"), 1},
      {"a denial just read", false, Line("10:01:00", "DENIED", "c@w3"), 1},
      {"an OUT takes it back, and it settles raw", false,
       Line("10:01:02", "OUT", "c@w3") + Line("10:01:30", "IN", "z@w9"), 1},
      {"a denial before midnight settles on the next day", false,
       Line("23:59:59", "DENIED", "d@w4") + Stamp("00:00:05", "3/5/2026"), 2},
      {"the day goes on", false, Line("08:00:00", "DENIED", "e@w5") + Line("08:00:03", "IN", "z@w9"),
       3},
      {"rewritten shorter: the counts stay, its denials wait for a date", true,
       Line("09:00:00", "DENIED", "f@w6") + Line("09:00:10", "IN", "z@w9"), 3},
      {"its first TIMESTAMP dates them", false, Stamp("09:10:00", "3/5/2026"), 4},
      {"rewritten as long with other lines: counted from its start", true,
       Stamp("09:00:00", "3/5/2026") + Line("09:00:00", "DENIED", "g@w7") +
           Line("09:00:05", "DENIED", "h@w8") + Line("09:00:30", "IN", "z@w9"),
       6},
      {"gone: the counts stay", true, "", 6},
  };
  // The start is 10:00:00 on the day of the first TIMESTAMP, so the 09:00:00 denial of the first
  // step falls before it and is never counted.
  const int64_t start = ToSerialSeconds({2026, 3, 4, 10, 0, 0});
  FakePlatform platform;
  std::map<std::string, DenialLog> logs;
  DenialTotals totals;
  size_t last = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // An empty rewrite erases the file rather than leaving an empty one, so the read sees a
    // missing log.
    if (step.rewrite && step.lines.empty()) {
      platform.files.erase(kLog);
    } else if (step.rewrite) {
      platform.PutFile(kLog, step.lines);
    } else {
      platform.files[kLog] += step.lines;
    }
    // The same map entry is read into at every step, so Count always sees the one path and keeps
    // its mark across steps.
    ReadDebugLog(platform, kLog, logs[kLog]);
    totals.Count(logs, start);
    const auto found = totals.by_feature().find("87545ACD_2024_0F");
    // A feature never counted has no entry in by_feature, which is read as zero.
    const size_t total = found == totals.by_feature().end() ? 0 : found->second;
    EXPECT_EQ(total, step.total);
    // Checks that the counter never goes down, whatever happens to the log.
    EXPECT_GE(total, last);
    last = total;
  }
}

// A log no longer named is forgotten; named again, it is counted from its
// start, on top of what was counted.
TEST(DenialTotals, ALogNamedAgainIsCountedFromItsStart) {
  const int64_t start = ToSerialSeconds({2026, 3, 4, 10, 0, 0});
  std::map<std::string, DenialLog> logs;
  logs[kLog].ReadText(Stamp("10:00:00", "3/4/2026") + Line("10:00:10", "DENIED", "a@w1") +
                      Line("10:00:20", "IN", "z@w9"));
  DenialTotals totals;
  totals.Count(logs, start);
  EXPECT_EQ(totals.by_feature().at("87545ACD_2024_0F"), 1u);
  // An empty map drops the log's mark, and the totals keep their count of 1.
  totals.Count({}, start);
  EXPECT_EQ(totals.by_feature().at("87545ACD_2024_0F"), 1u);
  // Given again, the log has no mark, so its one settled denial is counted a second time, making
  // 2.
  totals.Count(logs, start);
  EXPECT_EQ(totals.by_feature().at("87545ACD_2024_0F"), 2u);
}

}  // namespace
}  // namespace quorin
