#ifndef QUORIN_TEXT_CALENDAR_H_
#define QUORIN_TEXT_CALENDAR_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorin {

// A local calendar date and time of day, as the clock or a report gives it.
struct DateTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;

  bool operator==(const DateTime& o) const {
    return year == o.year && month == o.month && day == o.day &&
           hour == o.hour && minute == o.minute && second == o.second;
  }
};

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Formats dates and times the way the user's locale shows them. The platform
// implements it; report and page code only ever format through it.
class DateFormatter {
 public:
  virtual ~DateFormatter() = default;
  // The date part of `when` in the locale's short date form.
  virtual std::string ShortDate(const DateTime& when) const = 0;
  // The time part of `when` in the locale's long time form.
  virtual std::string LongTime(const DateTime& when) const = 0;
};

// Lowest and highest year a date may have; anything outside is no date.
inline constexpr int kMinYear = 100;
inline constexpr int kMaxYear = 9999;

// The date year-month-day where a month or day out of its range carries over
// as calendar arithmetic does (month 13 is January of the next year, day 0 the
// last day of the month before). Empty when the result leaves kMinYear..kMaxYear.
std::optional<DateTime> DateSerial(int64_t year, int64_t month, int64_t day);

// Days since 1970-01-01 of a valid date, and back.
int64_t DaysFromCivil(int year, int month, int day);
DateTime CivilFromDays(int64_t days);

// Seconds since 1970-01-01 00:00:00 of a date and time (no time zone), and back.
int64_t ToSerialSeconds(const DateTime& when);
DateTime FromSerialSeconds(int64_t seconds);

// `when` plus `seconds`; empty when the result leaves kMinYear..kMaxYear.
std::optional<DateTime> AddSeconds(const DateTime& when, double seconds);

// Reads a time of day: hours, ":", minutes and optionally ":" and seconds,
// each one or two digits and within range (0-23, 0-59, 0-59). With
// `allow_trailing` anything may follow the last digits ("8:21," reads as 8:21);
// otherwise the text must end there.
std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text, bool allow_trailing);

// "hh:mm:ss" on the 24-hour clock, two digits each.
std::string FormatClock(const DateTime& when);

// "hh:mm" on the 24-hour clock, two digits each.
std::string FormatHourMinute(const DateTime& when);

// "yyyy-mm-dd" and "yyyymmdd".
std::string FormatIsoDate(const DateTime& when);
std::string FormatCompactDate(const DateTime& when);

}  // namespace quorin

#endif  // QUORIN_TEXT_CALENDAR_H_
