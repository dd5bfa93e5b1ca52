/*
 * Checks ReadDebugLine on licence-server debug-log lines. Each case pairs a line with the kind,
 * the seconds after midnight and the feature, user, host and reason texts it must yield. A second
 * list holds lines that must come back as kOther. A TIMESTAMP line is checked separately for its
 * date.
 */
#include "denials/debug_line.h"

#include <string>

#include "gtest/gtest.h"
#include "text/calendar.h"

namespace quorin {
namespace {

// The expected fields of one line; an empty string stands for a field the line lacks.
struct LineCase {
  const char* line;
  DebugKind kind;
  int32_t seconds;
  const char* feature;
  const char* user;
  const char* host;
  const char* reason;
};

// Seconds after midnight, for example Clock(10, 2, 11) = 36000 + 120 + 11 = 36131.
constexpr int32_t Clock(int h, int m, int s) { return h * 3600 + m * 60 + s; }

TEST(DebugLine, ReadsTheShapesMetInTheField) {
  // The DENIED and UNSUPPORTED reasons keep their inner parentheses because a reason runs to the
  // last ')'. The UNSUPPORTED port field before the user and the [telelogic] tag are passed over.
  // A line that is only a reason gives kReason with seconds 0. A trailing \r stays in the host,
  // since words split at blanks only.
  const LineCase cases[] = {
      {"10:02:11 (adskflex) OUT: \"87545ACD_2024_0F\" user07@CAD-WS07", DebugKind::kOut,
       Clock(10, 2, 11), "87545ACD_2024_0F", "user07", "CAD-WS07", ""},
      {"10:02:14 (adskflex) DENIED: \"87545ACD_2024_0F\" user11@CAD-WS11  (Licensed number of "
       "users already reached. (-4,342:10054 \"\"))",
       DebugKind::kDenied, Clock(10, 2, 14), "87545ACD_2024_0F", "user11", "CAD-WS11",
       "Licensed number of users already reached. (-4,342:10054 \"\")"},
      // An older server writes the feature bare and tags the vendor.
      {"14:46:39 (telelogic) DENIED: DOORS indkach@indkach  [telelogic]", DebugKind::kDenied,
       Clock(14, 46, 39), "DOORS", "indkach", "indkach", ""},
      {"9:14:47 (sigasi) UNSUPPORTED: \"com.sigasi.hdt.custom\" (PORT_AT_HOST_PLUS   ) "
       "testuser@testmachine  (License server system does not support this feature. "
       "(-18,327:10054 \"\"))",
       DebugKind::kUnsupported, Clock(9, 14, 47), "com.sigasi.hdt.custom", "testuser",
       "testmachine",
       "License server system does not support this feature. (-18,327:10054 \"\")"},
      {"17:53:25 (app-name) IN: \"floating_license\" jquser@gbpcx5cg8173xbr  (INACTIVE)",
       DebugKind::kIn, Clock(17, 53, 25), "floating_license", "jquser", "gbpcx5cg8173xbr",
       "INACTIVE"},
      {"(Licensed number of users already reached. (-4,342:10054 ))", DebugKind::kReason, 0, "",
       "", "", "Licensed number of users already reached. (-4,342:10054 )"},
      {"00:00:00 (adskflex) OUT: \"A\" u@h", DebugKind::kOut, 0, "A", "u", "h", ""},
      {"23:59:59 (adskflex) OUT: A u@h\r", DebugKind::kOut, Clock(23, 59, 59), "A", "u", "h\r",
       ""},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    const DebugLine line = ReadDebugLine(c.line);
    EXPECT_EQ(line.kind, c.kind);
    EXPECT_EQ(line.seconds, c.seconds);
    EXPECT_EQ(line.feature, c.feature);
    EXPECT_EQ(line.user, c.user);
    EXPECT_EQ(line.host, c.host);
    EXPECT_EQ(line.reason, c.reason);
  }
}

// The date is compared as days since 1970-01-01, computed through DaysFromCivil.
TEST(DebugLine, TimestampGivesItsDate) {
  const DebugLine line = ReadDebugLine("13:28:44 (lmgrd) TIMESTAMP 3/14/2026");
  EXPECT_EQ(line.kind, DebugKind::kTimestamp);
  EXPECT_EQ(line.seconds, Clock(13, 28, 44));
  EXPECT_EQ(line.date, DaysFromCivil(2026, 3, 14));
}

// Beyond the commented lines: EXPIRED is no known kind, hour 25 is no clock, 2/30 and month 14 are
// no dates, dashes do not split a date, and a TIMESTAMP needs its date. In the last line the
// leading blank is skipped, but "Server" after the daemon is no kind.
TEST(DebugLine, RefusesWhatIsNotOneOfItsShapes) {
  const char* const lines[] = {
      "",
      "10:02:11 (adskflex) EXPIRED: \"A\" u@h",
      "10:02:11 (adskflex) OUT: \"A\" nobody",            // no user@host
      "10:02:11 (adskflex) OUT: \"A u@h",                 // quote never closed
      "10:02:11 (adskflex) OUT: \"A\" @h",                // no user
      "10:02:11 adskflex OUT: \"A\" u@h",                 // no daemon in parentheses
      "10:02 (adskflex) OUT: \"A\" u@h",                  // no seconds
      "25:02:11 (adskflex) OUT: \"A\" u@h",
      "13:28:44 (lmgrd) TIMESTAMP 2/30/2026",
      "13:28:44 (lmgrd) TIMESTAMP 14/3/2026",
      "13:28:44 (lmgrd) TIMESTAMP 3-14-2026",
      "13:28:44 (lmgrd) TIMESTAMP",
      " 3:28:44 (lmgrd) Server started on cadlic01 for: 87545ACD_2024_0F",
  };
  for (const char* text : lines) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ReadDebugLine(text).kind, DebugKind::kOther);
  }
}

}  // namespace
}  // namespace quorin
