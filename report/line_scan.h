#ifndef QUORIN_REPORT_LINE_SCAN_H_
#define QUORIN_REPORT_LINE_SCAN_H_

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace quorin {

// The first "/:" and the first "linger:" of a checkout line, as offsets
// (npos when there is none). Both end in a colon, which a checkout line
// holds once or twice, so one look at each colon finds both.
struct ColonTexts {
  size_t cleanup = std::string_view::npos;  // the "/" of "/:"
  size_t linger = std::string_view::npos;   // the "l" of "linger:"
};

ColonTexts FindColonTexts(std::string_view line);

// What one look at each character of a checkout line tells.
struct ScannedLine {
  bool markup = false;  // a character a page must escape, as HasMarkup says
  ColonTexts colons;    // as FindColonTexts finds them
};

// Cuts `line` into `tokens` as TokenViews does (views into `line`) and
// tells the rest in the same pass: a checkout line is some eighty
// characters, and its blanks, colons and markup are found together.
ScannedLine ScanLine(std::string_view line, std::vector<std::string_view>& tokens);

// The number of tokens of the usual checkout line, "user host display
// (v1.0) (server/27000 301), start Mon 5/12 9:05", and the most of a line
// of that shape with more after it: "(linger: 7200)", "(linger: 687600 /
// 1347989)", ", 2 licenses".
inline constexpr size_t kUsualTokens = 10;
inline constexpr size_t kMostUsualTokens = 16;

// A line cut into kUsualTokens to kMostUsualTokens tokens at its blanks, as
// ScanLine cuts it, with whether it holds markup and where its first
// "linger:" stands. It keeps where the blanks stand rather than a list of
// tokens; the tokens are views into the line it was made from.
class UsualLine;
namespace portable {
// As ScanUsualLine, through portable::ScanLine (see the end of this file).
bool ScanUsualLine(std::string_view line, UsualLine& usual);
}  // namespace portable

class UsualLine {
 public:
  size_t size() const { return blanks_found_ + 1; }

  // Token `i`, i < size().
  std::string_view Token(size_t i) const {
    const size_t start = i == 0 ? first_ : blanks_[i - 1] + 1;
    const size_t end = i + 1 == size() ? last_ : blanks_[i];
    return std::string_view(text_ + start, end - start);
  }

  bool markup() const { return markup_; }
  // The offset of the first "linger:", npos when there is none.
  size_t linger() const { return linger_; }

 private:
  friend bool ScanUsualLine(std::string_view line, UsualLine& usual);
  friend bool portable::ScanUsualLine(std::string_view line, UsualLine& usual);

  // Takes the tokens that `scan` (a ScanLine) cuts `line` into, when they
  // are of the usual shape; false otherwise.
  using ScanFunction = ScannedLine (*)(std::string_view, std::vector<std::string_view>&);
  bool TakeTokens(std::string_view line, ScanFunction scan);

  const char* text_ = nullptr;
  size_t first_ = 0;  // where the first token starts
  size_t last_ = 0;   // where the last one ends
  std::array<size_t, kMostUsualTokens - 1> blanks_;  // the blanks between the tokens, in order
  size_t blanks_found_ = 0;
  size_t linger_ = std::string_view::npos;
  bool markup_ = false;
};

// Cuts the line into `usual` as ScanLine would cut it, when it has
// kUsualTokens to kMostUsualTokens tokens and holds no "/:"; false for any
// other line, `usual` then being of no use. Nearly every checkout line has
// this shape: one look at each character tells, and stops at one token too
// many. The caller gives the room, since copying the blanks' places out
// costs more than finding them.
bool ScanUsualLine(std::string_view line, UsualLine& usual);

// The one-character-at-a-time paths of ScanLine and ScanUsualLine, built
// on the portable paths of text/text.h: what a build without SSE2 runs,
// and what the fast paths fall back to for short lines. Each gives what its
// namesake gives; the tests hold them to that.
namespace portable {
ScannedLine ScanLine(std::string_view line, std::vector<std::string_view>& tokens);
}  // namespace portable

}  // namespace quorin

#endif  // QUORIN_REPORT_LINE_SCAN_H_
