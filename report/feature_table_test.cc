#include "report/feature_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "report/text_store.h"
#include "text/text.h"

namespace quorin {
namespace {

struct Entry {
  std::string code;
  std::string description;
};

// The "code;description" lines of the embedded table, heading and
// separators left out.
std::vector<Entry> EmbeddedEntries() {
  std::vector<Entry> entries;
  std::vector<std::string> lines = SplitLines(EmbeddedFeatureTableText());
  for (size_t i = 1; i < lines.size(); ++i) {
    size_t semicolon = lines[i].find(';');
    std::string code = lines[i].substr(0, semicolon);
    if (code.find_first_not_of('-') == std::string::npos) continue;
    entries.push_back({code, lines[i].substr(semicolon + 1)});
  }
  return entries;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(EmbeddedFeatureTable, StartsWithTheHeadingAndTheCloudWorxLine) {
  const std::string_view text = EmbeddedFeatureTableText();
  EXPECT_EQ(text.substr(0, 52), "Feature;Description\r\nCW_ACAD;CloudWorx for AutoCAD\r\n");
}

TEST(EmbeddedFeatureTable, EveryLineEndsInCrLf) {
  const std::string_view text = EmbeddedFeatureTableText();
  ASSERT_GT(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "lone CR at byte " << i;
    } else if (text[i] == '\n') {
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "lone LF at byte " << i;
    }
  }
}

TEST(EmbeddedFeatureTable, IsWindows1252WithTheTradeMarkSign) {
  const std::string_view text = EmbeddedFeatureTableText();
  // Bytes that Windows-1252 leaves undefined, and no UTF-8 left over.
  for (char unused : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'}) {
    EXPECT_EQ(text.find(unused), std::string_view::npos);
  }
  EXPECT_EQ(text.find("\xE2\x84\xA2"), std::string_view::npos);
  EXPECT_NE(text.find("Topobase\x99 Client 2010"), std::string_view::npos);
  EXPECT_EQ(text.find('\0'), std::string_view::npos);
}

TEST(EmbeddedFeatureTable, EveryLineIsAnEntryOrASeparator) {
  std::vector<std::string> lines = SplitLines(EmbeddedFeatureTableText());
  int empty_separators = 0;
  int dash_rows = 0;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    ASSERT_NE(line.find(';'), std::string::npos);
    if (line == ";") ++empty_separators;
    if (line.size() > 1 && line.find_first_not_of('-') == line.size() - 1 && line.back() == ';') {
      ++dash_rows;
    }
    EXPECT_EQ(line, TrimBlanks(line));
  }
  EXPECT_GE(empty_separators, 1);
  EXPECT_EQ(dash_rows, 1);
}

TEST(EmbeddedFeatureTable, PackagesEndInPackage) {
  int packages = 0;
  for (const Entry& e : EmbeddedEntries()) {
    if (!EndsWith(e.code, "_F")) continue;
    ++packages;
    EXPECT_TRUE(EndsWith(e.description, "Package")) << e.code << ";" << e.description;
  }
  EXPECT_GE(packages, 45);
}

TEST(EmbeddedFeatureTable, HasOneDescriptionPerCode) {
  std::set<std::string> codes;
  for (const Entry& e : EmbeddedEntries()) {
    EXPECT_TRUE(codes.insert(e.code).second) << "twice: " << e.code;
    EXPECT_FALSE(e.description.empty()) << e.code;
  }
  EXPECT_EQ(FeatureTable(EmbeddedFeatureTableText()).size(), codes.size());
}

TEST(EmbeddedFeatureTable, DescribesTheCodesOfRealReports) {
  const FeatureTable table(EmbeddedFeatureTableText());
  struct Case {
    const char* code;
    const char* description;
  };
  const Case cases[] = {
      {"CW_ACAD", "CloudWorx for AutoCAD"},
      {"87224ACD_2020_0F", "AutoCAD 2020"},
      {"87084ACD_2019_0F", "AutoCAD 2019"},
      {"86830ACD_2018_0F", "AutoCAD 2018"},
      {"86604ACD_2017_0F", "AutoCAD 2017"},
      {"87089AMECH_PP_2019_0F", "AutoCAD Mechanical 2019"},
      {"87252IDSP_2020_0F", "Autodesk Infrastructure Design Suite Premium 2020"},
      {"86815AECCOL_T_F", "AEC Collection Package"},
      {"85788BDSADV_F", "Autodesk Building Design Suite Ultimate Package"},
      {"64300ACD_F", "AutoCAD Package"},
      {"85816MFAA_2012_0F", "Autodesk Moldflow Adviser Advanced 2012"},
      {"42600ACD_2004_0F", "AutoCAD 2004"},
      {"72800TOPOBSCLNT_2010_0F", "Autodesk Topobase\x99 Client 2010"},
      {"86532IMRH_2016_0F", "Autodesk InfraWorks bundle \x96 Roads & Highways 2016"},
      {"ACAD", "Feature: ACAD"},
      {"", "Feature: "},
      {"Feature", "Feature: Feature"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(table.Describe(c.code), c.description);
  }
}

TEST(FeatureTable, IndexesEntriesButNotHeadingOrSeparators) {
  const FeatureTable table(
      "Feature;Description\n"
      "A1;First\n"
      ";\n"
      "----------;\n"
      "no semicolon here\n"
      "A2;Second; with a semicolon\n"
      "A1;Duplicate\n"
      "-x;Dash code\n");
  EXPECT_EQ(table.size(), 3u);
  EXPECT_EQ(table.Describe("A1"), "First");
  EXPECT_EQ(table.Describe("A2"), "Second; with a semicolon");
  EXPECT_EQ(table.Describe("-x"), "Dash code");
  EXPECT_EQ(table.Describe("Feature"), "Feature: Feature");
  EXPECT_EQ(table.Describe(""), "Feature: ");
  EXPECT_EQ(table.Describe("----------"), "Feature: ----------");
  EXPECT_EQ(table.Describe("no semicolon here"), "Feature: no semicolon here");
  EXPECT_EQ(table.Describe("a1"), "Feature: a1");
}

TEST(FeatureTable, AnEmptyTableDescribesEveryCodeAsAFeature) {
  const FeatureTable table;
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.Describe("87224ACD_2020_0F"), "Feature: 87224ACD_2020_0F");
  EXPECT_EQ(FeatureTable("").Describe("X"), "Feature: X");
}

// DescriptionOf gives the text that Describe gives, and whether a page must
// escape any of it: decided once per entry, and from the code for a code
// the table lacks.
TEST(FeatureTable, DescriptionOfTellsWhetherTheTextHoldsMarkup) {
  const FeatureTable table(
      "Feature;Description\n"
      "A1;Plain\n"
      "R&D;Research & Development\n"
      "Q;\"Quoted\"\n"
      "L;<b>bold</b>\n");
  struct Case {
    const char* code;
    const char* text;
    bool plain;
  };
  const Case kCases[] = {
      {"A1", "Plain", true},
      {"R&D", "Research & Development", false},
      {"Q", "\"Quoted\"", false},
      {"L", "<b>bold</b>", false},
      {"XYZ", "Feature: XYZ", true},
      {"X>Y", "Feature: X>Y", false},
      {"", "Feature: ", true},
  };
  TextStore store;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    const FeatureDescription description = table.DescriptionOf(c.code, store);
    EXPECT_EQ(description.text, c.text);
    EXPECT_EQ(description.plain, c.plain);
  }
}

TEST(EmbeddedFeatureTable, DescriptionOfAgreesWithDescribe) {
  const FeatureTable table(EmbeddedFeatureTableText());
  TextStore store;
  int with_markup = 0;
  for (const Entry& e : EmbeddedEntries()) {
    SCOPED_TRACE(e.code);
    const FeatureDescription description = table.DescriptionOf(e.code, store);
    EXPECT_EQ(description.text, table.Describe(e.code));
    EXPECT_EQ(description.plain, !HasMarkup(description.text));
    with_markup += !description.plain;
  }
  EXPECT_GT(with_markup, 0);
}

// Thousands of codes of every length from one byte to forty, many sharing
// their first and last eight bytes, each found under its own code only; the
// lines end in a lone CR, which ends a line as CR LF does.
TEST(FeatureTable, FindsEachOfManyCodesAndNoOther) {
  std::vector<std::string> codes;
  for (int i = 0; i < 3000; ++i) {
    const std::string number = std::to_string(i);
    const size_t length = 1 + static_cast<size_t>(i) % 40;
    std::string code = std::string(length, 'A') + number + "_2020_0F";
    if (i % 3 == 0) code = number.substr(0, std::min(length, number.size()));
    if (i % 3 == 1) code = "87224" + std::string(length, '_') + number;
    codes.push_back(code);
  }
  std::string text = "Feature;Description\r";
  std::set<std::string> listed;
  for (const std::string& code : codes) {
    if (listed.insert(code).second) text += code + ";About " + code + "\r";
  }
  const FeatureTable table(text);
  EXPECT_EQ(table.size(), listed.size());
  for (const std::string& code : listed) {
    SCOPED_TRACE(code);
    EXPECT_EQ(table.Describe(code), "About " + code);
    for (const std::string& other : {code + "x", code.substr(1), "a" + code.substr(1)}) {
      if (listed.count(other) == 0) {
        EXPECT_EQ(table.Describe(other), "Feature: " + other);
      }
    }
  }
}

// The memo gives what the table gives, whatever moved between two reports:
// a feature at another place, a code the table lacks, a code too long to
// remember, another table made where the first one was.
TEST(DescriptionMemo, GivesWhatTheTableGivesWhateverChanged) {
  const std::string long_code(40, 'L');
  const std::string table_text =
      "Feature;Description\n" "A;Alpha\n" "B;<b>Beta</b>\n" + long_code + ";Long\n";
  // Made in room of its own, so that the second table can be made where
  // the first one was.
  alignas(FeatureTable) unsigned char room[sizeof(FeatureTable)];
  FeatureTable* table = new (room) FeatureTable(table_text);
  const std::vector<std::vector<std::string>> reports = {
      {"A", "B", "X", long_code},
      {"A", "B", "X", long_code},  // the same features again
      {"B", "A", "A", "X"},        // moved, repeated, a missing code at a listed place
      {"Y", "B"},                  // fewer features
      {"A", "B", "X", long_code, "A"},
  };
  DescriptionMemo memo;
  TextStore memo_store, table_store;
  const auto check = [&](const std::vector<std::string>& codes) {
    for (size_t place = 1; place <= codes.size(); ++place) {
      const std::string& code = codes[place - 1];
      SCOPED_TRACE(code);
      const FeatureDescription want = table->DescriptionOf(code, table_store);
      const FeatureDescription got = memo.DescriptionOf(*table, place, code, memo_store);
      EXPECT_EQ(got.text, want.text);
      EXPECT_EQ(got.plain, want.plain);
      EXPECT_EQ(got.listed, want.listed);
    }
  };
  for (size_t report = 0; report < reports.size(); ++report) {
    // A report's own texts go with it: the next one's lie elsewhere.
    memo_store.Clear();
    memo_store.Keep(std::string(7 * report + 1, '#'));
    check(reports[report]);
  }
  // Another table where the first one was: its own descriptions count.
  table->~FeatureTable();
  table = new (room) FeatureTable("Feature;Description\nA;Other alpha\nB;Other beta\n");
  memo_store.Clear();
  check(reports.front());
  EXPECT_EQ(memo.DescriptionOf(*table, 1, "A", memo_store).text, "Other alpha");
  table->~FeatureTable();
}

}  // namespace
}  // namespace quorin
