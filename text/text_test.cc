#include "text/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace quorin {
namespace {

TEST(NumericValue, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},           {"abc", 0},          {" 27000@licsrv1", 27000}, {"5/12", 5},
      {"7200)", 7200},   {"-2.5x", -2.5},     {"+3", 3},                 {"1.2.3", 1.2},
      {"1 2\t3\n4", 1234}, {".5", 0.5},       {"1e3", 1000},             {"1E-2", 0.01},
      {"2e", 2},         {"&H1F", 31},        {"&h ff", 255},            {"&O17", 15},
      {"&X1", 0},        {"- 4", -4},         {"1,5", 1},                {"12abc34", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(NumericValue(c.text), c.value);
  }
}

TEST(NumericValue, HugeNumbersStayFinite) {
  EXPECT_TRUE(std::isinf(NumericValue("1e999")));
  EXPECT_GT(NumericValue(std::string(1000, '9')), 1e300);
  EXPECT_FALSE(RoundToInt32(NumericValue("1e999")).has_value());
}

TEST(Rounding, HalvesGoToTheEvenNeighbourAndRangesAreChecked) {
  EXPECT_EQ(RoundToInt32(2.5), 2);
  EXPECT_EQ(RoundToInt32(3.5), 4);
  EXPECT_EQ(RoundToInt32(-2.5), -2);
  EXPECT_EQ(RoundToInt32(2147483647.0), 2147483647);
  EXPECT_FALSE(RoundToInt32(2147483648.0).has_value());
  EXPECT_EQ(RoundToInt16(32767.4), 32767);
  EXPECT_FALSE(RoundToInt16(32767.5).has_value());
  EXPECT_EQ(RoundToInt16(-32768), -32768);
  EXPECT_FALSE(RoundToInt16(std::nan("")).has_value());
}

TEST(Find, CountsFromOneAndGivesZeroWhenAbsent) {
  EXPECT_EQ(Find("abcabc", "c"), 3u);
  EXPECT_EQ(Find("abcabc", "c", 4), 6u);
  EXPECT_EQ(Find("abcabc", "x"), 0u);
  EXPECT_EQ(Find("abc", "", 2), 2u);
  EXPECT_EQ(Find("abc", "c", 9), 0u);
  EXPECT_EQ(FindNoCase("a Acquired b", "ACQUIRED"), 3u);
  EXPECT_EQ(FindNoCase("ab", "abc"), 0u);
}

TEST(EqualsNoCase, IgnoresTheCaseOfAToZOnly) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"VLT-1", "vlt-1", true}, {"", "", true},         {"a", "", false},
      {"ab", "abc", false},     {"\xe9", "\xc9", false}, {"[", "{", false},
      {"@", "`", false},        {"Zz", "zZ", true},      {"a b", "A B", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(EqualsNoCase(c.a, c.b), c.equal);
    EXPECT_EQ(EqualsNoCase(c.b, c.a), c.equal);
  }
}

TEST(Cuts, FailOnNegativeLengthAndGiveEmptyBeyondTheEnd) {
  EXPECT_EQ(Left("abc", 2), "ab");
  EXPECT_EQ(Left("abc", 9), "abc");
  EXPECT_FALSE(Left("abc", -1).has_value());
  EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
  EXPECT_EQ(Mid("abc", 7, 1), "");
  EXPECT_FALSE(Mid("abc", 1, -1).has_value());
  EXPECT_EQ(MidToEnd("abc", 2), "bc");
  EXPECT_EQ(MidToEnd("abc", 4), "");
  EXPECT_FALSE(MidToEnd("abc", 0).has_value());
}

// The tokens of the one-character-at-a-time path.
std::vector<std::string> PortableTokens(std::string_view line) {
  std::vector<std::string_view> views;
  portable::TokenViews(line, views);
  return std::vector<std::string>(views.begin(), views.end());
}

TEST(Tokens, TrimBlanksAndTabsAtTheEndsAndCutAtEverySingleBlank) {
  using V = std::vector<std::string>;
  const struct {
    std::string line;
    V tokens;
  } cases[] = {
      {"  a b  c ", {"a", "b", "", "c"}},
      {"\tuser host\t", {"user", "host"}},
      {"a\tb c", {"a\tb", "c"}},
      {"", {""}},
      {"   ", {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Tokens(c.line), c.tokens);
    EXPECT_EQ(PortableTokens(c.line), c.tokens);
  }
}

// Every length, around each of the ways a text is moved, into the middle
// of a buffer whose other bytes must stay as they were.
TEST(CopyText, CopiesEveryLengthExactlyAndNothingBeyond) {
  const std::string source = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (size_t size = 0; size <= source.size(); ++size) {
    SCOPED_TRACE(size);
    std::string out(source.size() + 2, '#');
    const char* end = CopyText(std::string_view(source.data(), size), &out[1]);
    EXPECT_EQ(end, out.data() + 1 + size);
    EXPECT_EQ(out, "#" + source.substr(0, size) + std::string(source.size() + 1 - size, '#'));
  }
}

// Lines long enough to be cut sixteen characters at a time, with blanks
// on both sides of each sixteen-character boundary and runs of blanks
// across it.
TEST(Tokens, CutLongLinesAtEveryBlankWhereverItFalls) {
  using V = std::vector<std::string>;
  V run = {"a"};
  run.resize(33);  // 33 blanks part "a" from "b" by 32 empty tokens
  run.push_back("b");
  const struct {
    std::string line;
    V tokens;
  } cases[] = {
      {"  abcdefghijklmn opqrstuvwxyz01234 5  ", {"abcdefghijklmn", "opqrstuvwxyz01234", "5"}},
      {"abcdefghijklmno  pqrstuvwxyz0123   4 ",
       {"abcdefghijklmno", "", "pqrstuvwxyz0123", "", "", "4"}},
      {"a" + std::string(33, ' ') + "b", run},
      {"    bemojo PC-BEMOJO PC-BEMOJO (v1.0) (licsrv01/27000 6956), start Fri 12/11 6:05",
       {"bemojo", "PC-BEMOJO", "PC-BEMOJO", "(v1.0)", "(licsrv01/27000", "6956),", "start", "Fri",
        "12/11", "6:05"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Tokens(c.line), c.tokens);
    EXPECT_EQ(PortableTokens(c.line), c.tokens);
  }
}

TEST(TokenViews, CutAsTokensDoAndReuseTheBuffer) {
  std::vector<std::string_view> views = {"left", "over"};
  for (const char* line : {"  a b  c ", "\tuser host\t", "a\tb c", "", "   ", "x  "}) {
    SCOPED_TRACE(line);
    TokenViews(line, views);
    EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), Tokens(line));
  }
}

TEST(SplitLines, EndsLinesAtCrLfLoneCrAndLoneLf) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (V{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n\r\nb\r\n"), (V{"a", "", "b"}));
  EXPECT_EQ(SplitLines("a\n\rb"), (V{"a", "", "b"}));
  EXPECT_TRUE(SplitLines("").empty());
}

TEST(SplitLines, CutsCrOnlyAndMixedTextsTheSameWay) {
  using V = std::vector<std::string>;
  struct Case {
    const char* contents;
    V lines;
  } cases[] = {
      {"a\rb\rc", {"a", "b", "c"}},         {"a\rb\nc\r\nd\r", {"a", "b", "c", "d"}},
      {"\r\r\n\n", {"", "", ""}},          {"\n", {""}},
      {"a\r\r\nb\n\r", {"a", "", "b", ""}}, {"only", {"only"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    EXPECT_EQ(SplitLines(c.contents), c.lines);
  }
}

// Line ends are searched for sixteen characters at a time: an end in any
// position of a block or of the bytes after the last whole block is found,
// and the characters next to CR and LF are no end.
TEST(SplitLines, FindsAnEndAtEveryPosition) {
  for (size_t size = 1; size <= 40; ++size) {
    for (size_t at = 0; at < size; ++at) {
      for (const char* end : {"\r", "\n", "\r\n"}) {
        std::string text(size, '\x0b');  // the character after LF
        text.replace(at, 1, end);
        SCOPED_TRACE(testing::Message() << size << " bytes, end " << int(end[0]) << " at " << at);
        EXPECT_EQ(LineEnds(text).From(0), at);
        EXPECT_EQ(portable::LineEnd(text, 0), at);
        const std::vector<std::string> lines = SplitLines(text);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], std::string(at, '\x0b'));
        EXPECT_EQ(lines.size(), at + std::string(end).size() < text.size() ? 2u : 1u);
      }
    }
  }
}

// The line ends found one after the other, the marks of each block kept
// for the lines that end in it: texts of lines of every length up to 40
// with every end, cut as a line-by-line reading cuts them.
TEST(SplitLines, AgreesWithReadingCharacterByCharacter) {
  std::mt19937 random(7);
  const char* const ends[] = {"\r", "\n", "\r\n", "\n\r"};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    std::vector<std::string> expected;
    std::string line;
    const size_t pieces = random() % 12;
    for (size_t i = 0; i < pieces; ++i) {
      text += std::string(random() % 41, 'x');
      if (random() % 5 == 0) break;  // a last line without an end
      text += ends[random() % 4];
    }
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\r' && text[i] != '\n') {
        line += text[i];
        continue;
      }
      expected.push_back(line);
      line.clear();
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    if (!line.empty()) expected.push_back(line);
    ASSERT_EQ(SplitLines(text), expected) << testing::PrintToString(text);
  }
}

TEST(Replace, WorksLeftToRightAndOptionallyWithoutCase) {
  EXPECT_EQ(RemoveAll("a::b:", ":"), "ab");
  EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(ReplaceAllNoCase("%appdata%\\x\\%AppData%", "%APPDATA%", "C:"), "C:\\x\\C:");
  EXPECT_EQ(TrimBlanks("  a b  "), "a b");
  EXPECT_EQ(TrimBlanks("\ta\t"), "\ta\t");
  EXPECT_EQ(ToUpper("licsrv1\xe9"), "LICSRV1\xe9");
}

// Text is searched for markup sixteen and eight characters at a time, the
// last sixteen overlapping the block before: a markup character in any
// position of a block, or in the bytes after the last whole block, is
// escaped all the same, also when a second one ends the text, and bytes
// near it (such as 0x80 or one off a markup code) are not.
TEST(HtmlEscape, FindsMarkupAtEveryPositionOfAWord) {
  for (size_t size = 0; size <= 40; ++size) {
    for (size_t at = 0; at < size; ++at) {
      for (char markup : {'"', '&', '<', '>', '\x80', '%', '=', '?', '\0', '!'}) {
        std::string text(size, 'a');
        text[at] = markup;
        if (markup == '!') text.back() = '>';
        std::string expected;
        for (char c : text) {
          switch (c) {
            case '&': expected += "&amp;"; break;
            case '<': expected += "&lt;"; break;
            case '>': expected += "&gt;"; break;
            case '"': expected += "&quot;"; break;
            default: expected += c;
          }
        }
        SCOPED_TRACE(testing::Message() << size << " bytes, " << int(markup) << " at " << at);
        EXPECT_EQ(HtmlEscape(text), expected);
        EXPECT_EQ(HasMarkup(text), expected != text);
        EXPECT_EQ(portable::HasMarkup(text), expected != text);
        std::string written(text.size() * kMostEscapedBytesPerChar, '\0');
        written.resize(static_cast<size_t>(WriteEscaped(text, &written[0]) - written.data()));
        EXPECT_EQ(written, expected);
      }
    }
  }
}

TEST(HtmlEscape, MakesMarkupCharactersInert) {
  EXPECT_EQ(HtmlEscape("<script>\"a\" & b</script>"),
            "&lt;script&gt;&quot;a&quot; &amp; b&lt;/script&gt;");
  EXPECT_EQ(HtmlEscape("plain \x99"), "plain \x99");
}

TEST(AppendEscaped, AppendsTheEscapedTextAfterWhatIsThere) {
  std::string out = "<td>";
  AppendEscaped(out, "a&b");
  AppendEscaped(out, "");
  AppendEscaped(out, "\"x\"<>");
  AppendEscaped(out, "&&");
  EXPECT_EQ(out, "<td>a&amp;b&quot;x&quot;&lt;&gt;&amp;&amp;");
}

}  // namespace
}  // namespace quorin

namespace quorin {
namespace {

// Every byte of a text counts, whatever its length and position: a byte
// the hash skipped would put texts that differ there in one bucket.
TEST(TextHash, EveryByteOfEveryLengthCounts) {
  const TextHash hash;
  for (size_t size = 1; size <= 40; ++size) {
    const std::string text(size, 'a');
    for (size_t at = 0; at < size; ++at) {
      std::string changed = text;
      changed[at] = 'b';
      EXPECT_NE(hash(changed), hash(text)) << size << " bytes, changed at " << at;
    }
  }
  EXPECT_NE(hash(""), hash(std::string(1, '\0')));
}

// The keys the tables hold, such as every start of a year ("12/31 23:59"),
// hash apart.
TEST(TextHash, StartsOfAYearAllHashApart) {
  const TextHash hash;
  std::unordered_set<size_t> seen;
  size_t keys = 0;
  for (int month = 1; month <= 12; ++month) {
    for (int day = 1; day <= 31; ++day) {
      for (int minute = 0; minute < 24 * 60; ++minute) {
        const std::string key = std::to_string(month) + "/" + std::to_string(day) + " " +
                                std::to_string(minute / 60) + ":" +
                                (minute % 60 < 10 ? "0" : "") + std::to_string(minute % 60);
        seen.insert(hash(key));
        ++keys;
      }
    }
  }
  EXPECT_EQ(seen.size(), keys);
}

// A table takes a key's slot from the low bits of its hash: keys that
// differ only in their last characters, as names and starts do, must
// spread over the slots as random ones would (about 79% of n keys on
// distinct slots among 2n), not crowd into a few.
TEST(TextHash, KeysThatDifferAtTheirEndSpreadOverTheLowBits) {
  const TextHash hash;
  const auto numbered = [](const std::string& before, int count) {
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) keys.push_back(before + std::to_string(i));
    return keys;
  };
  std::vector<std::string> starts;
  for (int day = 1; day <= 30; ++day) {
    for (int minute = 0; minute < 24 * 60; minute += 7) {
      starts.push_back("12/" + std::to_string(day) + " " + std::to_string(minute / 60) + ":" +
                       std::to_string(10 + minute % 50));
    }
  }
  for (const std::vector<std::string>& keys :
       {numbered("user", 20000), numbered("PC-", 20000), numbered("Product ", 3000), starts}) {
    SCOPED_TRACE(keys.front());
    size_t slots = 1;
    while (slots < 2 * keys.size()) slots *= 2;
    std::unordered_set<size_t> used;
    for (const std::string& key : keys) used.insert(hash(key) & (slots - 1));
    EXPECT_GT(used.size(), keys.size() * 7 / 10);
  }
}

}  // namespace
}  // namespace quorin
