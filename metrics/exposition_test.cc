/*
 * Tests the exposition pieces. Label values are checked for escaping and for conversion under the
 * POSIX rule and under a code-page function passed in. Whole and fractional sample values are
 * checked. Gauge families are checked for merging repeated label sets in first-arrival order, by
 * adding or by keeping the highest.
 */
#include "metrics/exposition.h"

#include "gtest/gtest.h"
#include "text/utf8.h"

namespace quorin {
namespace {

// The POSIX reading of a report's names.
const ToUtf8 kLinuxRule = Utf8OrWindows1252;

// Returns the quoted text AppendLabelValue writes for one value, under the POSIX rule unless
// another is given.
std::string LabelValue(std::string_view value, const ToUtf8& to_utf8 = kLinuxRule) {
  std::string out;
  AppendLabelValue(value, to_utf8, out);
  return out;
}

TEST(Exposition, LabelValuesAreEscapedAndUtf8) {
  struct Case {
    const char* what;
    std::string value;
    std::string written;
  };
  // The last cases show that bytes which do not form valid UTF-8 are converted one by one as
  // Windows-1252. That holds even for bytes that start a valid-looking sequence, and 0x81, which
  // Windows-1252 leaves undefined, still gets a two-byte form.
  const Case kCases[] = {
      {"plain", "anna", "\"anna\""},
      {"empty", "", "\"\""},
      {"backslash, double quote and line feed escaped", "C:\\a \"b\"\nc",
       "\"C:\\\\a \\\"b\\\"\\nc\""},
      {"other punctuation as it is", "w%.=H@QVO!;~_8'`{}", "\"w%.=H@QVO!;~_8'`{}\""},
      {"UTF-8 kept", "J\xC3\xBCrgen \xE2\x82\xAC", "\"J\xC3\xBCrgen \xE2\x82\xAC\""},
      {"Windows-1252 converted", "J\xFCrgen \x80 \x93x\x94", "\"J\xC3\xBCrgen \xE2\x82\xAC "
                                                              "\xE2\x80\x9Cx\xE2\x80\x9D\""},
      {"a byte Windows-1252 leaves undefined", "a\x81", "\"a\xC2\x81\""},
      {"an overlong form is no UTF-8", "\xC0\xAF", "\"\xC3\x80\xC2\xAF\""},
      {"a surrogate is no UTF-8", "\xED\xA0\x80", "\"\xC3\xAD\xC2\xA0\xE2\x82\xAC\""},
      {"a sequence cut short is no UTF-8", "ab\xE2\x82", "\"ab\xC3\xA2\xE2\x80\x9A\""},
      {"escaping goes on after a conversion", "\xE9\"\\", "\"\xC3\xA9\\\"\\\\\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // SCOPED_TRACE adds the case's description to any failure, since the loop alone would not say
    // which case failed.
    EXPECT_EQ(LabelValue(c.value), c.written);
  }
}

// A name beyond ASCII is converted by the code page's rule it is given
// (on Windows the system's ANSI code page), then escaped; a plain name never
// reaches the rule.
TEST(Exposition, LabelValuesBeyondAsciiGoThroughTheCodePage) {
  int calls = 0;
  // A scrap of Windows-1250 (Central European) and of a double-byte code
  // page whose second byte may be a backslash.
  const ToUtf8 code_page = [&calls](std::string_view text) {
    ++calls;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\xC8') {
        out += "\xC4\x8C";  // Č
      } else if (text[i] == '\x81' && i + 1 < text.size()) {
        out += "\xE3\x82\xBD\\";  // the character of 0x81 0x5C, then a backslash
        ++i;
      } else {
        out += text[i];
      }
    }
    return out;
  };
  EXPECT_EQ(LabelValue("\xC8" "eh", code_page), "\"\xC4\x8C" "eh\"");
  // The input's trailing backslash is consumed as the second byte of the double-byte character
  // rather than escaped on its own. The backslash the conversion emits is then escaped into two.
  EXPECT_EQ(LabelValue("a\x81\\", code_page), "\"a\xE3\x82\xBD\\\\\"");
  EXPECT_EQ(calls, 2);
  // Only quotes need escaping and no byte is at 0x80 or above, so the conversion is not called and
  // the count stays at 2.
  EXPECT_EQ(LabelValue("plain \"x\"", code_page), "\"plain \\\"x\\\"\"");
  EXPECT_EQ(calls, 2);
  // The same byte under the POSIX rule is Windows-1252's.
  EXPECT_EQ(LabelValue("\xC8" "eh"), "\"\xC3\x88" "eh\"");
}

TEST(Exposition, WholeNumbersInPlainDigits) {
  struct Case {
    double value;
    const char* written;
  };
  // 1778581800 is whole and below 1e15, so it prints as digits; -3 goes the same way. 0.5 and 2.5
  // are not whole, and 1e20 is past the bound.
  const Case kCases[] = {{0, "0"},           {1, "1"},         {16, "16"},
                         {1000000, "1000000"}, {2147483646, "2147483646"},
                         {1778581800, "1778581800"},            {-3, "-3"},
                         {0.5, "0.5"},       {2.5, "2.5"},     {1e20, "1e+20"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.written);
    std::string out;
    AppendSampleValue(c.value, out);
    EXPECT_EQ(out, c.written);
  }
}

TEST(Exposition, AFamilyHasOneSamplePerLabelSetInFirstOrder) {
  GaugeFamily added(GaugeFamily::Repeats::kAdd, kLinuxRule);
  // This repeat of user b adds to the first sample, which keeps its place: b shows 2, ahead of a
  // with 1.
  added.Add({{"user", "b"}, {"host", "h"}}, 1);
  added.Add({{"user", "a"}, {"host", "h"}}, 1);
  added.Add({{"user", "b"}, {"host", "h"}}, 1);
  std::string out;
  added.AppendTo("quorin_checkouts", "Checkouts.", out);
  EXPECT_EQ(out,
            "# HELP quorin_checkouts Checkouts.\n"
            "# TYPE quorin_checkouts gauge\n"
            "quorin_checkouts{user=\"b\",host=\"h\"} 2\n"
            "quorin_checkouts{user=\"a\",host=\"h\"} 1\n");

  GaugeFamily highest(GaugeFamily::Repeats::kHighest, kLinuxRule);
  // Under kHighest the value 1 stays, though 0 comes last.
  highest.Add({{"server", "S"}}, 0);
  highest.Add({{"server", "S"}}, 1);
  highest.Add({{"server", "S"}}, 0);
  out.clear();
  highest.AppendTo("quorin_server_up", "Up.", out);
  EXPECT_EQ(out, "# HELP quorin_server_up Up.\n# TYPE quorin_server_up gauge\n"
                 "quorin_server_up{server=\"S\"} 1\n");
}

TEST(Exposition, AFamilyWithoutSamplesIsItsHeadAlone) {
  GaugeFamily none(GaugeFamily::Repeats::kAdd, kLinuxRule);
  std::string out;
  none.AppendTo("quorin_feature_issued", "Issued.", out);
  EXPECT_EQ(out, "# HELP quorin_feature_issued Issued.\n# TYPE quorin_feature_issued gauge\n");
}

}  // namespace
}  // namespace quorin
