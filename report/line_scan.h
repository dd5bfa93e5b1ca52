#ifndef QUORIN_REPORT_LINE_SCAN_H_
#define QUORIN_REPORT_LINE_SCAN_H_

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

}  // namespace quorin

#endif  // QUORIN_REPORT_LINE_SCAN_H_
