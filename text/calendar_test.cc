/*
 * Table-driven checks of the calendar functions. They cover DateSerial's month and day carry-over
 * and its year bounds, AddSeconds across day and year boundaries and its limit, ParseTimeOfDay
 * with and without trailing text, and the zero-padded widths of the formatters.
 */
#include "text/calendar.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

TEST(DateSerial, CarriesMonthsAndDaysAsCalendarArithmeticDoes) {
  // Each case gives an input date and the normalized date expected. Day 0 of March is February 28,
  // or February 29 in leap 2024. 1900-02-29 rolls to March 1 because 1900 is not a leap year.
  struct Case {
    int y, m, d;
    int ey, em, ed;
  } cases[] = {
      {2026, 5, 12, 2026, 5, 12}, {2026, 13, 1, 2027, 1, 1},   {2026, 0, 15, 2025, 12, 15},
      {2026, 3, 0, 2026, 2, 28},  {2024, 3, 0, 2024, 2, 29},   {2026, 1, 32, 2026, 2, 1},
      {2026, -1, 1, 2025, 11, 1}, {2026, 12, 31, 2026, 12, 31}, {1900, 2, 29, 1900, 3, 1},
  };
  for (const Case& c : cases) {
    // Labels any failure with the input date.
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    std::optional<DateTime> d = DateSerial(c.y, c.m, c.d);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->year, c.ey);
    EXPECT_EQ(d->month, c.em);
    EXPECT_EQ(d->day, c.ed);
  }
}

TEST(DateSerial, RejectsDatesOutsideTheYearRange) {
  EXPECT_FALSE(DateSerial(10000, 1, 1).has_value());
  EXPECT_FALSE(DateSerial(99, 12, 31).has_value());
  // 32767 * 12 months carries the year about 32767 past 2026, beyond kMaxYear, while 32767 months
  // alone lands on 4756-07-01.
  EXPECT_FALSE(DateSerial(2026, 32767 * 12, 1).has_value());
  EXPECT_TRUE(DateSerial(2026, 32767, 1).has_value());
}

TEST(AddSeconds, CrossesDaysAndYears) {
  DateTime start{2026, 12, 31, 23, 0, 0};
  EXPECT_EQ(AddSeconds(start, 3600), (DateTime{2027, 1, 1, 0, 0, 0}));
  // -86400.5 floors to -86401, which is one day and one second back.
  EXPECT_EQ(AddSeconds(start, -86400.5), (DateTime{2026, 12, 30, 22, 59, 59}));
  // 1e15 exceeds the 1e12 limit that AddSeconds accepts.
  EXPECT_FALSE(AddSeconds(start, 1e15).has_value());
}

TEST(ParseTimeOfDay, ReadsHoursMinutesAndOptionalSeconds) {
  struct Case {
    const char* text;
    bool trailing;
    bool ok;
    int h, m, s;
  } cases[] = {
      {"9:05", false, true, 9, 5, 0},   {"21:57:30", false, true, 21, 57, 30},
      {"8:21,", true, true, 8, 21, 0},  {"8:21,", false, false, 0, 0, 0},
      {"24:00", false, false, 0, 0, 0}, {"9:60", false, false, 0, 0, 0},
      {"abc", true, false, 0, 0, 0},    {"9", true, false, 0, 0, 0},
      {"9:051", true, false, 0, 0, 0},  {"", true, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<TimeOfDay> t = ParseTimeOfDay(c.text, c.trailing);
    // A case expected to fail is checked only for having no value.
    ASSERT_EQ(t.has_value(), c.ok);
    if (!t) continue;
    EXPECT_EQ(t->hour, c.h);
    EXPECT_EQ(t->minute, c.m);
    EXPECT_EQ(t->second, c.s);
  }
}

TEST(Formats, AreFixedWidth) {
  // Single-digit month, day, hour, minute and second show the zero padding.
  DateTime when{2026, 5, 2, 9, 5, 7};
  EXPECT_EQ(FormatClock(when), "09:05:07");
  EXPECT_EQ(FormatHourMinute(when), "09:05");
  EXPECT_EQ(FormatIsoDate(when), "2026-05-02");
  EXPECT_EQ(FormatCompactDate(when), "20260502");
}

}  // namespace
}  // namespace quorin
