#ifndef QUORIN_TEXT_TEXT_H_
#define QUORIN_TEXT_TEXT_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The text rules every parser of the program follows. Texts are the 8-bit
// bytes of the files, never decoded. Positions count from 1, as the line
// layouts of the report and the Vault log are described that way; 0 means
// "not found".
namespace quorin {

// The number that the leading characters of `text` spell. Blanks, tabs and
// line feeds are skipped wherever they stand; then come an optional sign,
// digits with at most one decimal point (always "."), and an optional
// exponent ("E" or "e", optional sign, digits). "&H" and "&O" introduce a
// hexadecimal or an octal number. Reading stops at the first character that
// cannot continue the number; no number at all reads as 0. Never consults
// the locale.
double NumericValue(std::string_view text);

// Rounds to the nearest integer, halves to the even neighbour. Empty when the
// result does not fit the type (or the value is not finite).
std::optional<int32_t> RoundToInt32(double value);
std::optional<int16_t> RoundToInt16(double value);

// Position (1-based) of the first `what` in `text` at or after `start`, or 0.
// Searching for the empty text gives `start` (0 when `start` lies beyond
// the end plus one).
size_t Find(std::string_view text, std::string_view what, size_t start = 1);

// Like Find, ignoring the letter case of A-Z.
size_t FindNoCase(std::string_view text, std::string_view what, size_t start = 1);

// True when `a` and `b` are the same bytes, ignoring the letter case of A-Z.
bool EqualsNoCase(std::string_view a, std::string_view b);

bool Contains(std::string_view text, std::string_view what);

// The first `count` characters (the whole text when shorter). Empty optional
// when `count` is negative: cutting a piece of negative length is a failure.
std::optional<std::string> Left(std::string_view text, int64_t count);

// From 1-based `start` to the end; the empty text when `start` lies beyond
// the end. `start` below 1 is a failure.
std::optional<std::string> MidToEnd(std::string_view text, int64_t start);

// `count` characters from 1-based `start` (fewer at the end of the text).
// Negative `count` or `start` below 1 is a failure.
std::optional<std::string> Mid(std::string_view text, int64_t start, int64_t count);

// Splits a line into tokens: blanks and tabs are removed from both ends, then
// the line is cut at every single blank, so two blanks in a row give an
// empty token. Tabs inside the line stay part of their token. An empty (or
// all-blank) line gives one empty token.
std::vector<std::string> Tokens(std::string_view line);

// The tokens of Tokens, as views into `line`, in `out` (emptied first), so
// that a parser can reuse one buffer for every line.
void TokenViews(std::string_view line, std::vector<std::string_view>& out);

// Cuts `text` at every `separator` (no trimming); n separators give n + 1 pieces.
std::vector<std::string> Split(std::string_view text, char separator);

// Blanks (only the blank character) removed from both ends.
std::string TrimBlanks(std::string_view text);

std::string ToUpper(std::string_view text);  // A-Z only; other bytes unchanged

// Every occurrence of `what` removed / replaced, left to right, case-sensitive.
std::string RemoveAll(std::string_view text, std::string_view what);
std::string ReplaceAll(std::string_view text, std::string_view what,
                       std::string_view with);
// ReplaceAll's text appended to `out`, for a caller that keeps one buffer.
void AppendReplacingAll(std::string_view text, std::string_view what, std::string_view with,
                        std::string& out);
// Every occurrence of `what` replaced, matching A-Z without regard to case.
std::string ReplaceAllNoCase(std::string_view text, std::string_view what,
                             std::string_view with);

// Splits file contents into lines. CR LF, a lone CR and a lone LF each end a
// line; the terminator is not part of the line. A last line without a
// terminator still counts; a final terminator does not add an empty line.
std::vector<std::string> SplitLines(std::string_view contents);

// The line ends of a text, found in order sixteen characters at a time.
// The marks of the sixteen read last are kept, so that the lines that end
// among them (a report's blank lines and its short ones) cost no further
// reading.
class LineEnds {
 public:
  explicit LineEnds(std::string_view text) : text_(text) {}

  // The position of the first CR or LF at or after `from`, or text.size()
  // when there is none. `from` may not go back from one call to the next.
  size_t From(size_t from);

 private:
  std::string_view text_;
  size_t block_ = std::string_view::npos;  // where the characters marked start
  unsigned marks_ = 0;  // bit i set: text_[block_ + i] is a CR or LF
};

// Calls `visit(line)` for each line of `contents`, as SplitLines cuts them,
// without copying the lines.
template <typename Visit>
void ForEachLine(std::string_view contents, Visit&& visit) {
  const size_t n = contents.size();
  LineEnds ends(contents);
  for (size_t start = 0; start < n;) {
    const size_t end = ends.From(start);
    visit(contents.substr(start, end - start));
    const bool cr_lf = end + 1 < n && contents[end] == '\r' && contents[end + 1] == '\n';
    start = end + (cr_lf ? 2 : 1);
  }
}

// The text with &, <, > and " written as HTML character references, so that
// a value from another machine can never become markup.
std::string HtmlEscape(std::string_view text);

// True when `text` holds a character HtmlEscape changes.
bool HasMarkup(std::string_view text);

#if defined(__SSE2__)
// Every byte of `chars` that HasMarkup counts set to all ones, the others
// to zero: for code that looks at sixteen characters at a time.
inline __m128i MarkupMarks(__m128i chars) {
  const auto is = [&](char c) { return _mm_cmpeq_epi8(chars, _mm_set1_epi8(c)); };
  return _mm_or_si128(_mm_or_si128(is('"'), is('&')), _mm_or_si128(is('<'), is('>')));
}
#endif

// Appends `text`, escaped as HtmlEscape does, to `out`: a page is built in
// one string, without a temporary text per value.
void AppendEscaped(std::string& out, std::string_view text);

// The longest reference a character may become ("&quot;"): `text` escaped
// takes at most this many times its own length.
inline constexpr size_t kMostEscapedBytesPerChar = 6;

// Writes `text`, escaped as HtmlEscape does, from `out` on and returns the
// end of what it wrote. The caller makes room for kMostEscapedBytesPerChar
// times text.size() bytes beforehand.
char* WriteEscaped(std::string_view text, char* out);

// Copies `text` to `out` and returns the end of the copy. The texts of a
// row are a few characters each, where a call to copy them costs more than
// the copy: up to sixteen characters move as two words that may overlap.
inline char* CopyText(std::string_view text, char* out) {
  const char* from = text.data();
  const size_t size = text.size();
  if (size >= 8 && size <= 16) {
    uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + size - 8, 8);
    std::memcpy(out, &head, 8);
    std::memcpy(out + size - 8, &tail, 8);
  } else if (size >= 4 && size < 8) {
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + size - 4, 4);
    std::memcpy(out, &head, 4);
    std::memcpy(out + size - 4, &tail, 4);
  } else if (size > 16) {
    std::memcpy(out, from, size);
  } else {
    for (size_t i = 0; i < size; ++i) out[i] = from[i];
  }
  return out + size;
}

// A hash for the program's own tables of short texts (a start "5/12 9:05",
// a user name), where the library's hash of a few bytes costs more than
// the rest of the lookup: eight bytes at a time, each mixed in with a
// multiplication, the last eight read overlapping those before, and the
// whole mixed once more at the end. The tables take a slot from the low
// bits, and one multiplication leaves those bits to the text's first
// bytes: without the last round, names that differ only at their end
// ("user1", "user2", ...) crowd into a few slots.
struct TextHash {
  size_t operator()(std::string_view text) const {
    const char* from = text.data();
    const size_t size = text.size();
    uint64_t hash = 0x9E3779B97F4A7C15u ^ size;
    if (size >= 8) {
      const char* const last = from + size - 8;
      for (; from < last; from += 8) hash = Mix(hash ^ Word(from));
      return Finish(Mix(hash ^ Word(last)));
    }
    uint64_t word = 0;
    if (size >= 4) {
      uint32_t head, tail;
      std::memcpy(&head, from, 4);
      std::memcpy(&tail, from + size - 4, 4);
      word = (uint64_t{head} << 32) | tail;
    } else {
      for (size_t i = 0; i < size; ++i) word = (word << 8) | static_cast<unsigned char>(from[i]);
    }
    return Finish(Mix(hash ^ word));
  }

 private:
  static uint64_t Word(const char* from) {
    uint64_t word;
    std::memcpy(&word, from, 8);
    return word;
  }
  static uint64_t Mix(uint64_t x) {
    x *= 0xBF58476D1CE4E5B9u;
    return x ^ (x >> 31);
  }
  static size_t Finish(uint64_t x) {
    x *= 0x94D049BB133111EBu;
    return static_cast<size_t>(x ^ (x >> 32));
  }
};

inline constexpr char kCrLf[] = "\r\n";

// The one-character-at-a-time paths of the functions above that look at
// sixteen characters at a time where the processor can (SSE2, every
// x86-64): what a build for another processor runs, and what the fast
// paths fall back to for short texts. Each gives what its namesake gives;
// the tests hold them to that.
namespace portable {

void TokenViews(std::string_view line, std::vector<std::string_view>& out);
bool HasMarkup(std::string_view text);
// As LineEnds(text).From(from).
size_t LineEnd(std::string_view text, size_t from);

}  // namespace portable

}  // namespace quorin

#endif  // QUORIN_TEXT_TEXT_H_
