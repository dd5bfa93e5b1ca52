#include "report/checkout_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/fake_platform.h"
#include "report/feature_lines.h"
#include "report/feature_table.h"
#include "report/test_fields.h"
#include "tests/source_tree.h"
#include "text/text.h"

namespace quorin {
namespace {

// The fixed clock and locale of every case: Tuesday 12 May 2026, 10:30.
class CheckoutLineTest : public ::testing::Test {
 protected:
  CheckoutLineTest() { platform_.locale = "us"; }

  // Parses `line` into fresh tables and returns the record it appended.
  CheckoutRecord Parse(const std::string& line, bool expect_ok = true) {
    tables_ = UsageTables();
    Status status = ParseCheckoutLine(line, platform_.now, platform_, tables_);
    EXPECT_EQ(status.ok(), expect_ok) << status.message();
    EXPECT_EQ(tables_.CheckoutCount, 1);
    return tables_.CurrentCheckout();
  }

  // A checkout line that starts on `date` at `time`, followed by `tail`.
  static std::string Line(const std::string& date, const std::string& time,
                          const std::string& tail = "") {
    return "    jsmith PC12 PC12 (v1.0) (licsrv1/27000 301), start Mon " + date + " " + time + tail;
  }

  FakePlatform platform_;
  UsageTables tables_;
};

TEST_F(CheckoutLineTest, ReadsAPlainCheckout) {
  CheckoutRecord r = Parse("jsmith PC12 PC12 (V9.100) (licsrv1/27000 301), start Mon 5/12 9:05");
  EXPECT_EQ(r.UserName, "jsmith");
  EXPECT_EQ(r.UserHost, "PC12");
  EXPECT_EQ(r.Display, "PC12");
  EXPECT_EQ(r.Version, "(V9.100)");
  EXPECT_EQ(r.ServerHost, "licsrv1");
  EXPECT_EQ(r.ServerPort, "27000");
  EXPECT_EQ(r.Handle, "301");
  EXPECT_EQ(r.StartTime, "5/12/2026 09:05");
  EXPECT_EQ(r.Linger, "");
  EXPECT_EQ(r.FeatureName, "");
  EXPECT_EQ(r.Description, "");
}

// ", N licenses" right after the time is the licences the line holds; any
// other tail, or a count that is no whole number from 1, leaves one.
TEST_F(CheckoutLineTest, AnEndingOfNLicensesIsTheLicencesHeld) {
  const struct {
    const char* tail;
    int32_t licences;
  } cases[] = {
      {"", 1},
      {", 16 licenses", 16},
      {", 1 license", 1},
      {", 2 licenses (linger: 7200)", 2},
      {", 39 licenses  (linger: 687600 / 1347989)", 39},
      {" (linger: 7200)", 1},
      {", 0 licenses", 1},
      {", -3 licenses", 1},
      {", 2x licenses", 1},
      {", 99999999999 licenses", 1},
      {", 5 seats", 1},
      {" 5 licenses", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(Parse(Line("5/12", "9:05", c.tail)).Licences, c.licences);
    tables_ = UsageTables();
    ASSERT_TRUE(ParseCheckoutLineByTokens(Line("5/12", "9:05", c.tail), platform_.now, platform_,
                                          tables_)
                    .ok());
    EXPECT_EQ(tables_.CurrentCheckout().Licences, c.licences) << "read by tokens";
  }
}

// A queued request holds no licence: it goes to its own list, with the
// feature it waits for, and adds its count to the feature's.
TEST_F(CheckoutLineTest, AQueuedRequestIsListedApartAndCountedOnItsFeature) {
  tables_ = UsageTables();
  ASSERT_TRUE(AppendRecord(tables_, tables_.Features, tables_.FeatureCount).ok());
  tables_.CurrentFeature().FeatureName = TestField("ACD");
  tables_.CurrentFeature().ServerName = TestField("LICSRV1");
  const struct {
    const char* line;
    const char* user;
    const char* display;
    const char* server;
    const char* handle;
    int32_t licences;
  } cases[] = {
      {"    user3 host3 host3 (v1.0) (srv/27002 15480) queued for 1 license", "user3", "host3",
       "srv", "15480", 1},
      {"    user3 server6u065 fj209fj0 2017.06 (v2017.06) (host3.domain.net/27002 15480) queued "
       "for 1 license",
       "user3", "fj209fj0 2017.06", "host3.domain.net", "15480", 1},
      {"\tbob PC-BOB PC-BOB (v2.0) (srv/27002 77) queued for 4 licenses", "bob", "PC-BOB", "srv",
       "77", 4},
  };
  int32_t asked = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(ParseQueuedLine(c.line, tables_).ok());
    const CheckoutRecord& r = tables_.Queued.back();
    EXPECT_EQ(r.UserName, c.user);
    EXPECT_EQ(r.Display, c.display);
    EXPECT_EQ(r.ServerHost, c.server);
    EXPECT_EQ(r.Handle, c.handle);
    EXPECT_EQ(r.Licences, c.licences);
    EXPECT_EQ(r.FeatureName, "ACD");
    EXPECT_EQ(r.FeatureServer, "LICSRV1");
    EXPECT_EQ(r.StartTime, "");
    asked += c.licences;
  }
  EXPECT_EQ(tables_.CurrentFeature().Queued, asked);
  EXPECT_EQ(tables_.CheckoutCount, 0);
  for (const char* bad : {"    user3 host3 host3 (v1.0) (srv/27002 15480) queued for some license",
                          "    user3 host3 host3 (v1.0) (srv/27002 15480) queued for 0 licenses",
                          "    user3 host3 host3 (v1.0) (srv 15480) queued for 1 license",
                          "    user3 host3 host3 (v1.0) (srv/27002 15480) queued for 1 license now"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseQueuedLine(bad, tables_).ok());
  }
  EXPECT_EQ(tables_.Queued.size(), std::size(cases));
  EXPECT_EQ(tables_.CurrentFeature().Queued, asked);
}

TEST_F(CheckoutLineTest, StartTimeUsesTheLocaleShortDateAndA24HourClock) {
  platform_.locale = "iso";
  EXPECT_EQ(Parse(Line("5/11", "14:07")).StartTime, "2026-05-11 14:07");
  EXPECT_EQ(Parse(Line("5/11", "0:00")).StartTime, "2026-05-11 00:00");
}

TEST_F(CheckoutLineTest, ReadsTheTimeOfDayBeforeWhatFollowsIt) {
  struct Case {
    std::string line;
    const char* start;
  };
  const Case cases[] = {
      {Line("5/11", "9:05:33"), "5/11/2026 09:05"},
      {Line("5/11", "8:21,", " 2 licenses"), "5/11/2026 08:21"},
      {Line("5/11", "12:43,", " PID: 2924522"), "5/11/2026 12:43"},
      {Line("5/11", "23:59"), "5/11/2026 23:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CheckoutRecord r = Parse(c.line);
    EXPECT_EQ(r.StartTime, c.start);
    // Twelve tokens without "linger:" are no borrow.
    EXPECT_EQ(r.Linger, "");
  }
}

TEST_F(CheckoutLineTest, ATokenNineThatIsNoTimeOfDayFails) {
  for (const char* time : {"noon", "9", "25:00", "9:60", ":05", "9.05"}) {
    SCOPED_TRACE(time);
    CheckoutRecord r = Parse(Line("5/11", time), false);
    // The fields before the start are set; the start and after stay empty.
    EXPECT_EQ(r.Handle, "301");
    EXPECT_EQ(r.StartTime, "");
  }
}

TEST_F(CheckoutLineTest, DatesCarryOverAsCalendarArithmeticDoes) {
  struct Case {
    const char* date;
    const char* start;
  };
  const Case cases[] = {
      {"5/0", "4/30/2026 09:05"},
      {"1/32", "2/1/2026 09:05"},
      {"2/29", "3/1/2026 09:05"},
      // Month 0, as for a token that starts with a letter: December before.
      {"0/15", "12/15/2025 09:05"},
      {"Mon/15", "12/15/2025 09:05"},
      // No "/": the day is read from the whole token. 12/12 lies ahead.
      {"4", "4/4/2026 09:05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(Parse(Line(c.date, "9:05")).StartTime, c.start);
  }
}

TEST_F(CheckoutLineTest, AStartMoreThanADayAheadBelongsToTheYearBefore) {
  struct Case {
    DateTime now;
    const char* date;
    const char* time;
    const char* start;
  };
  const Case cases[] = {
      {{2026, 1, 2, 10, 30, 0}, "12/30", "8:00", "12/30/2025 08:00"},
      {{2026, 1, 2, 10, 30, 0}, "1/2", "8:00", "1/2/2026 08:00"},
      {{2026, 5, 12, 10, 30, 0}, "5/12", "23:59", "5/12/2026 23:59"},
      {{2026, 5, 12, 10, 30, 0}, "5/13", "10:30", "5/13/2026 10:30"},
      {{2026, 5, 12, 10, 30, 0}, "5/13", "10:31", "5/13/2025 10:31"},
      {{2026, 5, 12, 10, 30, 0}, "12/12", "9:05", "12/12/2025 09:05"},
      // Month 13 is January of the next year, then a year back.
      {{2026, 5, 12, 10, 30, 0}, "13/1", "9:05", "1/1/2026 09:05"},
      {{2026, 12, 31, 23, 0, 0}, "13/1", "9:05", "1/1/2027 09:05"},
      {{2028, 3, 1, 12, 0, 0}, "2/29", "9:05", "2/29/2028 09:05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.time + " read in " + std::to_string(c.now.year));
    platform_.now = c.now;
    EXPECT_EQ(Parse(Line(c.date, c.time)).StartTime, c.start);
  }
}

// A start is read once a report for each date and time, and only for the
// clock reading and the date formats it was read with: the same tables
// read under another clock or other formats read it again.
TEST_F(CheckoutLineTest, AStartIsReadOnceForItsClockAndFormats) {
  UsageTables tables;
  auto start_of = [&](const DateTime& now, const DateFormatter& formats) {
    EXPECT_TRUE(ParseCheckoutLine(Line("12/30", "9:05"), now, formats, tables).ok());
    return tables.CurrentCheckout().StartTime;
  };
  const DateTime new_years_eve{2026, 12, 31, 10, 0, 0}, january{2027, 1, 2, 10, 0, 0};
  const Field first = start_of(new_years_eve, platform_);
  const Field again = start_of(new_years_eve, platform_);
  EXPECT_EQ(first, "12/30/2026 09:05");
  EXPECT_EQ(again.data(), first.data());
  EXPECT_EQ(start_of(january, platform_), "12/30/2026 09:05");
  const DateTime may{2026, 5, 12, 10, 30, 0};
  EXPECT_EQ(start_of(may, platform_), "12/30/2025 09:05");
  FakePlatform iso;
  iso.locale = "iso";
  EXPECT_EQ(start_of(may, iso), "2025-12-30 09:05");
  EXPECT_EQ(tables.CheckoutCount, 5);
}

// Starts are kept from report to report while the year and the date
// formats hold, and each line still gets the year the clock gives it.
TEST_F(CheckoutLineTest, StartsAreKeptAcrossReportsUntilTheYearOrFormatsChange) {
  UsageTables tables;
  auto start_of = [&](const std::string& date, const DateTime& now) {
    ResetUsageTables(tables);
    EXPECT_TRUE(ParseCheckoutLine(Line(date, "9:05"), now, platform_, tables).ok());
    return tables.CurrentCheckout().StartTime;
  };
  const Field first = start_of("5/12", {2026, 5, 12, 10, 30, 0});
  EXPECT_EQ(start_of("5/12", {2026, 5, 12, 10, 31, 0}).data(), first.data());
  // Two days ahead, then less than one, then two again as the clock is set back.
  EXPECT_EQ(start_of("12/31", {2026, 12, 29, 10, 0, 0}), "12/31/2025 09:05");
  EXPECT_EQ(start_of("12/31", {2026, 12, 30, 10, 0, 0}), "12/31/2026 09:05");
  EXPECT_EQ(start_of("12/31", {2026, 12, 29, 10, 0, 0}), "12/31/2025 09:05");
  // The same formatter now formats another way.
  platform_.locale = "iso";
  EXPECT_EQ(start_of("5/12", {2026, 5, 12, 10, 32, 0}), "2026-05-12 09:05");
  // A new year reads every start again.
  EXPECT_EQ(start_of("12/31", {2027, 1, 1, 8, 0, 0}), "2026-12-31 09:05");
}

// Starts no report uses any more go once they far outnumber those in use.
TEST_F(CheckoutLineTest, StartsNoLongerInUseAreDropped) {
  UsageTables tables;
  DateTime now{2026, 5, 12, 23, 0, 0};
  for (int minute = 0; minute < 3000; ++minute) {  // one new start under each reading
    now.minute = minute / 60;
    now.second = minute % 60;
    ResetUsageTables(tables);
    const std::string date = "5/" + std::to_string(1 + minute / 1440);
    const int hour = minute / 60 % 24, minutes = minute % 60;
    const std::string time = std::to_string(hour) + (minutes < 10 ? ":0" : ":") +
                             std::to_string(minutes);
    ASSERT_TRUE(ParseCheckoutLine(Line(date, time), now, platform_, tables).ok()) << time;
  }
  EXPECT_LE(tables.Starts.starts.size(), 1100u);
}

TEST_F(CheckoutLineTest, AMonthOrDayBeyond16BitsFails) {
  for (const char* date : {"40000/1", "1/40000", "-40000/1"}) {
    SCOPED_TRACE(date);
    EXPECT_EQ(Parse(Line(date, "9:05"), false).StartTime, "");
  }
}

TEST_F(CheckoutLineTest, ALingerPeriodIsShownAsDaysHoursMinutes) {
  struct Case {
    const char* tail;
    const char* linger;
  };
  const Case cases[] = {
      {"  (linger: 7200 / 7200)", "0d2h0m"},
      {"  (linger: 90061 / 90061)", "1d1h1m"},
      {"  (linger: 4263164 / 5487240)", "49d8h12m"},
      {", 16 licenses  (linger: 885098 / 1340160)", "10d5h51m"},
      {"  (linger: none / 0)", "0d0h0m"},
      // The seconds are held in single precision.
      {"  (linger: 2831112000 / 0)", "32767d11h58m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    CheckoutRecord r = Parse(Line("5/11", "9:05", c.tail));
    EXPECT_EQ(r.Linger, c.linger);
    EXPECT_EQ(r.StartTime, "5/11/2026 09:05");
  }
}

TEST_F(CheckoutLineTest, ALingerOf32768DaysOrMoreFails) {
  for (const char* tail :
       {"  (linger: 2831155200)", "  (linger: 1e30)", "  (linger: 1e300)", "  (linger: -1e300)"}) {
    SCOPED_TRACE(tail);
    CheckoutRecord r = Parse(Line("5/11", "9:05", tail), false);
    EXPECT_EQ(r.Handle, "301");
    EXPECT_EQ(r.Linger, "");
    EXPECT_EQ(r.StartTime, "");
  }
}

TEST_F(CheckoutLineTest, LingerOfTwelveTokensIsAnEndDate) {
  struct Case {
    const char* tail;
    const char* linger;
  };
  const Case cases[] = {
      {" (linger: 1209600)", "5/25/2026"},
      {" (linger: 7200)", "5/11/2026"},
      {" (linger: 54000)", "5/12/2026"},
      // "linger:" anywhere in the line counts.
      {" linger: 86400", "5/12/2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(Parse(Line("5/11", "9:05", c.tail)).Linger, c.linger);
  }
}

TEST_F(CheckoutLineTest, TwelveTokensWithoutLingerAreNoBorrow) {
  EXPECT_EQ(Parse(Line("5/11", "8:21,", " 2 licenses")).Linger, "");
  EXPECT_EQ(Parse(Line("5/11", "12:43,", " PID: 2924522")).Linger, "");
  // A linger part of more than two tokens: the duration text.
  EXPECT_EQ(Parse(Line("5/11", "9:05,", " 50 licenses (linger: 2597820 / 2597820)")).Linger,
            "30d1h37m");
}

// "(linger: N)" at the end of the line is a borrow that ends on a day,
// however many tokens stand before it; any other linger part is a period.
TEST_F(CheckoutLineTest, ATwoTokenLingerPartAtTheEndIsAnEndDate) {
  struct Case {
    std::string line;
    const char* linger;
  };
  const Case kCases[] = {
      {Line("5/11", "9:05,", " 50 licenses (linger: 2597820)"), "6/10/2026"},
      {Line("5/11", "9:05", "  (linger: 7200)"), "5/11/2026"},
      {Line("5/11", "9:05", " (linger: 86400)"), "5/12/2026"},
      {"    Quantenna FAE4 LAPTOP-Q6 LAPTOP-Q6 (v2010.1008) (srv/31495 2408), start Mon 5/11 "
       "5:34 (linger: 1209600)",
       "5/25/2026"},
      {"    user11 server19 (v61.3) (srv/27002 6707), start Mon 5/11 9:05 (linger: 86400)",
       "5/12/2026"},
      // Not at the end, or not two tokens: the period.
      {Line("5/11", "9:05", " (linger: 86400) x"), "1d0h0m"},
      {Line("5/11", "9:05", " (linger:  86400)"), "1d0h0m"},
      {Line("5/11", "9:05", "  (linger: 86400 / 90000)"), "1d0h0m"},
      // A last token that is no number is no end: the period it reads.
      {Line("5/11", "9:05", " (linger: none)"), "0d0h0m"},
      {Line("5/11", "9:05,", " 50 licenses (linger: none)"), "0d0h0m"},
      {Line("5/11", "9:05", " (linger: -)"), "0d0h0m"},
      {Line("5/11", "9:05", " linger: x86400"), "0d0h0m"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Parse(c.line).Linger, c.linger);
  }
}

// Lines with other than three names before the version: the version is the
// first bracketed token after a name that a "(server/port" token follows.
TEST_F(CheckoutLineTest, NamesBeforeAVersionElsewhereAreSplitByTheirCount) {
  struct Case {
    const char* names;
    const char* user;
    const char* host;
    const char* display;
  };
  const Case kCases[] = {
      {"user11", "user11", "", ""},
      {"user11 server19", "user11", "server19", "server19"},
      {"tia4108 /dev/pts/1", "tia4108", "/dev/pts/1", "/dev/pts/1"},
      // A last pair of equal names (letter case aside) is host and display.
      {"Quantenna FAE4 LAPTOP-Q6 LAPTOP-Q6", "Quantenna FAE4", "LAPTOP-Q6", "LAPTOP-Q6"},
      {"John Q Doe pc7 PC7", "John Q Doe", "pc7", "PC7"},
      // Otherwise whatever follows user and host is the display.
      {"user3 ER1234 SESOD5045 MSCONE:ADAMS_View", "user3", "ER1234",
       "SESOD5045 MSCONE:ADAMS_View"},
      {"ws0 landou ws0.landou:0 APS Base", "ws0", "landou", "ws0.landou:0 APS Base"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.names);
    CheckoutRecord r = Parse(std::string("    ") + c.names +
                             " (v2023.0331) (srv/29065 2639), start Wed 5/6 9:04 (linger: 7200)");
    EXPECT_EQ(r.UserName, c.user);
    EXPECT_EQ(r.UserHost, c.host);
    EXPECT_EQ(r.Display, c.display);
    EXPECT_EQ(r.Version, "(v2023.0331)");
    EXPECT_EQ(r.ServerHost, "srv");
    EXPECT_EQ(r.ServerPort, "29065");
    EXPECT_EQ(r.Handle, "2639");
    EXPECT_EQ(r.StartTime, "5/6/2026 09:04");
    EXPECT_EQ(r.Linger, "5/6/2026");
  }
}

TEST_F(CheckoutLineTest, ThreeNamesOrNoVersionFoundAreReadByPosition) {
  struct Case {
    const char* line;
    bool ok;
    const char* user;
    const char* display;
    const char* version;
  };
  const Case kCases[] = {
      // Tokens 3 and 4 are version and server: read by position, even when
      // an earlier pair looks like them too.
      {"u (a) (b/c) (v1) (srv/1 2), start Mon 5/11 9:05", true, "u", "(b/c)", "(v1)"},
      // Token 0 is never the version.
      {"(v1) (srv/1 2), start Mon 5/11 9:05", false, "(v1)", "2),", "start"},
      // No bracketed token before a server token: by position, as always.
      {"zed WS9 WS9 (v1.0) (nohost 103), start Fri 5/8 9:07", false, "zed", "WS9", "(v1.0)"},
      {"u h (v1) srv/1 2), start Mon 5/11 9:05", false, "u", "(v1)", "srv/1"},
      {"u", false, "u", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    CheckoutRecord r = Parse(c.line, c.ok);
    EXPECT_EQ(r.UserName, c.user);
    EXPECT_EQ(r.Display, c.display);
    EXPECT_EQ(r.Version, c.version);
  }
}

TEST_F(CheckoutLineTest, CleansUpASlashColonSegment) {
  CheckoutRecord r =
      Parse("jsmith PC12 PC12/:0/2 (V9.100) (licsrv1/27000 301), start Mon 5/12 9:05");
  EXPECT_EQ(r.Display, "PC12");
  EXPECT_EQ(r.Version, "(V9.100)");
  EXPECT_EQ(r.ServerHost, "licsrv1");
  EXPECT_EQ(r.StartTime, "5/12/2026 09:05");
}

// The linger period is read from the line as cleaned up: one after the
// segment stays, one inside it goes with it.
TEST_F(CheckoutLineTest, ALingerIsReadAfterTheCleanUp) {
  const std::string start = "jsmith PC12 PC12/:0/2 (V9.100) (licsrv1/27000 301), start Mon 5/12 9:05";
  EXPECT_EQ(Parse(start + "  (linger: 7200 / 7200)").Linger, "0d2h0m");
  CheckoutRecord r = Parse(
      "jsmith PC12 PC12/:linger: 99/2 (V9.100) (licsrv1/27000 301), start Mon 5/12 9:05");
  EXPECT_EQ(r.Version, "(V9.100)");
  EXPECT_EQ(r.Linger, "");
}

TEST_F(CheckoutLineTest, ASlashColonDisplayWithoutAnotherSlashCutsIntoTheServer) {
  // The next "/" is the server's: the clean-up takes the server host with it,
  // and the line no longer has a server/port token.
  CheckoutRecord r =
      Parse("mbrown WS-CAD07 WS-CAD07/:0.0 (v1.0) (licsrv1/27000 402), start Tue 5/12 7:58", false);
  EXPECT_EQ(r.UserName, "mbrown");
  EXPECT_EQ(r.UserHost, "WS-CAD07");
  EXPECT_EQ(r.Display, "WS-CAD077000");
  EXPECT_EQ(r.Version, "402),");
  EXPECT_EQ(r.ServerHost, "");
  EXPECT_EQ(r.StartTime, "");
}

TEST_F(CheckoutLineTest, ASlashColonWithNoFurtherSlashGoesOnFromTheSecondCharacter) {
  CheckoutRecord r = Parse("u h d/:0 v1", false);
  EXPECT_EQ(r.UserName, "u");
  EXPECT_EQ(r.UserHost, "h");
  EXPECT_EQ(r.Display, "d");
  EXPECT_EQ(r.Version, "h");
  EXPECT_EQ(r.ServerHost, "");
  EXPECT_EQ(r.ServerPort, ":0");
  EXPECT_EQ(r.Handle, "v1");
}

TEST_F(CheckoutLineTest, CutsServerAndHandle) {
  struct Case {
    const char* server;
    const char* handle;
    const char* host;
    const char* port;
    const char* handle_out;
  };
  const Case cases[] = {
      {"(iss.samba.example.ru/27000", "37683),", "iss.samba.example.ru", "27000", "37683"},
      {"(/27000", "301),", "", "27000", "301"},
      {"(WSERVICES/27000", "1403", "WSERVICES", "27000", "1403"},
      {"(srv/", "1),),", "srv", "", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    CheckoutRecord r =
        Parse(std::string("u h d (v1.0) ") + c.server + " " + c.handle + " start Mon 5/11 9:05");
    EXPECT_EQ(r.ServerHost, c.host);
    EXPECT_EQ(r.ServerPort, c.port);
    EXPECT_EQ(r.Handle, c.handle_out);
  }
}

TEST_F(CheckoutLineTest, AServerTokenWithoutAUsableSlashFails) {
  for (const char* server : {"(licsrv1:27000", "/licsrv1"}) {
    SCOPED_TRACE(server);
    CheckoutRecord r =
        Parse(std::string("u h d (v1.0) ") + server + " 301), start Mon 5/11 9:05", false);
    EXPECT_EQ(r.Version, "(v1.0)");
    EXPECT_EQ(r.ServerHost, "");
    EXPECT_EQ(r.Handle, "");
  }
}

TEST_F(CheckoutLineTest, ALineCutShortFailsWithTheFieldsReadSoFar) {
  CheckoutRecord r = Parse("jsmith PC12", false);
  EXPECT_EQ(r.UserName, "jsmith");
  EXPECT_EQ(r.UserHost, "PC12");
  EXPECT_EQ(r.Display, "");

  r = Parse("jsmith PC12 PC12 (v1.0) (licsrv1/27000 301), start Mon 5/12", false);
  EXPECT_EQ(r.Handle, "301");
  EXPECT_EQ(r.StartTime, "");

  r = Parse("jsmith PC12 PC12 (v1.0) (licsrv1/27000", false);
  EXPECT_EQ(r.ServerPort, "27000");
  EXPECT_EQ(r.Handle, "");
}

TEST_F(CheckoutLineTest, TabsAtTheEndsAreTrimmed) {
  CheckoutRecord r =
      Parse("\t58000 SKIA011 DESKTOP-0TO69FR (v1.0) (iss/27000 389), start Wed 5/6 9:04\t");
  EXPECT_EQ(r.UserName, "58000");
  EXPECT_EQ(r.Display, "DESKTOP-0TO69FR");
  EXPECT_EQ(r.StartTime, "5/6/2026 09:04");
}

TEST_F(CheckoutLineTest, CopiesTheCurrentFeature) {
  const FeatureTable features("Feature;Description\r\n87224ACD_2020_0F;AutoCAD 2020\r\n");
  UsageTables tables;
  ASSERT_TRUE(
      ParseFeatureUsageLine(
          "Users of 87224ACD_2020_0F:  (Total of 16 licenses issued;  Total of 1 license in use)",
          features, tables)
          .ok());
  ASSERT_TRUE(ParseCheckoutLine(Line("5/11", "9:05"), platform_.now, platform_, tables).ok());
  EXPECT_EQ(tables.Checkouts[1].FeatureName, "87224ACD_2020_0F");
  EXPECT_EQ(tables.Checkouts[1].Description, "AutoCAD 2020");

  // After a feature that failed: "Bad Feature" and whatever Description it has.
  ASSERT_TRUE(ParseFeatureUsageLine("Users of X:", features, tables).ok());
  ASSERT_TRUE(ParseCheckoutLine(Line("5/11", "9:05"), platform_.now, platform_, tables).ok());
  EXPECT_EQ(tables.Checkouts[2].FeatureName, "Bad Feature");
  EXPECT_EQ(tables.Checkouts[2].Description, "");
}

TEST_F(CheckoutLineTest, AFullTableFailsAndAddsNothing) {
  UsageTables tables;
  tables.MaxRecords = 3;
  tables.Checkouts.resize(4);
  tables.CheckoutCount = 3;
  EXPECT_FALSE(ParseCheckoutLine(Line("5/11", "9:05"), platform_.now, platform_, tables).ok());
  EXPECT_TRUE(tables.Full);
  EXPECT_EQ(tables.CheckoutCount, 3);
  EXPECT_EQ(tables.Checkouts.size(), 4u);
  EXPECT_EQ(tables.CurrentCheckout().UserName, "");
}

}  // namespace
}  // namespace quorin

// ParseCheckoutLine reads the usual shape of a line directly and leaves any
// other to the token list; ParseCheckoutLineByTokens reads every line by
// its tokens. The two must make the same record of any line, and fail alike.
namespace quorin {
namespace {

// Every field of a checkout record as one text, so that records compare
// field for field and a difference reads plainly.
std::string Fields(const CheckoutRecord& c) {
  std::ostringstream out;
  out << "user=" << c.UserName << " | host=" << c.UserHost << " | display=" << c.Display
      << " | version=" << c.Version << " | server=" << c.ServerHost << " | port=" << c.ServerPort
      << " | handle=" << c.Handle << " | start=" << c.StartTime << " | linger=" << c.Linger
      << " | feature=" << c.FeatureName << " | description=" << c.Description
      << " | feature server=" << c.FeatureServer << " | plain=" << c.Plain
      << " | licences=" << c.Licences << " | start seconds=" << c.StartSeconds;
  return out.str();
}

using CheckoutParser = Status (*)(std::string_view, const DateTime&, const DateFormatter&,
                                  UsageTables&);

// What `parse` makes of each of `lines`, read one after the other into the
// same tables under a feature whose texts are plain or not (`plain`): the
// record, and the failure's message when there is one.
std::vector<std::string> CheckoutRecords(const std::vector<std::string>& lines, bool plain,
                                         CheckoutParser parse) {
  FakePlatform platform;
  platform.locale = "us";
  UsageTables tables;
  EXPECT_TRUE(AppendRecord(tables, tables.Features, tables.FeatureCount).ok());
  FeatureRecord& feature = tables.CurrentFeature();
  feature.FeatureName = TestField("87224ACD_2020_0F");
  feature.Description = TestField(plain ? "AutoCAD 2020" : "R&D <2020>");
  feature.ServerName = TestField("LICSRV1");
  feature.Plain = plain;
  std::vector<std::string> records;
  for (const std::string& line : lines) {
    // A table of fewer records than a report may hold.
    if (tables.CheckoutCount == tables.MaxRecords) tables.CheckoutCount = 0;
    const Status status = parse(line, platform.now, platform, tables);
    records.push_back(Fields(tables.CurrentCheckout()) + " | " +
                      (status.ok() ? "ok" : status.message()));
  }
  return records;
}

// Expects both readings to make the same records of `lines`, naming the
// first few lines read otherwise.
void ExpectBothReadingsAgree(const std::vector<std::string>& lines) {
  for (bool plain : {true, false}) {
    const std::vector<std::string> usual = CheckoutRecords(lines, plain, ParseCheckoutLine);
    const std::vector<std::string> tokens =
        CheckoutRecords(lines, plain, ParseCheckoutLineByTokens);
    ASSERT_EQ(usual.size(), tokens.size());
    int shown = 0;
    for (size_t i = 0; i < lines.size() && shown < 5; ++i) {
      if (usual[i] == tokens[i]) continue;
      ++shown;
      ADD_FAILURE() << "line \"" << lines[i] << "\"\n usual:  " << usual[i]
                    << "\n tokens: " << tokens[i];
    }
  }
}

const char* const kUsualCheckoutLines[] = {
    "    jsmith PC12 PC12 (v1.0) (licsrv1/27000 301), start Mon 5/12 9:05",
    "    ulpe40 WS6187 /dev/tty (v2021.0) (licsrv01/27000 30828), start Mon 12/7 17:54",
    "\tsa&m <pc> \"x\" (v1) (s/1 2), start Tue 5/13 10:30",
    // A borrow, a linger period, more after the time.
    "    wofa PC-WOFA PC-WOFA (v1.0) (lic01/27000 40004), start Fri 5/11 7:42 (linger: 594000)",
    "    beca PC-BECA PC-BECA (v1.0) (lic01/27000 219), start Fri 5/11 9:11  (linger: 6876 / 13479)",
    "    tadiwo PC-TADIWO PC-TADIWO (v1.0) (lic01/27000 25341), start Fri 5/11 6:57, 2 licenses",
    "    user1 server9 /dev/tty (v61.9) (host3/27002 18856), start Fri 5/8 14:12, 16 licenses",
    "    u4 s4 s4 (v1.0) (lic-1/1999 2), start Mon 5/11 8:17, 17 licenses (linger: 86400)",
};

// Each line changed by one byte in every way (OneByteChanges). The usual
// shape, and lines of up to sixteen tokens with a linger part or more after
// the time, are read without the token list.
TEST(CheckoutReadings, AgreeOnEveryChangeOfOneByte) {
  for (const char* usual : kUsualCheckoutLines) {
    SCOPED_TRACE(usual);
    ExpectBothReadingsAgree(OneByteChanges(usual));
  }
}

// Lines of shapes other than the usual one.
const char* const kLinesOfOtherShapes[] = {
    // Blanks and tabs around the line and inside it.
    "jsmith PC12 PC12 (v1.0) (licsrv1/27000 301), start Mon 5/12 9:05   ",
    "  \t jsmith PC12 PC12 (v1.0) (licsrv1/27000 301), start Mon 5/12 9:05\t \t",
    "    jsmith  PC12 PC12 (v1.0) (licsrv1/27000 301), start Mon 5/12 9:05",
    "    jsmith PC12 PC12 (v1.0) (licsrv1/27000 301),  start Mon 5/12 9:05",
    "    jsmith PC12\tPC12 (v1.0) (licsrv1/27000 301), start Mon 5/12 9:05",
    // Other counts of names, a version or server elsewhere, none.
    "    jsmith (v1.0) (licsrv1/27000 301), start Mon 5/12 9:05",
    "    jsmith PC12 (v1.0) (licsrv1/27000 301), start Mon 5/12 9:05",
    "    Quantenna FAE4 LAPTOP-Q6 LAPTOP-Q6 (v1.0) (licsrv1/27000 301), start Mon 5/12 9:05",
    "    jsmith PC12 PC12 v1.0 (licsrv1/27000 301), start Mon 5/12 9:05",
    "    jsmith PC12 PC12 (v1.0) licsrv1/27000 301), start Mon 5/12 9:05",
    "    jsmith PC12 PC12 (v1.0) (licsrv1 27000 301), start Mon 5/12 9:05",
    "    jsmith PC12 PC12 (v1.0) (/27000 301), start Mon 5/12 9:05",
    "    jsmith PC12 PC12 (v1.0) (licsrv1/ 301), start Mon 5/12 9:05",
    // Handles with the "),", twice, or none.
    "    jsmith PC12 PC12 (v1.0) (licsrv1/27000 30),1), start Mon 5/12 9:05",
    "    jsmith PC12 PC12 (v1.0) (licsrv1/27000 301) start Mon 5/12 9:05",
    // Clean-ups, lingers, more after the time, starts that cannot be read.
    "    jsmith PC12/: PC12 (v1.0) (licsrv1/27000 301), start Mon 5/12 9:05",
    "    jsmith PC12 PC12 (v1.0) (licsrv1/27000 301), start Mon 5/12 9:05 (linger: 7200)",
    "    jsmith PC12 PC12 (v1.0) (licsrv1/27000 301), start Mon 5/12 9:05 linger:",
    "    linger:3600 PC12 PC12 (v1.0) (licsrv1/27000 301), start Mon 5/12 9:05",
    "    jsmith PC12 PC12 (v1.0) (licsrv1/27000 301), start linger: 5/12 9:05",
    "    jsmith PC12 PC12 (v1.0) (licsrv1/27000 301), start Mon 5/12 9:05, 2 licenses",
    "    jsmith PC12 PC12 (v1.0) (licsrv1/27000 301), start Mon 13/45 9:05",
    "    jsmith PC12 PC12 (v1.0) (licsrv1/27000 301), start Mon 5/12 25:05",
    "    jsmith PC12 PC12 (v1.0) (licsrv1/27000 301), start Mon 12/31 23:59",
    "    jsmith PC12 PC12 (v1.0) (licsrv1/27000 301), start Mon 5/12 9:05:33",
    "    jsmith PC12 PC12 (v1.0) (licsrv1/27000 301), start",
    "    a b c ( (/ x y z 1 1:00",
    "a b c ( (/ x y 1 1:00",
    "",
};

TEST(CheckoutReadings, AgreeOnLinesOfOtherShapes) {
  ExpectBothReadingsAgree({std::begin(kLinesOfOtherShapes), std::end(kLinesOfOtherShapes)});
}

// A report's checkout lines read in two halves on two threads, each with
// its own store and starts, give the records a reading of one line after
// the other gives: lines of every shape, under features plain and not.
TEST(CheckoutReadings, TwoThreadsReadTheLinesAsOneReadingThemInTurn) {
  std::vector<std::string> lines(std::begin(kUsualCheckoutLines), std::end(kUsualCheckoutLines));
  lines.insert(lines.end(), std::begin(kLinesOfOtherShapes), std::end(kLinesOfOtherShapes));
  const std::vector<std::string> features = {
      "Users of 87224ACD_2020_0F:  (Total of 4 licenses issued;  Total of 1 license in use)",
      "Users of R&D<x>:  (Total of 4 licenses issued;  Total of 1 license in use)"};
  FakePlatform platform;
  platform.locale = "us";
  const FeatureTable& table = BuiltInFeatureTable();
  UsageTables one_by_one, in_halves;
  std::vector<CheckoutLine> noted;
  for (int round = 0; round < 40; ++round) {
    for (UsageTables* tables : {&one_by_one, &in_halves}) {
      ASSERT_TRUE(ParseFeatureUsageLine(features[round % 2], table, *tables).ok());
    }
    for (const std::string& line : lines) {
      (void)ParseCheckoutLine(line, platform.now, platform, one_by_one);
      ASSERT_TRUE(AppendCheckoutLine(line, in_halves, noted).ok());
    }
  }
  const CheckoutLine* const middle = noted.data() + noted.size() / 2;
  std::thread first_half([&] {
    ReadCheckoutLines(noted.data(), middle, platform.now, platform, in_halves.SecondTexts,
                      in_halves.SecondStarts, in_halves);
  });
  ReadCheckoutLines(middle, noted.data() + noted.size(), platform.now, platform,
                    in_halves.Texts, in_halves.Starts, in_halves);
  first_half.join();
  ASSERT_EQ(in_halves.Checkouts.size(), one_by_one.Checkouts.size());
  for (size_t i = 1; i < one_by_one.Checkouts.size(); ++i) {
    ASSERT_EQ(Fields(in_halves.Checkouts[i]), Fields(one_by_one.Checkouts[i]))
        << "line " << i << ": " << noted[i - 1].text;
  }
}

// The checkout lines of the published captures.
TEST(CheckoutReadings, AgreeOnTheRealSamples) {
  const std::vector<std::filesystem::path> samples = SampleReports();
  if (samples.empty()) GTEST_SKIP() << "no samples";
  for (const std::filesystem::path& sample : samples) {
    SCOPED_TRACE(sample.filename().string());
    std::vector<std::string> lines;
    ForEachLine(ReadBytes(sample), [&](std::string_view line) {
      if (Contains(line, ", start ")) lines.emplace_back(line);
    });
    ExpectBothReadingsAgree(lines);
  }
}

}  // namespace
}  // namespace quorin
