#include "report/line_scan.h"

#include "text/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorin {
namespace {

constexpr size_t kNone = std::string_view::npos;

// A colon at `colon` of `line` that ends a "/:" or a "linger:", noted in
// `found` unless one came before.
void NoteColon(std::string_view line, size_t colon, ColonTexts& found) {
  constexpr std::string_view kLinger = "linger";
  if (found.cleanup == kNone && colon >= 1 && line[colon - 1] == '/') found.cleanup = colon - 1;
  if (found.linger == kNone && colon >= kLinger.size() &&
      line.substr(colon - kLinger.size(), kLinger.size()) == kLinger) {
    found.linger = colon - kLinger.size();
  }
}

}  // namespace

ColonTexts FindColonTexts(std::string_view line) {
  ColonTexts found;
  for (size_t colon = line.find(':'); colon != kNone; colon = line.find(':', colon + 1)) {
    NoteColon(line, colon, found);
  }
  return found;
}

ScannedLine ScanLine(std::string_view line, std::vector<std::string_view>& tokens) {
  ScannedLine scanned;
  size_t first = 0, last = line.size();
  while (first < last && (line[first] == ' ' || line[first] == '\t')) ++first;
  while (last > first && (line[last - 1] == ' ' || line[last - 1] == '\t')) --last;
#if defined(__SSE2__)
  // Sixteen characters at a time, the last sixteen overlapping those
  // before, whose marks are dropped: a checkout line is some eighty
  // characters, and one pass finds its blanks, colons and markup at once.
  if (last - first >= 16) {
    tokens.clear();
    const char* const text = line.data();
    const __m128i blank = _mm_set1_epi8(' '), colon = _mm_set1_epi8(':');
    size_t token = first;  // where the token being cut starts
    for (size_t from = first;;) {
      const size_t seen = last - from < 16 ? 16 - (last - from) : 0;
      from -= seen;
      const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from));
      const auto marks = [&](__m128i found) {
        return static_cast<unsigned>(_mm_movemask_epi8(found)) >> seen << seen;
      };
      scanned.markup = scanned.markup || marks(MarkupMarks(chars)) != 0;
      unsigned colons = marks(_mm_cmpeq_epi8(chars, colon));
      for (; colons != 0; colons &= colons - 1) {
        NoteColon(line, from + static_cast<size_t>(__builtin_ctz(colons)), scanned.colons);
      }
      unsigned blanks = marks(_mm_cmpeq_epi8(chars, blank));
      for (; blanks != 0; blanks &= blanks - 1) {
        const size_t at = from + static_cast<size_t>(__builtin_ctz(blanks));
        tokens.emplace_back(text + token, at - token);
        token = at + 1;
      }
      from += 16;
      if (from == last) break;
    }
    tokens.emplace_back(text + token, last - token);
    return scanned;
  }
#endif
  TokenViews(line, tokens);
  scanned.markup = HasMarkup(line);
  scanned.colons = FindColonTexts(line);
  return scanned;
}

}  // namespace quorin
