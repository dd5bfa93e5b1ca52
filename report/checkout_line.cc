#include "report/checkout_line.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report/line_scan.h"
#include "text/text.h"

namespace quorin {
namespace {

// Token positions of "user host display (v1.0) (server/27000 301), start
// Mon 5/12 9:05 (linger: 7200)" after the "/:" clean-up. A line with other
// than three names before the version is aligned to these first.
constexpr size_t kVersionToken = 3;
constexpr size_t kServerToken = 4;
constexpr size_t kHandleToken = 5;
constexpr size_t kDateToken = 8;
constexpr size_t kTimeToken = 9;
// ", 16 licenses" after the time ("9:05,"): the count and its word.
constexpr size_t kCountToken = 10;
constexpr size_t kCountWordToken = 11;
// "... (server/27000 301) queued for 2 licenses", aligned as a checkout
// line: "queued", "for", the count and its word after the handle.
constexpr size_t kQueuedToken = 6;
constexpr size_t kQueuedForToken = 7;
constexpr size_t kQueuedCountToken = 8;
constexpr size_t kQueuedTokens = 10;
// The names before a version at token 2: user and host, the host standing
// for the display too.
constexpr size_t kUserAndHostOnly = 2;
// The names before a version at token 1: the user alone.
constexpr size_t kUserOnly = 1;

constexpr int64_t kSecondsPerDay = 24 * 3600;

bool StartsWithBracket(std::string_view token) { return !token.empty() && token[0] == '('; }

Status Fail(std::string_view what, std::string_view line) {
  return Status::Error("checkout line " + std::string(what) + ": \"" + std::string(line) + "\"");
}

constexpr size_t kNone = std::string_view::npos;

// What reading a line takes besides the line: the clock and the date
// formats, the store for the texts the line does not hold, the starts read
// before, and the feature the line follows. The store and the starts are
// those of the thread that reads the line.
struct LineReading {
  const DateTime& now;
  const DateFormatter& formats;
  TextStore& store;
  StartCache& starts;
  const FeatureRecord& feature;
};

// Keeps the line in `store` with its first "/:", at offset `cleanup`, and
// everything up to the next "/" and the character after it removed (with
// no further "/", the line goes on from its second character).
std::string_view KeepCleanedUp(std::string_view line, size_t cleanup, TextStore& store) {
  const size_t b = cleanup + 1;  // counted from 1
  const size_t c = Find(line, "/", b + 1);
  const std::string_view rest = c + 1 <= line.size() ? line.substr(c + 1) : std::string_view();
  return store.Keep({line.substr(0, b - 1), rest});
}

// True when token `k` is a version "(v1.0)" followed by the server token
// "(server/port".
bool IsVersionAndServer(const std::vector<std::string_view>& tokens, size_t k) {
  if (k + 1 >= tokens.size()) return false;
  const std::string_view server = tokens[k + 1];
  return StartsWithBracket(tokens[k]) && StartsWithBracket(server) &&
         server.find('/') != std::string_view::npos;
}

// The position of the version token: kVersionToken when the line has the
// usual three names, else the first token after at least one name that is
// followed by a server token. kVersionToken also when no token is, so that
// such a line is read by position and fails as it always has.
size_t FindVersionToken(const std::vector<std::string_view>& tokens) {
  if (IsVersionAndServer(tokens, kVersionToken)) return kVersionToken;
  for (size_t k = 1; k + 1 < tokens.size(); ++k) {
    if (IsVersionAndServer(tokens, k)) return k;
  }
  return kVersionToken;
}

// Tokens `first` to `last` (inclusive) joined by single blanks. The tokens
// are views into one line, each pair parted by a single blank as
// TokenViews cuts them, so the joined tokens are the bytes from the first
// token to the end of the last.
Field JoinNames(const std::vector<std::string_view>& tokens, size_t first, size_t last) {
  const char* start = tokens[first].data();
  return Field(start, static_cast<size_t>(tokens[last].data() + tokens[last].size() - start));
}

// User, host and display from the `count` names before a version that is
// not token 3. With four names or more, a last pair of equal names (letter
// case aside) is host and display, and the names before them are the user
// ("Quantenna FAE4 LAPTOP-Q6 LAPTOP-Q6"); otherwise the names after user
// and host are the display, as vendor data after it ("SESOD5045
// MSCONE:ADAMS_View").
void ReadNames(const std::vector<std::string_view>& tokens, size_t count, CheckoutRecord& record) {
  record.UserName = tokens[0];
  if (count == kUserOnly) return;
  record.UserHost = tokens[1];
  record.Display = tokens[1];
  if (count == kUserAndHostOnly) return;
  if (EqualsNoCase(tokens[count - 2], tokens[count - 1])) {
    record.UserName = JoinNames(tokens, 0, count - 3);
    record.UserHost = tokens[count - 2];
    record.Display = tokens[count - 1];
    return;
  }
  record.Display = JoinNames(tokens, 2, count - 1);
}

// Moves the tokens so that the version found at `version` stands at
// kVersionToken: names beyond three are dropped, missing ones become empty.
void AlignToVersion(std::vector<std::string_view>& tokens, size_t version) {
  if (version > kVersionToken) {
    tokens.erase(tokens.begin(), tokens.begin() + (version - kVersionToken));
  } else {
    tokens.insert(tokens.begin(), kVersionToken - version, std::string_view());
  }
}

// Tokens 0 to 3, unchanged. False at the first missing token.
bool ReadWho(const std::vector<std::string_view>& tokens, CheckoutRecord& record) {
  Field* fields[] = {&record.UserName, &record.UserHost, &record.Display, &record.Version};
  for (size_t i = 0; i < 4; ++i) {
    if (i >= tokens.size()) return false;
    *fields[i] = tokens[i];
  }
  return true;
}

// The names and the version, wherever the version stands; the tokens are
// aligned to the usual positions afterwards. False when a line read by
// position misses one of the first four tokens.
bool ReadWhoAndVersion(std::vector<std::string_view>& tokens, CheckoutRecord& record) {
  const size_t version = FindVersionToken(tokens);
  if (version == kVersionToken) return ReadWho(tokens, record);
  ReadNames(tokens, version, record);
  AlignToVersion(tokens, version);
  record.Version = tokens[kVersionToken];
  return true;
}

// "(server/port" into host and port. False without a "/" after the first
// character.
bool ReadServer(const std::vector<std::string_view>& tokens, CheckoutRecord& record) {
  if (tokens.size() <= kServerToken) return false;
  const std::string_view token = tokens[kServerToken];
  const size_t slash = token.find('/');
  if (slash == kNone || slash == 0) return false;
  record.ServerHost = token.substr(1, slash - 1);  // skips the "("
  record.ServerPort = token.substr(slash + 1);
  return true;
}

// Room for "NdNhNm" of three 16-bit numbers.
using PeriodText = std::array<char, 24>;

// "NdNhNm" from the seconds after the "linger:" at offset `linger`,
// written into `out`, or empty without one (kNone). Empty optional when the
// days do not fit 16 bits.
std::optional<std::string_view> LingerPeriod(std::string_view text, size_t linger,
                                             PeriodText& out) {
  if (linger == kNone) return std::string_view();
  const double read = NumericValue(text.substr(linger + 7));  // after "linger:"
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
  char* end = out.data();
  for (const auto& [number, unit] : {std::pair{*days, 'd'}, {*hours, 'h'}, {*minutes, 'm'}}) {
    end = std::to_chars(end, out.data() + out.size(), number).ptr;
    *end++ = unit;
  }
  return std::string_view(out.data(), static_cast<size_t>(end - out.data()));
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

// The month, day and time of "5/12" and "9:05" (or "8:21," before more
// text).
struct StartParts {
  int16_t month;
  int16_t day;
  TimeOfDay time;
};

// The date and time tokens of a line, views into it.
struct StartTokens {
  std::string_view date;  // "5/12"
  std::string_view time;  // "9:05"

  // The two tokens as the line writes them, "5/12 9:05".
  std::string_view Joined() const {
    const char* const end = time.data() + time.size();
    return std::string_view(date.data(), static_cast<size_t>(end - date.data()));
  }
};

std::optional<StartParts> ReadStartParts(const StartTokens& tokens) {
  const std::string_view date = tokens.date;
  const std::optional<int16_t> month = RoundToInt16(NumericValue(date));
  // The day follows the "/", or is the whole token without one.
  const std::optional<int16_t> day = RoundToInt16(NumericValue(date.substr(Find(date, "/"))));
  const std::optional<TimeOfDay> time = ParseTimeOfDay(tokens.time, true);
  if (!month || !day || !time) return std::nullopt;
  return StartParts{*month, *day, *time};
}

// lmstat gives no year: a start is read in the current one, unless that
// puts it more than a day after the clock (a checkout from 30 December read
// on 2 January), when it is the year before.
bool BelongsToTheYearBefore(int64_t start_seconds, int64_t now_seconds) {
  return start_seconds - now_seconds > kSecondsPerDay;
}

// True when `token` begins with the digits of a number ("7200)"), as the
// last token of a borrow does; "none)" does not.
bool StartsWithDigit(std::string_view token) {
  return !token.empty() && token[0] >= '0' && token[0] <= '9';
}

// The borrow's end, when the line ends in the two-token linger part
// "(linger: N)" whose N is a number: start plus N seconds. Empty optional
// when it does not, as always when the line holds no "linger:" at all
// (`has_linger`); "(linger: none)" keeps its period. An end beyond the
// calendar is an empty optional in the result's value.
std::optional<std::optional<DateTime>> BorrowEnd(std::string_view next_to_last,
                                                 std::string_view last, bool has_linger,
                                                 const DateTime& start) {
  if (!has_linger || !Contains(next_to_last, "linger:") || !StartsWithDigit(last)) {
    return std::nullopt;
  }
  return AddSeconds(start, NumericValue(last));
}

// The start as the USERS page shows it: the locale's short date and the
// time as "hh:mm".
Field StartText(const DateTime& start, const DateFormatter& formats, TextStore& store) {
  return store.Keep({formats.ShortDate(start), " ", FormatHourMinute(start)});
}

// A fixed date whose short form shows the order of day, month and year,
// their leading zeros and the digits of the year: when it reads otherwise,
// the date formats changed.
constexpr DateTime kProbeDate{2001, 2, 3, 0, 0, 0};

// The starts read under other readings stay while they are no more than
// twice those in use, and this many more.
constexpr size_t kStartsKeptUnused = 1024;

// Brings the cache to the clock reading `now` and to `formats`: every start
// goes when the year or the formats changed, and so do those no longer in
// use once they far outnumber the rest.
void RefreshStarts(const DateTime& now, const DateFormatter& formats, StartCache& cache) {
  if (now == cache.now && &formats == cache.formats) return;
  std::string probe = formats.ShortDate(kProbeDate);
  if (now.year != cache.now.year || probe != cache.probe ||
      cache.starts.size() > 2 * cache.used + kStartsKeptUnused) {
    cache.starts.Clear();
    cache.texts.Clear();
  }
  cache.now = now;
  cache.now_seconds = ToSerialSeconds(now);
  cache.formats = &formats;
  cache.probe = std::move(probe);
  ++cache.reading;
  cache.used = 0;
}

// The start of the line in the year of the clock, read and formatted once
// for each date and time the lines give: the two tokens, joined as the line
// writes them, are the key.
const KnownStart* StartThisYear(const StartTokens& tokens, const DateTime& now,
                                const DateFormatter& formats, StartCache& cache) {
  const std::string_view key = tokens.Joined();
  KnownStart* found = cache.starts.Find(key);
  if (!found) {
    const std::optional<StartParts> parts = ReadStartParts(tokens);
    if (!parts) return nullptr;
    const std::optional<DateTime> start = StartIn(now.year, parts->month, parts->day, parts->time);
    if (!start) return nullptr;
    const Field text = StartText(*start, formats, cache.texts);
    const KnownStart read{text, *start, ToSerialSeconds(*start), !HasMarkup(text)};
    found = &cache.starts.Add(cache.texts.Keep(key), read);
  }
  KnownStart& known = *found;
  if (known.LastReading != cache.reading) {
    known.LastReading = cache.reading;
    ++cache.used;
  }
  return &known;
}

// The line's start and its text, in the year the clock reading gives it.
std::optional<KnownStart> ReadStartOnce(const StartTokens& tokens, const LineReading& reading) {
  const DateTime& now = reading.now;
  const DateFormatter& formats = reading.formats;
  StartCache& cache = reading.starts;
  RefreshStarts(now, formats, cache);
  const KnownStart* known = StartThisYear(tokens, now, formats, cache);
  if (!known) return std::nullopt;
  if (!BelongsToTheYearBefore(known->Seconds, cache.now_seconds)) return *known;
  const std::optional<StartParts> parts = ReadStartParts(tokens);
  if (!parts) return std::nullopt;
  const std::optional<DateTime> start =
      StartIn(now.year - 1, parts->month, parts->day, parts->time);
  if (!start) return std::nullopt;
  const Field text = StartText(*start, formats, reading.store);
  return KnownStart{text, *start, ToSerialSeconds(*start), !HasMarkup(text)};
}

// The N of "N licenses" (or "1 license"), the count token followed by its
// word; an empty optional when they are not. A count that is no whole
// number from 1 up is none.
std::optional<int32_t> ReadCount(std::string_view count, std::string_view word) {
  if (word.substr(0, 7) != "license") return std::nullopt;
  int32_t n = 0;
  const char* const end = count.data() + count.size();
  const auto [stop, error] = std::from_chars(count.data(), end, n);
  if (error != std::errc() || stop != end || n < 1) return std::nullopt;
  return n;
}

// The licences of a checkout line: N when its time ("9:05,") is followed
// by "N licenses", else 1.
int32_t LicencesHeld(std::string_view time, std::string_view count, std::string_view word) {
  if (time.empty() || time.back() != ',') return 1;
  return ReadCount(count, word).value_or(1);
}

// The feature's texts, which every checkout of it repeats.
void CopyFeature(const FeatureRecord& feature, CheckoutRecord& record) {
  record.FeatureName = feature.FeatureName;
  record.Description = feature.Description;
  record.FeatureServer = feature.ServerName;
}

// Reads `text`, a kept line, by its token list: a line of any shape.
Status ReadByTokens(std::string_view text, std::string_view line, const LineReading& reading,
                    CheckoutRecord& record) {
  TextStore& store = reading.store;
  // Kept from line to line, so that a line costs no allocation for its tokens.
  static thread_local std::vector<std::string_view> tokens;
  ScannedLine scanned = ScanLine(text, tokens);
  if (scanned.colons.cleanup != kNone) {
    // A clean-up moves what follows it: the line is read again as it leaves it.
    text = KeepCleanedUp(text, scanned.colons.cleanup, store);
    scanned = ScanLine(text, tokens);
  }
  const size_t linger = scanned.colons.linger;
  if (!ReadWhoAndVersion(tokens, record)) {
    return Fail("without user, host, display and version", line);
  }
  if (!ReadServer(tokens, record)) return Fail("without a server/port token", line);
  if (tokens.size() <= kHandleToken) return Fail("without a handle", line);
  record.Handle = RemovingAll(tokens[kHandleToken], "),", store);
  PeriodText period_text;
  const std::optional<std::string_view> period = LingerPeriod(text, linger, period_text);
  if (!period) return Fail("with a linger period too long to show", line);
  record.Linger = store.Keep(*period);
  const FeatureRecord& feature = reading.feature;
  CopyFeature(feature, record);
  if (tokens.size() <= kTimeToken) return Fail("without a readable start date and time", line);
  const std::optional<KnownStart> start =
      ReadStartOnce({tokens[kDateToken], tokens[kTimeToken]}, reading);
  if (!start) return Fail("without a readable start date and time", line);
  record.StartTime = start->Text;
  record.StartSeconds = start->Seconds;
  record.Licences = tokens.size() > kCountWordToken
                        ? LicencesHeld(tokens[kTimeToken], tokens[kCountToken],
                                       tokens[kCountWordToken])
                        : 1;
  // A line ending in "(linger: N)" shows the day the borrow ends, whatever
  // stands before it (", 50 licenses"); "(linger: N / M)" keeps the period.
  const size_t n = tokens.size();  // at least ten
  if (const auto end = BorrowEnd(tokens[n - 2], tokens[n - 1], linger != kNone, start->Start)) {
    if (!*end) return Fail("with a borrow end beyond the calendar", line);
    record.Linger = store.Keep(reading.formats.ShortDate(**end));
  }
  // Every other field is part of the line or of the feature.
  record.Plain = feature.Plain && !scanned.markup && start->Plain &&
                 (record.Linger.empty() || !HasMarkup(record.Linger));
  return Status::Ok();
}

// Reads `text`, a kept line, when it has the usual shape: ten tokens, or
// up to sixteen with a linger part or more after the time, the version at
// its place followed by the server token, and no clean-up. Its record is
// then what ReadByTokens makes of it, read without a token list or a look
// for what the line does not hold. False, the record untouched, for a line
// of any other shape or that ReadByTokens would fail, which ReadByTokens
// then reads (and fails) as it would.
bool ReadUsualShape(std::string_view text, const LineReading& reading, CheckoutRecord& record) {
  UsualLine usual;
  if (!ScanUsualLine(text, usual)) return false;
  const std::string_view version = usual.Token(kVersionToken);
  const std::string_view server = usual.Token(kServerToken);
  if (!StartsWithBracket(version) || !StartsWithBracket(server)) return false;
  const size_t slash = server.find('/');
  if (slash == kNone) return false;
  // Everything that can fail is read before any field is set.
  const std::optional<KnownStart> start =
      ReadStartOnce({usual.Token(kDateToken), usual.Token(kTimeToken)}, reading);
  if (!start) return false;
  Field linger;
  if (usual.linger() != kNone) {
    PeriodText period_text;
    const std::optional<std::string_view> period =
        LingerPeriod(text, usual.linger(), period_text);
    if (!period) return false;
    const size_t n = usual.size();
    if (const auto end = BorrowEnd(usual.Token(n - 2), usual.Token(n - 1), true, start->Start)) {
      if (!*end) return false;
      linger = reading.store.Keep(reading.formats.ShortDate(**end));
    } else {
      linger = reading.store.Keep(*period);
    }
  }
  record.UserName = usual.Token(0);
  record.UserHost = usual.Token(1);
  record.Display = usual.Token(2);
  record.Version = version;
  record.ServerHost = server.substr(1, slash - 1);  // skips the "("
  record.ServerPort = server.substr(slash + 1);
  record.Handle = RemovingAll(usual.Token(kHandleToken), "),", reading.store);
  record.Linger = linger;
  const FeatureRecord& feature = reading.feature;
  CopyFeature(feature, record);
  record.StartTime = start->Text;
  record.StartSeconds = start->Seconds;
  record.Licences = usual.size() > kCountWordToken
                        ? LicencesHeld(usual.Token(kTimeToken), usual.Token(kCountToken),
                                       usual.Token(kCountWordToken))
                        : 1;
  record.Plain = feature.Plain && !usual.markup() && start->Plain &&
                 (linger.empty() || !HasMarkup(linger));
  return true;
}

// How a checkout line is read: both ways give the same record.
enum class Reading {
  kUsualShapeFirst,  // the usual shape directly, any other by its tokens
  kTokensOnly,       // by its tokens, whatever its shape
};

// Reads `text`, a kept line, into `record`. `line` is the line as the
// report gives it, for the message of a failure.
Status ReadLine(std::string_view text, std::string_view line, Reading how,
                const LineReading& reading, CheckoutRecord& record) {
  if (how == Reading::kUsualShapeFirst && ReadUsualShape(text, reading, record)) {
    return Status::Ok();
  }
  return ReadByTokens(text, line, reading, record);
}

Status ParseCheckout(std::string_view line, Reading how, const DateTime& now,
                     const DateFormatter& formats, UsageTables& tables) {
  Status appended = AppendRecord(tables, tables.Checkouts, tables.CheckoutCount);
  if (!appended.ok()) return appended;
  // The fields are views into this copy of the line (the report's own
  // line, as a rule, which needs no copy).
  const std::string_view text = tables.Texts.Keep(line);
  const LineReading reading{now, formats, tables.Texts, tables.Starts, tables.CurrentFeature()};
  return ReadLine(text, line, how, reading, tables.CurrentCheckout());
}

}  // namespace

Status ParseCheckoutLine(std::string_view line, const DateTime& now, const DateFormatter& formats,
                         UsageTables& tables) {
  return ParseCheckout(line, Reading::kUsualShapeFirst, now, formats, tables);
}

Status ParseCheckoutLineByTokens(std::string_view line, const DateTime& now,
                                 const DateFormatter& formats, UsageTables& tables) {
  return ParseCheckout(line, Reading::kTokensOnly, now, formats, tables);
}

Status ParseQueuedLine(std::string_view line, UsageTables& tables) {
  const std::string_view text = tables.Texts.Keep(line);
  std::vector<std::string_view> tokens;
  TokenViews(text, tokens);
  CheckoutRecord record;
  const size_t version = FindVersionToken(tokens);
  if (version == kVersionToken) {
    if (!ReadWho(tokens, record)) return Fail("without user, host, display and version", line);
  } else {
    ReadNames(tokens, version, record);
    AlignToVersion(tokens, version);
    record.Version = tokens[kVersionToken];
  }
  if (!ReadServer(tokens, record)) return Fail("without a server/port token", line);
  if (tokens.size() != kQueuedTokens || tokens[kQueuedToken] != "queued" ||
      tokens[kQueuedForToken] != "for") {
    return Fail("that is no queued request", line);
  }
  const std::optional<int32_t> count =
      ReadCount(tokens[kQueuedCountToken], tokens[kQueuedCountToken + 1]);
  if (!count) return Fail("without a count of licences", line);
  record.Handle = RemovingAll(tokens[kHandleToken], ")", tables.Texts);
  record.Licences = *count;
  FeatureRecord& feature = tables.CurrentFeature();
  CopyFeature(feature, record);
  feature.Queued += *count;
  tables.Queued.push_back(record);
  return Status::Ok();
}

Status AppendCheckoutLine(std::string_view line, UsageTables& tables,
                          std::vector<CheckoutLine>& lines) {
  Status appended = AppendRecord(tables, tables.Checkouts, tables.CheckoutCount);
  if (!appended.ok()) return appended;
  lines.push_back(CheckoutLine{tables.Texts.Keep(line), tables.CheckoutCount, tables.FeatureCount});
  return Status::Ok();
}

void ReadCheckoutLines(const CheckoutLine* first, const CheckoutLine* last, const DateTime& now,
                       const DateFormatter& formats, TextStore& store, StartCache& starts,
                       UsageTables& tables) {
  // The tables are looked at once: another thread may be appending to
  // them, and a look at them each line would keep taking the cache line
  // that thread writes their ends to.
  const FeatureRecord* const features = tables.Features.data();
  CheckoutRecord* const records = tables.Checkouts.data();
  for (const CheckoutLine* line = first; line != last; ++line) {
    const LineReading reading{now, formats, store, starts, features[line->feature]};
    // A line that cannot be read keeps the fields read before the failure.
    (void)ReadLine(line->text, line->text, Reading::kUsualShapeFirst, reading,
                   records[line->record]);
  }
}

}  // namespace quorin
