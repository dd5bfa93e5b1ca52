#include "report/feature_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/server_lines.h"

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

std::string UsersOf(const std::string& code, const std::string& issued, const std::string& in_use) {
  return "Users of " + code + ":  (Total of " + issued + " licenses issued;  Total of " + in_use +
         " licenses in use)";
}

// Tables whose current server is LICSRV1.
UsageTables WithServer() {
  UsageTables tables;
  EXPECT_TRUE(ParseServerStatusLine("License server status: 27000@licsrv1", tables).ok());
  return tables;
}

TEST(FeatureUsageLine, ReadsCodeCountsAndServer) {
  const FeatureTable features(EmbeddedFeatureTableText());
  UsageTables tables = WithServer();
  ASSERT_TRUE(
      ParseFeatureUsageLine(UsersOf("85816MFAA_2012_0F", "16", "1"), features, tables).ok());
  ASSERT_EQ(tables.FeatureCount, 1);
  const FeatureRecord& f = tables.Features[1];
  EXPECT_EQ(f.FeatureName, "85816MFAA_2012_0F");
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
    UsageTables tables = WithServer();
    ASSERT_TRUE(ParseFeatureUsageLine(UsersOf(c.code, "5", "0"), features, tables).ok());
    EXPECT_EQ(tables.CurrentFeature().FeatureName, c.code);
    EXPECT_EQ(tables.CurrentFeature().Description, c.description);
  }
}

TEST(FeatureUsageLine, AnEmptyCodeIsDescribedAsAFeatureNotAsTheHeading) {
  const FeatureTable features(kSmallTable);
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
  ASSERT_TRUE(ParseFeatureUsageLine(UsersOf("CW_ACAD", "2", "1"), features, tables).ok());
  EXPECT_EQ(tables.CurrentFeature().ServerName, "");
  EXPECT_EQ(tables.CurrentFeature().Description, "CloudWorx for AutoCAD");
}

TEST(FeatureUsageLine, BelongsToTheServerReadLast) {
  const FeatureTable features(kSmallTable);
  UsageTables tables = WithServer();
  ASSERT_TRUE(ParseFeatureUsageLine(UsersOf("CW_ACAD", "2", "1"), features, tables).ok());
  ASSERT_TRUE(ParseServerStatusLine("License server status: 27000@licsrv2", tables).ok());
  ASSERT_TRUE(ParseFeatureUsageLine(UsersOf("64300ACD_F", "2", "1"), features, tables).ok());
  EXPECT_EQ(tables.Features[1].ServerName, "LICSRV1");
  EXPECT_EQ(tables.Features[2].ServerName, "LICSRV2");
}

TEST(FeatureUsageLine, AFullTableFailsAndAddsNothing) {
  const FeatureTable features(kSmallTable);
  UsageTables tables;
  tables.Features.resize(kMaxRecords + 1);
  tables.FeatureCount = kMaxRecords;
  EXPECT_FALSE(ParseFeatureUsageLine(UsersOf("CW_ACAD", "2", "1"), features, tables).ok());
  EXPECT_EQ(tables.FeatureCount, kMaxRecords);
  EXPECT_EQ(tables.Features.size(), static_cast<size_t>(kMaxRecords) + 1);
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
  ParseReservationLine("  1 RESERVATION for USER rick (m70-1/27001)", tables);
  ParseReservationLine("  1 RESERVATION for USER bob (m70-1/27001)", tables);
  EXPECT_EQ(tables.CurrentFeature().Reservations,
            "  1 RESERVATION for USER rick  1 RESERVATION for USER bob");
}

TEST(ReservationLine, ALineWithoutAUsableBracketSetsX) {
  for (const char* line : {"  1 RESERVATION for USER rick", "(1 RESERVATION)"}) {
    SCOPED_TRACE(line);
    UsageTables tables = WithFeature();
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
    const bool read = std::string(c.issued) == "uncounted";
    EXPECT_EQ(f.ServerName, read ? "LICSRV1" : "");
  }
  UsageTables tables = WithServer();
  ASSERT_TRUE(ParseFeatureUsageLine("Users of 87230MAP_2020_0F:  (Uncounted, node-locked)",
                                    features, tables)
                  .ok());
  EXPECT_EQ(tables.CurrentFeature().ProductNumber, "87230");
  EXPECT_EQ(tables.CurrentFeature().Description, "AutoCAD Map 3D 2020");
}

}  // namespace
}  // namespace quorin
