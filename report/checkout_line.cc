#include "report/checkout_line.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "text/text.h"

namespace quorin {
namespace {

// Token positions of "user host display (v1.0) (server/27000 301), start
// Mon 5/12 9:05 (linger: 7200)" after the "/:" clean-up.
constexpr size_t kServerToken = 4;
constexpr size_t kHandleToken = 5;
constexpr size_t kDateToken = 8;
constexpr size_t kTimeToken = 9;
// A line whose linger part is "(linger: N)" has exactly this many tokens;
// its last token is N.
constexpr size_t kBorrowedTokenCount = 12;

constexpr int64_t kSecondsPerDay = 24 * 3600;

Status Fail(std::string_view what, std::string_view line) {
  return Status::Error("checkout line " + std::string(what) + ": \"" + std::string(line) + "\"");
}

// Removes a "/:" and everything up to the next "/" and the character
// after it (with no further "/", the line goes on from its second character).
// The cleaned line goes into `buffer`; a line without "/:", as nearly every
// line is, is returned as it stands.
std::string_view CleanUpDisplay(std::string_view line, std::string& buffer) {
  const int64_t b = static_cast<int64_t>(Find(line, "/:"));
  if (b < 1) return line;
  const int64_t c = static_cast<int64_t>(Find(line, "/", static_cast<size_t>(b) + 1));
  buffer = Left(line, b - 1).value_or("") + MidToEnd(line, c + 2).value_or("");
  return buffer;
}

// Tokens 0 to 3, unchanged. False at the first missing token.
bool ReadWho(const std::vector<std::string_view>& tokens, CheckoutRecord& record) {
  std::string* fields[] = {&record.UserName, &record.UserHost, &record.Display, &record.Version};
  for (size_t i = 0; i < 4; ++i) {
    if (i >= tokens.size()) return false;
    *fields[i] = tokens[i];
  }
  return true;
}

// "(server/port" into host and port. False without a "/" after the first
// character.
bool ReadServer(const std::vector<std::string_view>& tokens, CheckoutRecord& record) {
  if (tokens.size() <= kServerToken) return false;
  const std::string_view token = tokens[kServerToken];
  const size_t slash = Find(token, "/");
  if (slash < 2) return false;
  record.ServerHost = token.substr(1, slash - 2);  // skips the "("
  record.ServerPort = token.substr(slash);
  return true;
}

// "NdNhNm" from the seconds after "linger:", or empty without one.
// Empty optional when the days do not fit 16 bits.
std::optional<std::string> LingerPeriod(std::string_view text) {
  const size_t at = Find(text, "linger:");
  if (at == 0) return std::string();
  const double read = NumericValue(text.substr(at + 6));  // after "linger:"
  if (!(std::fabs(read) <= std::numeric_limits<float>::max())) return std::nullopt;
  // The report's figure is held in single precision, as the figure always has been.
  const double seconds = static_cast<float>(read);
  const std::optional<int16_t> days = RoundToInt16(std::floor(seconds / 3600 / 24));
  if (!days) return std::nullopt;
  const double rest = seconds - static_cast<double>(*days) * kSecondsPerDay;
  const std::optional<int16_t> hours = RoundToInt16(std::floor(rest / 3600));
  if (!hours) return std::nullopt;
  const std::optional<int16_t> minutes = RoundToInt16(std::floor((rest - *hours * 3600.0) / 60));
  if (!minutes) return std::nullopt;
  return std::to_string(*days) + "d" + std::to_string(*hours) + "h" + std::to_string(*minutes) +
         "m";
}

// The date `year`-`month`-`day` at `time`, months and days carried over.
std::optional<DateTime> StartIn(int year, int16_t month, int16_t day, const TimeOfDay& time) {
  std::optional<DateTime> start = DateSerial(year, month, day);
  if (!start) return std::nullopt;
  start->hour = time.hour;
  start->minute = time.minute;
  start->second = time.second;
  return start;
}

// "5/12" and "9:05" (or "8:21," before more text) as a moment.
// lmstat gives no year: the current one, unless that puts the start more
// than a day after `now` (a checkout from 30 December read on 2 January),
// when it is the year before.
std::optional<DateTime> ReadStart(const std::vector<std::string_view>& tokens,
                                  const DateTime& now) {
  if (tokens.size() <= kTimeToken) return std::nullopt;
  const std::string_view date = tokens[kDateToken];
  const std::optional<int16_t> month = RoundToInt16(NumericValue(date));
  // The day follows the "/", or is the whole token without one.
  const std::optional<int16_t> day = RoundToInt16(NumericValue(date.substr(Find(date, "/"))));
  const std::optional<TimeOfDay> time = ParseTimeOfDay(tokens[kTimeToken], true);
  if (!month || !day || !time) return std::nullopt;
  std::optional<DateTime> start = StartIn(now.year, *month, *day, *time);
  if (start && ToSerialSeconds(*start) - ToSerialSeconds(now) > kSecondsPerDay) {
    start = StartIn(now.year - 1, *month, *day, *time);
  }
  return start;
}

// The start as the USERS page shows it: the locale's short date and the
// time as "hh:mm".
std::string StartText(const DateTime& start, const DateFormatter& formats) {
  return formats.ShortDate(start) + ' ' + FormatHourMinute(start);
}

}  // namespace

Status ParseCheckoutLine(std::string_view line, const DateTime& now, const DateFormatter& formats,
                         UsageTables& tables) {
  Status appended = AppendRecord(tables.Checkouts, tables.CheckoutCount);
  if (!appended.ok()) return appended;
  CheckoutRecord& record = tables.CurrentCheckout();
  std::string cleaned;
  const std::string_view text = CleanUpDisplay(line, cleaned);
  // Kept from line to line, so that a line costs no allocation for its tokens.
  static thread_local std::vector<std::string_view> tokens;
  TokenViews(text, tokens);
  if (!ReadWho(tokens, record)) return Fail("without user, host, display and version", line);
  if (!ReadServer(tokens, record)) return Fail("without a server/port token", line);
  if (tokens.size() <= kHandleToken) return Fail("without a handle", line);
  record.Handle = RemoveAll(tokens[kHandleToken], "),");
  std::optional<std::string> linger = LingerPeriod(text);
  if (!linger) return Fail("with a linger period too long to show", line);
  record.Linger = *linger;
  const FeatureRecord& feature = tables.CurrentFeature();
  record.FeatureName = feature.FeatureName;
  record.Description = feature.Description;
  record.FeatureServer = feature.ServerName;
  const std::optional<DateTime> start = ReadStart(tokens, now);
  if (!start) return Fail("without a readable start date and time", line);
  record.StartTime = StartText(*start, formats);
  // "(linger: N)": the last token is the period, shown as the day it ends.
  // Only a line that holds "linger:" has one; ", 2 licenses" and ", PID: n"
  // lines have twelve tokens too.
  if (tokens.size() == kBorrowedTokenCount && Contains(text, "linger:")) {
    const std::optional<DateTime> end =
        AddSeconds(*start, NumericValue(tokens[kBorrowedTokenCount - 1]));
    if (!end) return Fail("with a borrow end beyond the calendar", line);
    record.Linger = formats.ShortDate(*end);
  }
  return Status::Ok();
}

}  // namespace quorin
