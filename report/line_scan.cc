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
  // Most colons are a start time's ("9:05"): the character before tells.
  if (colon == 0 || (line[colon - 1] != '/' && line[colon - 1] != 'r')) return;
  if (found.cleanup == kNone && line[colon - 1] == '/') found.cleanup = colon - 1;
  if (found.linger == kNone && colon >= kLinger.size() &&
      line.substr(colon - kLinger.size(), kLinger.size()) == kLinger) {
    found.linger = colon - kLinger.size();
  }
}

// Used by the sixteen-at-a-time paths only.
#if defined(__SSE2__)
bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// Where `line` starts and ends once its blanks and tabs on both sides are
// left out, as TokenViews trims it.
struct Trimmed {
  size_t first = 0;
  size_t last = 0;

  size_t size() const { return last - first; }
};

Trimmed Trim(std::string_view line) {
  Trimmed trimmed{0, line.size()};
  // A checkout line starts with four blanks: one look at its first sixteen
  // characters finds its first other one.
  if (line.size() >= 16) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data()));
    const unsigned blanks = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(chars, _mm_set1_epi8(' ')),
                     _mm_cmpeq_epi8(chars, _mm_set1_epi8('\t')))));
    trimmed.first = static_cast<size_t>(__builtin_ctz(~blanks));  // 16 when all are
  }
  while (trimmed.first < trimmed.last && IsBlankOrTab(line[trimmed.first])) ++trimmed.first;
  while (trimmed.last > trimmed.first && IsBlankOrTab(line[trimmed.last - 1])) --trimmed.last;
  return trimmed;
}
#endif

}  // namespace

ColonTexts FindColonTexts(std::string_view line) {
  ColonTexts found;
  for (size_t colon = line.find(':'); colon != kNone; colon = line.find(':', colon + 1)) {
    NoteColon(line, colon, found);
  }
  return found;
}

namespace portable {

ScannedLine ScanLine(std::string_view line, std::vector<std::string_view>& tokens) {
  ScannedLine scanned;
  TokenViews(line, tokens);
  scanned.markup = HasMarkup(line);
  scanned.colons = FindColonTexts(line);
  return scanned;
}

bool ScanUsualLine(std::string_view line, UsualLine& usual) {
  usual = UsualLine();
  usual.text_ = line.data();
  return usual.TakeTokens(line, ScanLine);
}

}  // namespace portable

ScannedLine ScanLine(std::string_view line, std::vector<std::string_view>& tokens) {
#if defined(__SSE2__)
  ScannedLine scanned;
  // Sixteen characters at a time, the last sixteen overlapping those
  // before, whose marks are dropped: a checkout line is some eighty
  // characters, and one pass finds its blanks, colons and markup at once.
  const Trimmed trimmed = Trim(line);
  if (trimmed.size() >= 16) {
    tokens.clear();
    const char* const text = line.data();
    const size_t last = trimmed.last;
    const __m128i blank = _mm_set1_epi8(' '), colon = _mm_set1_epi8(':');
    size_t token = trimmed.first;  // where the token being cut starts
    for (size_t from = trimmed.first;;) {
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
  return portable::ScanLine(line, tokens);
}

bool ScanUsualLine(std::string_view line, UsualLine& usual) {
  usual = UsualLine();
  usual.text_ = line.data();
#if defined(__SSE2__)
  ColonTexts colons;
  const Trimmed trimmed = Trim(line);
  if (trimmed.size() >= 16) {
    usual.first_ = trimmed.first;
    usual.last_ = trimmed.last;
    const char* const text = line.data();
    const __m128i blank = _mm_set1_epi8(' '), colon = _mm_set1_epi8(':');
    // As ScanLine scans, but a block without markup or a colon, as most
    // are, costs one test for both.
    for (size_t from = trimmed.first;;) {
      const size_t seen = trimmed.last - from < 16 ? 16 - (trimmed.last - from) : 0;
      from -= seen;
      const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from));
      const auto marks = [&](__m128i found) {
        return static_cast<unsigned>(_mm_movemask_epi8(found)) >> seen << seen;
      };
      const __m128i markup = MarkupMarks(chars), colons_here = _mm_cmpeq_epi8(chars, colon);
      if (marks(_mm_or_si128(markup, colons_here)) != 0) {
        usual.markup_ = usual.markup_ || marks(markup) != 0;
        for (unsigned at = marks(colons_here); at != 0; at &= at - 1) {
          NoteColon(line, from + static_cast<size_t>(__builtin_ctz(at)), colons);
          if (colons.cleanup != kNone) return false;
        }
      }
      for (unsigned at = marks(_mm_cmpeq_epi8(chars, blank)); at != 0; at &= at - 1) {
        if (usual.blanks_found_ == usual.blanks_.size()) return false;  // too many tokens
        usual.blanks_[usual.blanks_found_++] = from + static_cast<size_t>(__builtin_ctz(at));
      }
      from += 16;
      if (from == trimmed.last) break;
    }
    if (usual.size() < kUsualTokens) return false;
    usual.linger_ = colons.linger;
    return true;
  }
#endif
  // A short line: through ScanLine's list, as every line is without SSE2.
  return usual.TakeTokens(line, ScanLine);
}

bool UsualLine::TakeTokens(std::string_view line, ScanFunction scan) {
  static thread_local std::vector<std::string_view> tokens;
  const ScannedLine scanned = scan(line, tokens);
  if (tokens.size() < kUsualTokens || tokens.size() > kMostUsualTokens ||
      scanned.colons.cleanup != kNone) {
    return false;
  }
  const auto at = [&](const char* where) { return static_cast<size_t>(where - line.data()); };
  first_ = at(tokens.front().data());
  last_ = at(tokens.back().data() + tokens.back().size());
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    blanks_[blanks_found_++] = at(tokens[i].data() + tokens[i].size());
  }
  markup_ = scanned.markup;
  linger_ = scanned.colons.linger;
  return true;
}

}  // namespace quorin
