#include "denials/debug_line.h"

#include <optional>

#include "text/calendar.h"
#include "text/text.h"

namespace quorin {
namespace {

// The word at the start of `rest` (up to a blank) and `rest` moved past it
// and the blanks after it.
std::string_view TakeWord(std::string_view& rest) {
  const size_t blank = rest.find(' ');
  const std::string_view word = rest.substr(0, blank);
  rest.remove_prefix(blank == std::string_view::npos ? rest.size() : blank);
  const size_t next = rest.find_first_not_of(' ');
  rest.remove_prefix(next == std::string_view::npos ? rest.size() : next);
  return word;
}

// "h:mm:ss" as seconds after midnight.
std::optional<int32_t> ReadClock(std::string_view word) {
  std::optional<TimeOfDay> time = ParseTimeOfDay(word, false);
  if (!time || word.size() < 7) return std::nullopt;
  return time->hour * 3600 + time->minute * 60 + time->second;
}

struct KindWord {
  std::string_view word;
  DebugKind kind;
};

constexpr KindWord kKinds[] = {{"OUT:", DebugKind::kOut},
                               {"IN:", DebugKind::kIn},
                               {"DENIED:", DebugKind::kDenied},
                               {"UNSUPPORTED:", DebugKind::kUnsupported},
                               {"TIMESTAMP", DebugKind::kTimestamp}};

DebugKind KindOf(std::string_view word) {
  for (const KindWord& kind : kKinds) {
    if (word == kind.word) return kind.kind;
  }
  return DebugKind::kOther;
}

// "m/d/yyyy" as days since 1970-01-01.
std::optional<int64_t> ReadSlashDate(std::string_view word) {
  std::vector<std::string> parts = Split(word, '/');
  if (parts.size() != 3) return std::nullopt;
  int numbers[3];
  for (int i = 0; i < 3; ++i) {
    if (parts[i].empty() || parts[i].find_first_not_of("0123456789") != std::string::npos ||
        parts[i].size() > 4) {
      return std::nullopt;
    }
    numbers[i] = std::stoi(parts[i]);
  }
  const int month = numbers[0], day = numbers[1], year = numbers[2];
  std::optional<DateTime> date = DateSerial(year, month, day);
  if (!date || date->month != month || date->day != day || year < 1970) return std::nullopt;
  return DaysFromCivil(year, month, day);
}

// The feature at the start of `rest`: between double quotes, or a bare word.
std::string_view TakeFeature(std::string_view& rest) {
  if (rest.empty() || rest[0] != '"') return TakeWord(rest);
  const size_t close = rest.find('"', 1);
  if (close == std::string_view::npos) return {};
  const std::string_view feature = rest.substr(1, close - 1);
  rest.remove_prefix(close + 1);
  TakeWord(rest);  // the blanks after the quote
  return feature;
}

// Passes over a parenthesised field that stands before the user (an
// UNSUPPORTED line names the server's port there).
void SkipFieldBeforeUser(std::string_view& rest) {
  if (rest.empty() || rest[0] != '(') return;
  const size_t close = rest.find(')');
  if (close == std::string_view::npos) return;
  rest.remove_prefix(close + 1);
  TakeWord(rest);
}

// The text inside the first "(" and the last ")" of `rest`; empty when
// there is none.
std::string_view ReasonIn(std::string_view rest) {
  const size_t open = rest.find('(');
  const size_t close = rest.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {};
  return rest.substr(open + 1, close - open - 1);
}

// The fields after "KIND:" of an OUT, IN, DENIED or UNSUPPORTED line.
bool ReadRequest(std::string_view rest, DebugLine& line) {
  line.feature = TakeFeature(rest);
  SkipFieldBeforeUser(rest);
  const std::string_view who = TakeWord(rest);
  const size_t at = who.find('@');
  if (line.feature.empty() || at == std::string_view::npos || at == 0) return false;
  line.user = who.substr(0, at);
  line.host = who.substr(at + 1);
  line.reason = ReasonIn(rest);
  return true;
}

DebugLine Other() { return DebugLine(); }

}  // namespace

DebugLine ReadDebugLine(std::string_view text) {
  DebugLine line;
  if (!text.empty() && text[0] == '(') {
    line.kind = DebugKind::kReason;
    line.reason = ReasonIn(text);
    return line;
  }
  std::string_view rest = text.substr(text.find_first_not_of(' ') == std::string_view::npos
                                          ? text.size()
                                          : text.find_first_not_of(' '));
  std::optional<int32_t> clock = ReadClock(TakeWord(rest));
  const std::string_view daemon = TakeWord(rest);
  if (!clock || daemon.size() < 2 || daemon.front() != '(' || daemon.back() != ')') return Other();
  line.seconds = *clock;
  line.kind = KindOf(TakeWord(rest));
  if (line.kind == DebugKind::kTimestamp) {
    std::optional<int64_t> date = ReadSlashDate(TakeWord(rest));
    if (!date) return Other();
    line.date = *date;
    return line;
  }
  if (line.kind == DebugKind::kOther || !ReadRequest(rest, line)) return Other();
  return line;
}

}  // namespace quorin
