/*
 * Converts between calendar dates and counts of days or seconds since 1970-01-01 on the proleptic
 * Gregorian calendar, and reads and writes times of day and dates. DaysFromCivil and CivilFromDays
 * are the core pair. DateSerial, ToSerialSeconds, FromSerialSeconds and AddSeconds normalize or
 * shift a value by going through a day or second count and back. DateSerial and AddSeconds return
 * empty when the result falls outside the bounds InRange checks, and the formatters write
 * fixed-width, zero-padded text.
 */
#include "text/calendar.h"

#include <cmath>
#include <cstdio>

namespace quorin {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Floor division, as calendar arithmetic needs for negative values.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The bounds are 0100-01-01 and 9999-12-31 as day counts, recomputed on each call.
bool InRange(int64_t days) {
  return days >= DaysFromCivil(kMinYear, 1, 1) && days <= DaysFromCivil(kMaxYear, 12, 31);
}

// Reads one or two digits at `pos`; -1 when there is none.
int ReadTwoDigits(std::string_view text, size_t& pos) {
  if (pos >= text.size() || !IsDigit(text[pos])) return -1;
  int value = text[pos++] - '0';
  if (pos < text.size() && IsDigit(text[pos])) value = value * 10 + (text[pos++] - '0');
  return value;
}

}  // namespace

// Howard Hinnant's days-from-civil algorithm (proleptic Gregorian calendar).
int64_t DaysFromCivil(int year, int month, int day) {
  // Uses a March-based year: January and February count toward the year before, so the leap day
  // ends the year, and mp is 0 for March. For 1970-01-01: y=1969, era=4, yoe=369, mp=10, doy=306,
  // doe=135080, and 584388+135080-719468 gives 0.
  int64_t y = static_cast<int64_t>(year) - (month <= 2);
  int64_t era = FloorDiv(y, 400);
  int64_t yoe = y - era * 400;
  int64_t mp = (month + 9) % 12;
  int64_t doy = (153 * mp + 2) / 5 + day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

DateTime CivilFromDays(int64_t days) {
  // Moves the count to start at 0000-03-01, the inverse of the offset in DaysFromCivil. For 0:
  // doe=135080, yoe=369, doy=306, mp=10, giving day 1, month 1 and year 369+1600+1=1970.
  days += 719468;
  int64_t era = FloorDiv(days, 146097);
  int64_t doe = days - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  DateTime d;
  d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  d.year = static_cast<int>(yoe + era * 400 + (d.month <= 2));
  return d;
}

std::optional<DateTime> DateSerial(int64_t year, int64_t month, int64_t day) {
  // These bounds keep year * 12 and the day sum far from int64 overflow.
  if (std::llabs(year) > 1000000 || std::llabs(month) > 1000000 || std::llabs(day) > 100000000) {
    return std::nullopt;
  }
  // Months fold into years with floor division: for (2026, -1, 1), months=24310, y=2025 and m=11.
  int64_t months = year * 12 + (month - 1);
  int64_t y = FloorDiv(months, 12);
  int64_t m = months - y * 12 + 1;
  // One year of slack on each side lets a day offset carry back into range, so (10000, 1, 0) gives
  // 9999-12-31, and it keeps the int casts valid. InRange then checks the final date.
  if (y < kMinYear - 1 || y > kMaxYear + 1) return std::nullopt;
  int64_t days = DaysFromCivil(static_cast<int>(y), static_cast<int>(m), 1) + (day - 1);
  if (!InRange(days)) return std::nullopt;
  return CivilFromDays(days);
}

int64_t ToSerialSeconds(const DateTime& when) {
  return DaysFromCivil(when.year, when.month, when.day) * 86400 + when.hour * 3600 +
         when.minute * 60 + when.second;
}

DateTime FromSerialSeconds(int64_t seconds) {
  // Floor division keeps rest in 0..86399 for negative counts: -1 gives 1969-12-31 23:59:59.
  int64_t days = FloorDiv(seconds, 86400);
  int64_t rest = seconds - days * 86400;
  DateTime d = CivilFromDays(days);
  d.hour = static_cast<int>(rest / 3600);
  d.minute = static_cast<int>(rest % 3600 / 60);
  d.second = static_cast<int>(rest % 60);
  return d;
}

std::optional<DateTime> AddSeconds(const DateTime& when, double seconds) {
  // The 1e12 limit keeps the double-to-int64 conversion and the sum within int64. Flooring moves
  // -0.5 one whole second back.
  if (!std::isfinite(seconds) || std::fabs(seconds) > 1e12) return std::nullopt;
  int64_t total = ToSerialSeconds(when) + static_cast<int64_t>(std::floor(seconds));
  int64_t days = FloorDiv(total, 86400);
  if (!InRange(days)) return std::nullopt;
  return FromSerialSeconds(total);
}

std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text, bool allow_trailing) {
  size_t pos = 0;
  TimeOfDay t;
  t.hour = ReadTwoDigits(text, pos);
  if (t.hour < 0 || pos >= text.size() || text[pos] != ':') return std::nullopt;
  ++pos;
  t.minute = ReadTwoDigits(text, pos);
  if (t.minute < 0) return std::nullopt;
  if (pos < text.size() && text[pos] == ':') {
    // Works on a copy of pos, so a colon with no digits after it stays unread: with
    // allow_trailing, "8:21:" reads as 8:21.
    size_t after_colon = pos + 1;
    int second = ReadTwoDigits(text, after_colon);
    if (second >= 0) {
      t.second = second;
      pos = after_colon;
    }
  }
  if (!allow_trailing && pos != text.size()) return std::nullopt;
  // Each field reads at most two digits, so a digit here means a longer number such as "9:051". It
  // is rejected even when trailing text is allowed.
  if (allow_trailing && pos < text.size() && IsDigit(text[pos])) return std::nullopt;
  if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
  return t;
}

namespace {
std::string Format(const char* pattern, int a, int b, int c) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, pattern, a, b, c);
  return buffer;
}
}  // namespace

namespace {
// Appends `value`, 0 to 99, as two digits. The USERS page formats a time
// for every checkout, so this stays clear of printf.
void AppendTwoDigits(int value, std::string& out) {
  out += static_cast<char>('0' + value / 10);
  out += static_cast<char>('0' + value % 10);
}
}  // namespace

std::string FormatClock(const DateTime& when) {
  // Builds on the hh:mm text and appends the seconds.
  std::string text = FormatHourMinute(when);
  text += ':';
  AppendTwoDigits(when.second, text);
  return text;
}

std::string FormatHourMinute(const DateTime& when) {
  std::string text;
  AppendTwoDigits(when.hour, text);
  text += ':';
  AppendTwoDigits(when.minute, text);
  return text;
}

std::string FormatIsoDate(const DateTime& when) {
  // %04d pads short years, so year 100 prints as 0100.
  return Format("%04d-%02d-%02d", when.year, when.month, when.day);
}

std::string FormatCompactDate(const DateTime& when) {
  return Format("%04d%02d%02d", when.year, when.month, when.day);
}

}  // namespace quorin
