#ifndef QUORIN_REPORT_LINE_SCAN_H_
#define QUORIN_REPORT_LINE_SCAN_H_

#include <array>
#include <cstddef>
#include <optional>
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
// (v1.0) (server/27000 301), start Mon 5/12 9:05".
inline constexpr size_t kUsualTokens = 10;

// A line cut into kUsualTokens tokens at its blanks, as ScanLine cuts it,
// and whether it holds markup. It keeps where the blanks stand rather than
// a list of tokens; the tokens are views into the line it was made from.
class UsualLine {
 public:
  // Token `i`, i < kUsualTokens.
  std::string_view Token(size_t i) const {
    const size_t start = i == 0 ? first_ : blanks_[i - 1] + 1;
    const size_t end = i == kUsualTokens - 1 ? last_ : blanks_[i];
    return std::string_view(text_ + start, end - start);
  }

  bool markup() const { return markup_; }

 private:
  friend std::optional<UsualLine> ScanUsualLine(std::string_view line);

  const char* text_ = nullptr;
  size_t first_ = 0;  // where the first token starts
  size_t last_ = 0;   // where the last one ends
  std::array<size_t, kUsualTokens - 1> blanks_;  // the blanks between the tokens, in order
  bool markup_ = false;
};

// The line cut as ScanLine would cut it when it has kUsualTokens tokens and
// holds neither "/:" nor "linger:"; empty for any other line. Nearly every
// checkout line has this shape: one look at each character tells, and
// stops at an eleventh token.
std::optional<UsualLine> ScanUsualLine(std::string_view line);

}  // namespace quorin

#endif  // QUORIN_REPORT_LINE_SCAN_H_
