#include "text/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorin {
namespace {

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The markup characters '"', '&', '<' and '>' all lie below 64, one bit
// each in this mask: the page text is scanned a character at a time, and a
// shift and a test are the cheapest check.
constexpr uint64_t kMarkupBits = (uint64_t{1} << '"') | (uint64_t{1} << '&') |
                                 (uint64_t{1} << '<') | (uint64_t{1} << '>');

bool IsMarkup(char c) {
  const unsigned char code = static_cast<unsigned char>(c);
  return code < 64 && ((kMarkupBits >> code) & 1) != 0;
}

// Eight characters at a time: a page is megabytes of text with hardly a
// markup character in it. A word holds a byte equal to `c` exactly when
// the word XOR c in every byte holds a zero byte, which the subtraction
// shows in that byte's top bit.
constexpr uint64_t kEveryByte = 0x0101010101010101u;
constexpr uint64_t kTopBits = 0x8080808080808080u;

uint64_t BytesEqual(uint64_t word, char c) {
  const uint64_t x = word ^ (kEveryByte * static_cast<unsigned char>(c));
  return (x - kEveryByte) & ~x & kTopBits;
}

bool WordHasMarkup(uint64_t word) {
  return (BytesEqual(word, '"') | BytesEqual(word, '&') | BytesEqual(word, '<') |
          BytesEqual(word, '>')) != 0;
}

// The first markup character in [from, end), or end, eight characters at
// a time: what a processor without SSE2 runs, and a short text on any.
const char* FindMarkupPortable(const char* from, const char* end) {
  for (; end - from >= 8; from += 8) {
    uint64_t word;
    std::memcpy(&word, from, sizeof word);
    if (WordHasMarkup(word)) break;
  }
  while (from < end && !IsMarkup(*from)) ++from;
  return from;
}

// The first markup character in [from, end), or end.
const char* FindMarkup(const char* from, const char* end) {
#if defined(__SSE2__)
  // Sixteen characters at a time where the processor can (every x86-64),
  // the last sixteen of the text overlapping those before, which held none.
  if (end - from >= 16) {
    for (;;) {
      if (end - from < 16) from = end - 16;
      const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(MarkupMarks(chars)));
      if (bits != 0) return from + __builtin_ctz(bits);
      from += 16;
      if (from == end) return end;
    }
  }
#endif
  return FindMarkupPortable(from, end);
}

// How HTML writes a markup character.
std::string_view CharacterReference(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    default: return {};
  }
}

// Reads the characters of a number, skipping blanks, tabs and line feeds
// wherever they stand.
class NumberReader {
 public:
  explicit NumberReader(std::string_view text) : text_(text) {}
  char Peek() {
    while (pos_ < text_.size() && IsSkipped(text_[pos_])) ++pos_;
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  void Next() { ++pos_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

double ReadRadix(NumberReader& in, int radix) {
  double value = 0;
  for (;;) {
    char c = UpperChar(in.Peek());
    int digit = IsDigit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
    if (digit >= radix) return value;
    value = value * radix + digit;
    in.Next();
  }
}

// Up to this many decimal digits, a whole number is exact in a double.
constexpr size_t kExactDigits = 15;

int64_t WholeNumber(std::string_view digits) {
  int64_t value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// Reads an exponent after "E": optional sign and digits. Without digits the
// exponent is 0 (the "E" ended the number).
int ReadExponent(NumberReader& in) {
  int sign = 1;
  if (in.Peek() == '+' || in.Peek() == '-') {
    if (in.Peek() == '-') sign = -1;
    in.Next();
  }
  int exponent = 0;
  while (IsDigit(in.Peek())) {
    if (exponent < 100000) exponent = exponent * 10 + (in.Peek() - '0');
    in.Next();
  }
  return sign * exponent;
}

}  // namespace

namespace {

// True when `c`, after some digits, could make the number go on.
bool ContinuesNumber(char c) {
  return IsDigit(c) || c == '.' || c == 'E' || c == 'e' || IsSkipped(c);
}

}  // namespace

double NumericValue(std::string_view text) {
  // Nearly every number of a report is a few digits that start the text
  // and end at a character that cannot go on with them ("12/4", "301),"):
  // read those at once.
  size_t digits_read = 0;
  int64_t whole = 0;
  while (digits_read < text.size() && digits_read < kExactDigits && IsDigit(text[digits_read])) {
    whole = whole * 10 + (text[digits_read++] - '0');
  }
  if (digits_read > 0 &&
      (digits_read == text.size() || !ContinuesNumber(text[digits_read]))) {
    return static_cast<double>(whole);
  }
  NumberReader in(text);
  if (in.Peek() == '&') {
    in.Next();
    char kind = UpperChar(in.Peek());
    if (kind == 'H' || kind == 'O') {
      in.Next();
      return ReadRadix(in, kind == 'H' ? 16 : 8);
    }
    return 0;
  }
  double sign = 1;
  if (in.Peek() == '+' || in.Peek() == '-') {
    if (in.Peek() == '-') sign = -1;
    in.Next();
  }
  // Collect the digits as text so that the conversion rounds correctly.
  std::string digits;
  bool point = false;
  for (char c = in.Peek(); IsDigit(c) || (c == '.' && !point); c = in.Peek()) {
    if (c == '.') point = true;
    if (digits.size() < 400) digits += c;
    in.Next();
  }
  if (digits.empty() || digits == std::string_view(".")) return 0;
  int exponent = 0;
  if (UpperChar(in.Peek()) == 'E') {
    in.Next();
    exponent = ReadExponent(in);
  }
  // Most numbers of a report are small whole numbers, which a double holds
  // exactly: the conversion could only give the same value.
  if (!point && exponent == 0 && digits.size() <= kExactDigits) {
    return sign * static_cast<double>(WholeNumber(digits));
  }
  digits += 'e';
  digits += std::to_string(exponent);
  return sign * std::strtod(digits.c_str(), nullptr);
}

std::optional<int32_t> RoundToInt32(double value) {
  double r = std::nearbyint(value);
  if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())) {
    return std::nullopt;
  }
  return static_cast<int32_t>(r);
}

std::optional<int16_t> RoundToInt16(double value) {
  double r = std::nearbyint(value);
  if (!(r >= std::numeric_limits<int16_t>::min() && r <= std::numeric_limits<int16_t>::max())) {
    return std::nullopt;
  }
  return static_cast<int16_t>(r);
}

size_t Find(std::string_view text, std::string_view what, size_t start) {
  if (start == 0) start = 1;
  if (start > text.size() + 1) return 0;
  size_t at = text.find(what, start - 1);
  return at == std::string_view::npos ? 0 : at + 1;
}

size_t FindNoCase(std::string_view text, std::string_view what, size_t start) {
  if (start == 0) start = 1;
  if (start > text.size() + 1) return 0;
  if (what.size() > text.size()) return 0;
  if (what.empty()) return start;
  const char first = UpperChar(what[0]);
  for (size_t i = start - 1; i + what.size() <= text.size(); ++i) {
    if (UpperChar(text[i]) != first) continue;  // the quick test for most positions
    if (EqualsNoCase(text.substr(i, what.size()), what)) return i + 1;
  }
  return 0;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

bool Contains(std::string_view text, std::string_view what) {
  return text.find(what) != std::string_view::npos;
}

std::optional<std::string> Left(std::string_view text, int64_t count) {
  if (count < 0) return std::nullopt;
  return std::string(text.substr(0, static_cast<size_t>(count)));
}

std::optional<std::string> MidToEnd(std::string_view text, int64_t start) {
  if (start < 1) return std::nullopt;
  if (static_cast<uint64_t>(start) > text.size()) return std::string();
  return std::string(text.substr(static_cast<size_t>(start - 1)));
}

std::optional<std::string> Mid(std::string_view text, int64_t start, int64_t count) {
  if (start < 1 || count < 0) return std::nullopt;
  if (static_cast<uint64_t>(start) > text.size()) return std::string();
  return std::string(text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)));
}

std::vector<std::string> Tokens(std::string_view line) {
  std::vector<std::string_view> views;
  TokenViews(line, views);
  return std::vector<std::string>(views.begin(), views.end());
}

namespace {

// The tokens of `line` cut one character at a time from `from` on, the
// token being cut starting at `token`, up to `end`, the end of the trimmed
// line; the last token ends there.
void CutTokens(const char* token, const char* from, const char* end,
               std::vector<std::string_view>& out) {
  for (; from < end; ++from) {
    if (*from != ' ') continue;
    out.emplace_back(token, static_cast<size_t>(from - token));
    token = from + 1;
  }
  out.emplace_back(token, static_cast<size_t>(end - token));
}

}  // namespace

namespace portable {

void TokenViews(std::string_view line, std::vector<std::string_view>& out) {
  out.clear();
  size_t first = 0, last = line.size();
  while (first < last && (line[first] == ' ' || line[first] == '\t')) ++first;
  while (last > first && (line[last - 1] == ' ' || line[last - 1] == '\t')) --last;
  const char* const text = line.data();
  CutTokens(text + first, text + first, text + last, out);
}

bool HasMarkup(std::string_view text) {
  return FindMarkupPortable(text.data(), text.data() + text.size()) != text.data() + text.size();
}

size_t LineEnd(std::string_view text, size_t from) {
  const char* const data = text.data();
  const size_t n = text.size();
  for (; from < n; ++from) {
    if (data[from] == '\r' || data[from] == '\n') return from;
  }
  return n;
}

}  // namespace portable

void TokenViews(std::string_view line, std::vector<std::string_view>& out) {
  out.clear();
  size_t first = 0, last = line.size();
  while (first < last && (line[first] == ' ' || line[first] == '\t')) ++first;
  while (last > first && (line[last - 1] == ' ' || line[last - 1] == '\t')) --last;
  const char* const text = line.data();
  if (first == last) {  // no token but the empty one
    out.emplace_back(text + first, 0);
    return;
  }
  const char* token = text + first;  // where the token being cut starts
  const char* from = token;
  const char* const end = text + last;
#if defined(__SSE2__)
  // Sixteen characters at a time: one comparison marks every blank among
  // them, and each marked bit ends a token. A line has a blank every few
  // characters, so this beats a search per token. The last sixteen
  // characters overlap those before, whose blanks are dropped.
  if (end - from >= 16) {
    const __m128i blank = _mm_set1_epi8(' ');
    for (;;) {
      const size_t seen = end - from < 16 ? static_cast<size_t>(16 - (end - from)) : 0;
      from -= seen;
      const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      unsigned blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, blank)));
      for (blanks = blanks >> seen << seen; blanks != 0; blanks &= blanks - 1) {
        const char* at = from + __builtin_ctz(blanks);
        out.emplace_back(token, static_cast<size_t>(at - token));
        token = at + 1;
      }
      from += 16;
      if (from == end) break;
    }
  }
#endif
  CutTokens(token, from, end, out);
}

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    if (at == std::string_view::npos) break;
    pieces.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  pieces.emplace_back(text.substr(start));
  return pieces;
}

std::string TrimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string ToUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

std::string RemoveAll(std::string_view text, std::string_view what) {
  return ReplaceAll(text, what, "");
}

void AppendReplacingAll(std::string_view text, std::string_view what, std::string_view with,
                        std::string& out) {
  if (what.empty()) {
    out.append(text);
    return;
  }
  size_t start = 0;
  for (size_t at; (at = text.find(what, start)) != std::string_view::npos;
       start = at + what.size()) {
    out.append(text.substr(start, at - start));
    out.append(with);
  }
  out.append(text.substr(start));
}

std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with) {
  std::string out;
  out.reserve(text.size());
  AppendReplacingAll(text, what, with, out);
  return out;
}

std::string ReplaceAllNoCase(std::string_view text, std::string_view what,
                             std::string_view with) {
  if (what.empty()) return std::string(text);
  std::string out;
  size_t start = 1;
  for (size_t at; (at = FindNoCase(text, what, start)) != 0; start = at + what.size()) {
    out.append(text.substr(start - 1, at - start));
    out.append(with);
  }
  out.append(text.substr(start - 1));
  return out;
}

size_t LineEnds::From(size_t from) {
#if defined(__SSE2__)
  const char* const data = text_.data();
  const size_t n = text_.size();
  // The marks kept from the last read, from `from` on.
  const auto marked_from = [&](size_t at) {
    const size_t skipped = at - block_;
    return marks_ >> skipped << skipped;
  };
  if (from >= block_ && from - block_ < 16) {
    if (const unsigned rest = marked_from(from)) return block_ + __builtin_ctz(rest);
    from = block_ + 16;
  }
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  const auto mark = [&](size_t at) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    block_ = at;
    marks_ = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chars, cr), _mm_cmpeq_epi8(chars, lf))));
  };
  for (; from + 16 <= n; from += 16) {
    mark(from);
    if (marks_ != 0) return from + __builtin_ctz(marks_);
  }
  // The last sixteen characters, overlapping those read before.
  if (from < n && n >= 16) {
    mark(n - 16);
    const unsigned rest = marked_from(from);
    return rest != 0 ? block_ + __builtin_ctz(rest) : n;
  }
#endif
  return portable::LineEnd(text_, from);
}

std::vector<std::string> SplitLines(std::string_view contents) {
  std::vector<std::string> lines;
  ForEachLine(contents, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped(out, text);
  return out;
}

bool HasMarkup(std::string_view text) {
  return FindMarkup(text.data(), text.data() + text.size()) != text.data() + text.size();
}

void AppendEscaped(std::string& out, std::string_view text) {
  const char* plain = text.data();  // the characters not appended yet
  const char* const end = text.data() + text.size();
  for (;;) {
    const char* markup = FindMarkup(plain, end);
    out.append(plain, markup - plain);
    if (markup == end) return;
    out.append(CharacterReference(*markup));
    plain = markup + 1;
  }
}

char* WriteEscaped(std::string_view text, char* out) {
  const char* plain = text.data();  // the characters not written yet
  const char* const end = text.data() + text.size();
  for (;;) {
    const char* markup = FindMarkup(plain, end);
    out = std::copy(plain, markup, out);
    if (markup == end) return out;
    const std::string_view reference = CharacterReference(*markup);
    out = std::copy(reference.begin(), reference.end(), out);
    plain = markup + 1;
  }
}

}  // namespace quorin
