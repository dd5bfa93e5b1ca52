/*
 * Tests the three line parsers against UsageTables built the way a report is read: a server status
 * line first, then "Users of" lines that each append a record numbered from 1, and reservation
 * lines that add to the current record. Beyond single fields, it checks that descriptions match
 * codes exactly, that a cut-short line keeps what it read, and how Reserved and Plain are formed.
 * It also checks that the direct reading of the usual shape and the token reading make identical
 * records, on every one-byte change of three usual lines, on lines of other shapes and on sample
 * reports.
 */
#include "report/feature_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "report/server_lines.h"
#include "report/test_fields.h"
#include "tests/source_tree.h"
#include "text/text.h"

namespace quorin {
namespace {

// A table small enough to read, with the traps of the old substring search:
// ACAD inside CW_ACAD, a code inside a description, separator lines.
constexpr char kSmallTable[] =
    "Feature;Description\r\n"
    "CW_ACAD;CloudWorx for AutoCAD\r\n"
    ";\r\n"
    "64300ACD_F;AutoCAD Package\r\n"
    "-----;\r\n"
    "87224ACD_2020_0F;AutoCAD 2020 (see also MAP)\r\n"
    "87230MAP_2020_0F;AutoCAD Map 3D 2020\r\n";

// Builds the usual shape that ReadUsualShape reads directly: two blanks before "(Total" and before
// the second "Total", always the plural "licenses".
std::string UsersOf(const std::string& code, const std::string& issued, const std::string& in_use) {
  return "Users of " + code + ":  (Total of " + issued + " licenses issued;  Total of " + in_use +
         " licenses in use)";
}

// Tables whose current server is LICSRV1.
UsageTables WithServer() {
  UsageTables tables;
  // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function that gives
  // back a value; the host name is expected upper-cased, as LICSRV1 in the tests below.
  EXPECT_TRUE(ParseServerStatusLine("License server status: 27000@licsrv1", tables).ok());
  return tables;
}

TEST(FeatureUsageLine, ReadsCodeCountsAndServer) {
  const FeatureTable features(EmbeddedFeatureTableText());
  UsageTables tables = WithServer();
  ASSERT_TRUE(
      ParseFeatureUsageLine(UsersOf("85816MFAA_2012_0F", "16", "1"), features, tables).ok());
  ASSERT_EQ(tables.FeatureCount, 1);
  // Features[0] is the placeholder used before any feature line, so the first record read is
  // Features[1].
  const FeatureRecord& f = tables.Features[1];
  EXPECT_EQ(f.FeatureName, "85816MFAA_2012_0F");
  // The product number is the first five characters of the code token.
  EXPECT_EQ(f.ProductNumber, "85816");
  EXPECT_EQ(f.Description, "Autodesk Moldflow Adviser Advanced 2012");
  EXPECT_EQ(f.ServerName, "LICSRV1");
  EXPECT_EQ(f.Issued, "16");
  EXPECT_EQ(f.InUse, "1");
  EXPECT_EQ(f.Reservations, "");
}

TEST(FeatureUsageLine, DescribesByExactCode) {
  const FeatureTable features(kSmallTable);
  struct Case {
    const char* code;
    const char* description;
  };
  // Matching is on the whole code and case-sensitive; an unknown code, the heading word "Feature"
  // and the separator "-----" are all described as "Feature: " followed by the code.
  const Case cases[] = {
      {"CW_ACAD", "CloudWorx for AutoCAD"},
      {"64300ACD_F", "AutoCAD Package"},
      {"87230MAP_2020_0F", "AutoCAD Map 3D 2020"},
      // Not "CloudWorx for AutoCAD", found inside CW_ACAD.
      {"ACAD", "Feature: ACAD"},
      // Not the next entry's description, found inside a description.
      {"MAP", "Feature: MAP"},
      {"XYZ", "Feature: XYZ"},
      {"Feature", "Feature: Feature"},
      {"-----", "Feature: -----"},
      {"cw_acad", "Feature: cw_acad"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Fresh tables for each case keep every record at index 1 with LICSRV1 as its server.
    UsageTables tables = WithServer();
    ASSERT_TRUE(ParseFeatureUsageLine(UsersOf(c.code, "5", "0"), features, tables).ok());
    EXPECT_EQ(tables.CurrentFeature().FeatureName, c.code);
    EXPECT_EQ(tables.CurrentFeature().Description, c.description);
  }
}

TEST(FeatureUsageLine, AnEmptyCodeIsDescribedAsAFeatureNotAsTheHeading) {
  const FeatureTable features(kSmallTable);
  // Both codes leave an empty name once the colon is removed, so the description is "Feature: "
  // and not the heading row's text.
  for (const char* code : {"", ":"}) {
    SCOPED_TRACE(code);
    UsageTables tables = WithServer();
    ASSERT_TRUE(ParseFeatureUsageLine(UsersOf(code, "5", "0"), features, tables).ok());
    EXPECT_EQ(tables.CurrentFeature().FeatureName, "");
    EXPECT_EQ(tables.CurrentFeature().Description, "Feature: ");
    EXPECT_EQ(tables.CurrentFeature().ServerName, "LICSRV1");
  }
}

TEST(FeatureUsageLine, ProductNumberIsTheFirstFiveCharactersUnchanged) {
  const FeatureTable features(kSmallTable);
  struct Case {
    const char* token;
    const char* name;
    const char* number;
  };
  // The number is cut from the token before colons are removed: "AB:CD:" names ABCD with number
  // "AB:CD", and "AB:", shorter than five, is kept whole.
  const Case cases[] = {
      {"87224ACD_2020_0F:", "87224ACD_2020_0F", "87224"},
      {"AB:CD:", "ABCD", "AB:CD"},
      {"AB:", "AB", "AB:"},
      {"PLIST", "PLIST", "PLIST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    UsageTables tables = WithServer();
    const std::string line = std::string("Users of ") + c.token +
                             "  (Total of 1 license issued;  Total of 0 licenses in use)";
    ASSERT_TRUE(ParseFeatureUsageLine(line, features, tables).ok());
    EXPECT_EQ(tables.CurrentFeature().FeatureName, c.name);
    EXPECT_EQ(tables.CurrentFeature().ProductNumber, c.number);
  }
}

TEST(FeatureUsageLine, ALineCutShortIsABadFeatureWithTheFieldsReadSoFar) {
  const FeatureTable features(kSmallTable);
  struct Case {
    const char* line;
    const char* number;
    const char* issued;
  };
  // Each line stops before a further token: "Users of" has no token 2 (the code), the next has no
  // token 6, and the last two have no token 12, so each keeps only the fields read before its cut.
  const Case cases[] = {
      {"Users of", "", ""},
      {"Users of 87224ACD_2020_0F:  (Total of", "87224", ""},
      {"Users of 87224ACD_2020_0F:  (Total of 16", "87224", "16"},
      {"Users of 87224ACD_2020_0F:  (Total of 16 licenses issued;  Total of", "87224", "16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    UsageTables tables = WithServer();
    ASSERT_TRUE(ParseFeatureUsageLine(c.line, features, tables).ok());
    ASSERT_EQ(tables.FeatureCount, 1);
    const FeatureRecord& f = tables.CurrentFeature();
    // The name is overwritten after the partial read, and description and server stay empty
    // because ReadFeatureUsage returns before setting them.
    EXPECT_EQ(f.FeatureName, "Bad Feature");
    EXPECT_EQ(f.ProductNumber, c.number);
    EXPECT_EQ(f.Issued, c.issued);
    EXPECT_EQ(f.InUse, "");
    EXPECT_EQ(f.Description, "");
    EXPECT_EQ(f.ServerName, "");
  }
}

TEST(FeatureUsageLine, SingleBlanksShiftTheTokenPositions) {
  const FeatureTable features(kSmallTable);
  UsageTables tables = WithServer();
  // With single blanks the empty tokens 3 and 9 vanish, so token 6 is "licenses" and token 12 is
  // "in"; the usual shape is refused because it needs "  (Total of ".
  ASSERT_TRUE(ParseFeatureUsageLine(
                  "Users of CW_ACAD: (Total of 16 licenses issued; Total of 1 license in use)",
                  features, tables)
                  .ok());
  EXPECT_EQ(tables.CurrentFeature().FeatureName, "CW_ACAD");
  EXPECT_EQ(tables.CurrentFeature().Issued, "licenses");
  EXPECT_EQ(tables.CurrentFeature().InUse, "in");
}

TEST(FeatureUsageLine, TabsAtTheEndsAreTrimmed) {
  const FeatureTable features(kSmallTable);
  UsageTables tables = WithServer();
  ASSERT_TRUE(
      ParseFeatureUsageLine("\t" + UsersOf("CW_ACAD", "2", "1") + "\t", features, tables).ok());
  EXPECT_EQ(tables.CurrentFeature().FeatureName, "CW_ACAD");
  EXPECT_EQ(tables.CurrentFeature().InUse, "1");
}

TEST(FeatureUsageLine, BeforeAnyServerHasNoServerName) {
  const FeatureTable features(kSmallTable);
  UsageTables tables;
  // With no server line the name is empty, yet the description is still found.
  ASSERT_TRUE(ParseFeatureUsageLine(UsersOf("CW_ACAD", "2", "1"), features, tables).ok());
  EXPECT_EQ(tables.CurrentFeature().ServerName, "");
  EXPECT_EQ(tables.CurrentFeature().Description, "CloudWorx for AutoCAD");
}

TEST(FeatureUsageLine, BelongsToTheServerReadLast) {
  const FeatureTable features(kSmallTable);
  UsageTables tables = WithServer();
  // Each record takes the server current when its line is read; a later server line leaves earlier
  // records as they were.
  ASSERT_TRUE(ParseFeatureUsageLine(UsersOf("CW_ACAD", "2", "1"), features, tables).ok());
  ASSERT_TRUE(ParseServerStatusLine("License server status: 27000@licsrv2", tables).ok());
  ASSERT_TRUE(ParseFeatureUsageLine(UsersOf("64300ACD_F", "2", "1"), features, tables).ok());
  EXPECT_EQ(tables.Features[1].ServerName, "LICSRV1");
  EXPECT_EQ(tables.Features[2].ServerName, "LICSRV2");
}

TEST(FeatureUsageLine, AFullTableFailsAndAddsNothing) {
  const FeatureTable features(kSmallTable);
  UsageTables tables;
  // Three records plus the placeholder fill the table, so the next append fails.
  tables.MaxRecords = 3;
  tables.Features.resize(4);
  tables.FeatureCount = 3;
  EXPECT_FALSE(ParseFeatureUsageLine(UsersOf("CW_ACAD", "2", "1"), features, tables).ok());
  EXPECT_TRUE(tables.Full);
  EXPECT_EQ(tables.FeatureCount, 3);
  EXPECT_EQ(tables.Features.size(), 4u);
  // The current feature is still the third record, default-constructed here with an empty name.
  EXPECT_EQ(tables.CurrentFeature().FeatureName, "");
}

// Tables whose current feature is CW_ACAD.
UsageTables WithFeature() {
  const FeatureTable features(kSmallTable);
  UsageTables tables = WithServer();
  EXPECT_TRUE(ParseFeatureUsageLine(UsersOf("CW_ACAD", "2", "1"), features, tables).ok());
  return tables;
}

TEST(ReservationLine, KeepsTheTextBeforeTheBlankBeforeTheBracket) {
  struct Case {
    const char* line;
    const char* reservations;
  };
  // The kept text ends two characters before the first "(": the blank before "(abc)" goes, and so
  // does the "k" of "rick(x)"; "x(RESERVATION)" keeps nothing, yet unlike a "(" at the very start
  // it is not "X".
  const Case cases[] = {
      {"    1 RESERVATION xyz (abc)", "    1 RESERVATION xyz"},
      {"\t1 RESERVATION for HOST HOSTPC11 (host3.domain.net/27002)",
       "\t1 RESERVATION for HOST HOSTPC11"},
      {"1 RESERVATION for USER rick (m70-1/27001)", "1 RESERVATION for USER rick"},
      // The character before "(" goes whatever it is.
      {"1 RESERVATION for USER rick(x)", "1 RESERVATION for USER ric"},
      {"x(RESERVATION)", ""},
      // Only the first "(" counts.
      {"  2 RESERVATIONs for GROUP CAD (a) (b)", "  2 RESERVATIONs for GROUP CAD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    UsageTables tables = WithFeature();
    ParseReservationLine(c.line, tables);
    EXPECT_EQ(tables.CurrentFeature().Reservations, c.reservations);
    EXPECT_EQ(tables.FeatureCount, 1);
  }
}

TEST(ReservationLine, PiecesRunTogetherWithoutASeparator) {
  UsageTables tables = WithFeature();
  // Pieces are joined with nothing between them, so the second line's leading blanks are the only
  // gap.
  ParseReservationLine("  1 RESERVATION for USER rick (m70-1/27001)", tables);
  ParseReservationLine("  1 RESERVATION for USER bob (m70-1/27001)", tables);
  EXPECT_EQ(tables.CurrentFeature().Reservations,
            "  1 RESERVATION for USER rick  1 RESERVATION for USER bob");
}

TEST(ReservationLine, ALineWithoutAUsableBracketSetsX) {
  for (const char* line : {"  1 RESERVATION for USER rick", "(1 RESERVATION)"}) {
    SCOPED_TRACE(line);
    UsageTables tables = WithFeature();
    // The "X" replaces the text gathered so far.
    ParseReservationLine("  1 RESERVATION for USER ann (srv/27000)", tables);
    ParseReservationLine(line, tables);
    EXPECT_EQ(tables.CurrentFeature().Reservations, "X");
    // Later pieces follow the "X".
    ParseReservationLine(" 1 RESERVATION for USER bob (srv/27000)", tables);
    EXPECT_EQ(tables.CurrentFeature().Reservations, "X 1 RESERVATION for USER bob");
  }
}

TEST(ReservationLine, BeforeAnyFeatureGoesToThePlaceholder) {
  UsageTables tables;
  // Before any feature the current record is the placeholder Features[0], and the count stays 0.
  ParseReservationLine("  1 RESERVATION for USER rick (m70-1/27001)", tables);
  EXPECT_EQ(tables.FeatureCount, 0);
  EXPECT_EQ(tables.Features[0].Reservations, "  1 RESERVATION for USER rick");
}

}  // namespace
}  // namespace quorin

namespace quorin {
namespace {

// Reserved is the total of every reservation line of the feature: each line
// adds the number its text before the bracket starts with, read as any
// number of the report is; a line without a usable bracket adds nothing
// and keeps what the lines before it added.
TEST(ReservationLine, ReservedIsTheTotalOfTheLines) {
  struct Case {
    const char* name;
    std::vector<const char*> lines;
    double reserved;
    const char* reservations;
  };
  // Traces: 2 + 4 = 6 while the bad middle line adds nothing; "  5" and "  12" are read one at a
  // time, giving 17; 2.5 + &H1F (31) = 33.5.
  const Case kCases[] = {
      {"no line", {}, 0, ""},
      {"one line", {"    3 RESERVATIONs for GROUP DRAFTING (adsk01/27000)"}, 3,
       "    3 RESERVATIONs for GROUP DRAFTING"},
      {"singular and plural",
       {"\t1 RESERVATION for HOST A (srv/27000)", "\t10 RESERVATIONs for HOST B (srv/27000)"}, 11,
       "\t1 RESERVATION for HOST A\t10 RESERVATIONs for HOST B"},
      {"a bad line adds nothing",
       {"  2 RESERVATIONs for GROUP CAD (srv/27000)", "  1 RESERVATION for USER rick",
        "  4 RESERVATIONs for GROUP CAM (srv/27000)"},
       6, "X  4 RESERVATIONs for GROUP CAM"},
      {"a bad first line adds nothing",
       {"  1 RESERVATION for USER <b>boss</b>", "  2 RESERVATIONs for GROUP R&D (srv/27000)"}, 2,
       "X  2 RESERVATIONs for GROUP R&D"},
      // Pieces that are bare numbers: each is its own number, not "512".
      {"bare numbers", {"  5 (a)", "  12 (b)"}, 17, "  5  12"},
      {"no leading number", {"RESERVATION for USER x (srv/27000)"}, 0,
       "RESERVATION for USER x"},
      {"a decimal and a hexadecimal", {" 2.5 RESERVATIONs (a)", " &H1F RESERVATIONs (b)"}, 33.5,
       " 2.5 RESERVATIONs &H1F RESERVATIONs"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    UsageTables tables = WithFeature();
    for (const char* line : c.lines) ParseReservationLine(line, tables);
    // Exact equality on doubles holds because each total here is exactly representable.
    EXPECT_EQ(tables.CurrentFeature().Reserved, c.reserved);
    EXPECT_EQ(tables.CurrentFeature().Reservations, c.reservations);
  }
}

// "(Uncounted, node-locked)" after the code: a feature like any other, with
// nothing to count.
TEST(FeatureUsageLine, AnUncountedFeatureIsAFeature) {
  const FeatureTable features(kSmallTable);
  struct Case {
    const char* line;
    const char* name;
    const char* issued;
  };
  // Only "(Uncounted, node-locked)" exactly, with blanks or tabs around, is uncounted. Anything
  // else goes by token: "(uncounted," gives 6 tokens and no token 6, " x" makes "x" token 6, and
  // the doubled blank shifts "node-locked)" there.
  const Case kCases[] = {
      {"Users of 87230MAP_2020_0F:  (Uncounted, node-locked)", "87230MAP_2020_0F", "uncounted"},
      {"  Users of SERIAL:  (Uncounted, node-locked)\t", "SERIAL", "uncounted"},
      {"Users of SERIAL: (Uncounted, node-locked)", "SERIAL", "uncounted"},
      // Anything else after the code is read by position as before.
      {"Users of SERIAL:  (uncounted, node-locked)", "Bad Feature", ""},
      {"Users of SERIAL:  (Uncounted, node-locked) x", "Bad Feature", "x"},
      {"Users of SERIAL:  (Uncounted,  node-locked)", "Bad Feature", "node-locked)"},
      {"Users of SERIAL:", "Bad Feature", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    UsageTables tables = WithServer();
    ASSERT_TRUE(ParseFeatureUsageLine(c.line, features, tables).ok());
    const FeatureRecord& f = tables.CurrentFeature();
    EXPECT_EQ(f.FeatureName, c.name);
    EXPECT_EQ(f.Issued, c.issued);
    EXPECT_EQ(f.InUse, "");
    // Only a line read completely reaches the server name.
    const bool read = std::string(c.issued) == "uncounted";
    EXPECT_EQ(f.ServerName, read ? "LICSRV1" : "");
  }
  UsageTables tables = WithServer();
  // An uncounted line still gets its product number and description.
  ASSERT_TRUE(ParseFeatureUsageLine("Users of 87230MAP_2020_0F:  (Uncounted, node-locked)",
                                    features, tables)
                  .ok());
  EXPECT_EQ(tables.CurrentFeature().ProductNumber, "87230");
  EXPECT_EQ(tables.CurrentFeature().Description, "AutoCAD Map 3D 2020");
}

}  // namespace
}  // namespace quorin

// ParseFeatureUsageLine reads the usual shape of a line directly and leaves
// any other to the tokens; ParseFeatureUsageLineByTokens reads every line by
// its tokens. The two must make the same records of any line.
namespace quorin {
namespace {

// Every field of a feature record as one text, so that records compare
// field for field and a difference reads plainly.
std::string Fields(const FeatureRecord& f) {
  // Separators between fields keep a difference in one field from reading as a difference in its
  // neighbour.
  std::ostringstream out;
  out << "name=" << f.FeatureName << " | number=" << f.ProductNumber
      << " | description=" << f.Description << " | server=" << f.ServerName
      << " | issued=" << f.Issued << " | in use=" << f.InUse << " | reservations=" << f.Reservations
      << " | reserved=" << f.Reserved << " | plain=" << f.Plain;
  return out.str();
}

using FeatureParser = Status (*)(std::string_view, const FeatureTable&, UsageTables&);

// The records `parse` makes of `lines`: a server status line starts a
// server, a reservation line goes to its parser, and every other line is
// handed to `parse`, whatever it holds.
std::vector<std::string> FeatureRecords(const std::vector<std::string>& lines,
                                        const FeatureTable& features, FeatureParser parse) {
  // Each run has its own tables, so the two readings share no state.
  UsageTables tables;
  for (const std::string& line : lines) {
    if (Contains(line, "License server status:")) {
      EXPECT_TRUE(ParseServerStatusLine(line, tables).ok());
    } else if (Contains(line, "RESERVATION")) {
      ParseReservationLine(line, tables);
    } else {
      // Empty or unrelated lines are still handed to the parser, and each one appends a record.
      EXPECT_TRUE(parse(line, features, tables).ok());
    }
  }
  std::vector<std::string> records;
  // Records run from 1 to FeatureCount, skipping the placeholder.
  for (int i = 1; i <= tables.FeatureCount; ++i) records.push_back(Fields(tables.Features[i]));
  return records;
}

// Expects both readings to make the same records of `lines`, naming the
// first few lines read otherwise.
void ExpectBothReadingsAgree(const std::vector<std::string>& lines, const FeatureTable& features) {
  const std::vector<std::string> usual = FeatureRecords(lines, features, ParseFeatureUsageLine);
  const std::vector<std::string> tokens =
      FeatureRecords(lines, features, ParseFeatureUsageLineByTokens);
  // ASSERT, since the loop below indexes both lists by the same feature number.
  ASSERT_EQ(usual.size(), tokens.size());
  int shown = 0;
  // The feature index moves only on lines that went to the parser, so it follows record order; at
  // most five differing lines are reported.
  for (size_t i = 0, feature = 0; i < lines.size() && shown < 5; ++i) {
    if (Contains(lines[i], "License server status:") || Contains(lines[i], "RESERVATION")) continue;
    if (usual[feature] != tokens[feature]) {
      ++shown;
      ADD_FAILURE() << "line \"" << lines[i] << "\"\n usual:  " << usual[feature]
                    << "\n tokens: " << tokens[feature];
    }
    ++feature;
  }
}

// A table whose descriptions hold markup and whose codes hold colons.
constexpr char kMarkupTable[] =
    "Feature;Description\r\n"
    "87224ACD_2020_0F;AutoCAD 2020\r\n"
    "CW_ACAD;CloudWorx for AutoCAD\r\n"
    "R&D;Research & Development\r\n"
    "SERIAL;Serial <node-locked>\r\n"
    "A:B;A code with a colon\r\n";

// Two counted lines, in the singular and plural forms, and one uncounted.
const char* const kUsualLines[] = {
    "Users of 87224ACD_2020_0F:  (Total of 16 licenses issued;  Total of 1 license in use)",
    "Users of CW_ACAD:  (Total of 1 license issued;  Total of 0 licenses in use)",
    "Users of SERIAL:  (Uncounted, node-locked)",
};

// Each line changed by one byte in every way (OneByteChanges).
TEST(FeatureUsageReadings, AgreeOnEveryChangeOfOneByte) {
  const FeatureTable features(kMarkupTable);
  const std::string server = "License server status: 27000@licsrv1";
  for (const char* usual : kUsualLines) {
    SCOPED_TRACE(usual);
    const std::vector<std::string> changes = OneByteChanges(usual);
    // Tables of fewer records than a report may hold.
    for (size_t from = 0; from < changes.size(); from += 30000) {
      std::vector<std::string> variants = {server};
      variants.insert(variants.end(), changes.begin() + static_cast<std::ptrdiff_t>(from),
                      changes.begin() + static_cast<std::ptrdiff_t>(
                                            std::min(from + 30000, changes.size())));
      ExpectBothReadingsAgree(variants, features);
    }
  }
}

// Lines that ReadUsualShape refuses somewhere along the way, including near misses such as
// "licensess", "License" and a missing or doubled ")", must fall back to the same token reading.
TEST(FeatureUsageReadings, AgreeOnLinesOfOtherShapes) {
  const FeatureTable features(kMarkupTable);
  ExpectBothReadingsAgree(
      {
          "License server status: 27000@licsrv1",
          // Blanks and tabs around the line, and inside it.
          " Users of CW_ACAD:  (Total of 1 license issued;  Total of 0 licenses in use)",
          "\tUsers of CW_ACAD:  (Total of 1 license issued;  Total of 0 licenses in use)\t",
          "Users of CW_ACAD:  (Total of 1 license issued;  Total of 0 licenses in use) ",
          "Users of CW_ACAD:  (Total of 1\tlicense issued;  Total of 0 licenses in use)",
          "Users of CW_\tACAD:  (Total of 1 license issued;  Total of 0 licenses in use)",
          "Users of  CW_ACAD:  (Total of 1 license issued;  Total of 0 licenses in use)",
          "Users of CW_ACAD: (Total of 1 license issued; Total of 0 licenses in use)",
          // Codes without a colon, with several, with one first, and none.
          "Users of CW_ACAD  (Total of 1 license issued;  Total of 0 licenses in use)",
          "Users of A:B:  (Total of 1 license issued;  Total of 0 licenses in use)",
          "Users of :CW_ACAD  (Total of 1 license issued;  Total of 0 licenses in use)",
          "Users of ::  (Total of 1 license issued;  Total of 0 licenses in use)",
          "Users of :  (Total of 1 license issued;  Total of 0 licenses in use)",
          "Users of   (Total of 1 license issued;  Total of 0 licenses in use)",
          // Counts that are no numbers, empty, or hold markup.
          "Users of CW_ACAD:  (Total of  license issued;  Total of  licenses in use)",
          "Users of CW_ACAD:  (Total of 1&2 license issued;  Total of <0> licenses in use)",
          "Users of R&D:  (Total of 3 licenses issued;  Total of 2 licenses in use)",
          "Users of SERIAL:  (Total of 3 licenses issued;  Total of 2 licenses in use)",
          // Other words around the counts, and other ends.
          "Users of CW_ACAD:  (Total of 1 seats issued;  Total of 0 seats in use)",
          "Users of CW_ACAD:  (Total of 1 licensess issued;  Total of 0 licenses in use)",
          "Users of CW_ACAD:  (Total of 1 License issued;  Total of 0 License in use)",
          "Users of CW_ACAD:  (Total of 1 license issued;  Total of 0 licenses in use",
          "Users of CW_ACAD:  (Total of 1 license issued;  Total of 0 licenses in use))",
          "Users of CW_ACAD:  (Total of 1 license issued;  Total of 0 licenses in use) \"x\"",
          "Users of CW_ACAD:  (Total of 1 license issued;  Total of 0",
          "Users of CW_ACAD:  (Total of 1 license issued;  Total of 0 ",
          "Users of CW_ACAD:  (Uncounted, node-locked)  ",
          "Users of CW_ACAD:  (Error: 1 licenses, unsupported by licensed server)",
          "users of CW_ACAD:  (Total of 1 license issued;  Total of 0 licenses in use)",
          "Users of",
          "",
      },
      features);
}

// The records of every "Users of" line of the published captures, read with
// their servers and reservations as the report step routes them.
TEST(FeatureUsageReadings, AgreeOnTheRealSamples) {
  const std::vector<std::filesystem::path> samples = SampleReports();
  // Skips rather than fails when no sample reports are found.
  if (samples.empty()) GTEST_SKIP() << "no samples";
  const FeatureTable features(EmbeddedFeatureTableText());
  for (const std::filesystem::path& sample : samples) {
    SCOPED_TRACE(sample.filename().string());
    std::vector<std::string> lines;
    ForEachLine(ReadBytes(sample), [&](std::string_view line) {
      // A server line counts only when the number after its first colon, as NumericValue reads it,
      // is above zero; "Users of" lines holding "Error:" are left out.
      const bool server = Contains(line, "License server status:") &&
                          NumericValue(line.substr(line.find(':') + 1)) > 0;
      const bool feature = Contains(line, "Users of") && !Contains(line, "Error:");
      if (server || feature || Contains(line, "RESERVATION")) lines.emplace_back(line);
    });
    ExpectBothReadingsAgree(lines, features);
  }
}

// Plain says that no field but Reservations holds markup: the line, the
// description and the server name are each looked at, or known from the
// feature before when it had the same server.
TEST(FeatureUsageLine, PlainSaysNoFieldHoldsMarkup) {
  const FeatureTable features(kMarkupTable);
  UsageTables tables;
  struct Step {
    const char* line;
    bool plain;  // for a feature line
  };
  // A server line's plain value is never checked, since the loop moves on after parsing it.
  const Step kSteps[] = {
      {"License server status: 27000@licsrv1", false},
      {"Users of CW_ACAD:  (Total of 1 license issued;  Total of 0 licenses in use)", true},
      {"Users of R&D:  (Total of 1 license issued;  Total of 0 licenses in use)", false},
      {"Users of CW_ACAD:  (Total of 1 license issued;  Total of 0 licenses in use)", true},
      {"Users of SERIAL:  (Total of 1 license issued;  Total of 0 licenses in use)", false},
      {"Users of CW_ACAD:  (Total of 1 license issued;  Total of 0 licenses in use)", true},
      // A server whose name holds markup, after a plain feature.
      {"License server status: 27000@a&b", false},
      {"Users of CW_ACAD:  (Total of 1 license issued;  Total of 0 licenses in use)", false},
      {"Users of CW_ACAD:  (Total of 1 license issued;  Total of 0 licenses in use)", false},
      // A plain one again, after a feature that was not.
      {"License server status: 27000@licsrv2", false},
      {"Users of CW_ACAD:  (Total of 1 license issued;  Total of 0 licenses in use)", true},
      {"Users of XYZ:  (Total of 1 license issued;  Total of 0 licenses in use) <", false},
      {"Users of XYZ:  (Total of 1 license issued;  Total of 0 licenses in use)", true},
      {"Users of X<Y:  (Total of 1 license issued;  Total of 0 licenses in use)", false},
      {"Users of X<Y:  (Total of 1 license issued;  Total of 0 licenses in use)", false},
      {"Users of CW_ACAD:  (Total of 1 license issued;  Total of 0 licenses in use)", true},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.line);
    if (Contains(step.line, "License server status:")) {
      ASSERT_TRUE(ParseServerStatusLine(step.line, tables).ok());
      continue;
    }
    ASSERT_TRUE(ParseFeatureUsageLine(step.line, features, tables).ok());
    const FeatureRecord& f = tables.CurrentFeature();
    EXPECT_EQ(f.Plain, step.plain);
    // States Plain directly from the three texts, regardless of the shortcut through the record
    // before.
    EXPECT_EQ(f.Plain,
              !HasMarkup(step.line) && !HasMarkup(f.Description) && !HasMarkup(f.ServerName));
  }
}

}  // namespace
}  // namespace quorin
