#include "report/line_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/text.h"

namespace quorin {
namespace {

TEST(FindColonTexts, FindsTheFirstCleanUpAndLinger) {
  struct Case {
    const char* line;
    size_t cleanup;
    size_t linger;
  } cases[] = {
      {"u h d (v1.0) (srv/27000 301), start Mon 5/12 9:05", std::string_view::npos,
       std::string_view::npos},
      {"u h d (v1.0) (srv/27000 301), start Mon 5/12 9:05 (linger: 7200)", std::string_view::npos,
       51},
      {"u h/: d/: (v1.0) (srv/27000 301), start Mon 5/12 9:05", 3, std::string_view::npos},
      {":linger:/:", 8, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ColonTexts found = FindColonTexts(c.line);
    EXPECT_EQ(found.cleanup, c.cleanup);
    EXPECT_EQ(found.linger, c.linger);
  }
}

// The one pass agrees with a search for each thing on its own, on lines of
// checkout-line pieces of every length, their blanks, colons and markup on
// both sides of each sixteen-character boundary and at both ends; so does
// the scan for the usual line.
const struct {
  const char* name;
  ScannedLine (*line)(std::string_view, std::vector<std::string_view>&);
  bool (*usual)(std::string_view, UsualLine&);
} kScans[] = {
    {"fast", ScanLine, ScanUsualLine},
    {"portable", portable::ScanLine, portable::ScanUsualLine},
};

TEST(ScanLine, AgreesWithTokensMarkupAndColonsFoundOneByOne) {
  const std::string pieces[] = {" ",  "  ", "\t", "user", "(v1.0)", "(srv/27000", "301),", "start",
                                "5/12", "9:05", "linger:", "/:", "&",   "<b>",    "\"",       ":",
                                "x",    "/",    "lingerx"};
  std::mt19937 random(11);
  std::vector<std::string_view> scanned_tokens, tokens;
  UsualLine usual;  // one for every line, as a reader keeps it
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    const size_t count = random() % 24;
    for (size_t i = 0; i < count; ++i) line += pieces[random() % std::size(pieces)];
    SCOPED_TRACE('"' + line + '"');
    // The fast paths and the one-character-at-a-time ones alike.
    for (const auto& scan : kScans) {
      SCOPED_TRACE(scan.name);
      const ScannedLine scanned = scan.line(line, scanned_tokens);
      TokenViews(line, tokens);
      ASSERT_EQ(scanned_tokens, tokens);
      ASSERT_EQ(scanned.markup, HasMarkup(line));
      const ColonTexts colons = FindColonTexts(line);
      ASSERT_EQ(scanned.colons.cleanup, colons.cleanup);
      ASSERT_EQ(scanned.colons.linger, colons.linger);
      // The usual line is the one of ten to sixteen tokens without a "/:".
      const bool scanned_usual = scan.usual(line, usual);
      const bool usual_shape = tokens.size() >= kUsualTokens &&
                               tokens.size() <= kMostUsualTokens &&
                               colons.cleanup == std::string_view::npos;
      ASSERT_EQ(scanned_usual, usual_shape);
      if (!scanned_usual) continue;
      ASSERT_EQ(usual.size(), tokens.size());
      for (size_t i = 0; i < tokens.size(); ++i) {
        ASSERT_EQ(usual.Token(i).data(), tokens[i].data()) << i;
        ASSERT_EQ(usual.Token(i).size(), tokens[i].size()) << i;
      }
      ASSERT_EQ(usual.linger(), colons.linger);
      ASSERT_EQ(usual.markup(), scanned.markup);
    }
  }
}

}  // namespace
}  // namespace quorin
