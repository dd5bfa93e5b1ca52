#include "html/package_rows.h"

#include <gtest/gtest.h>

#include "report/test_fields.h"

#include <string>
#include <vector>

namespace quorin {
namespace {

CheckoutRecord Held(const std::string& user, const std::string& host, const std::string& code) {
  CheckoutRecord c;
  c.UserName = TestField(user);
  c.UserHost = TestField(host);
  c.FeatureName = TestField(code);
  return c;
}

TEST(PackageRows, APackageCodeEndsInUnderscoreF) {
  struct Case {
    const char* code;
    bool package;
  };
  const Case kCases[] = {
      {"86815AECCOL_T_F", true},
      {"85788BDSADV_F", true},
      {"_F", true},
      {"64300ACD_F", true},
      {"Curve_Fitting_Toolbox", false},
      {"SHOWPRO_F_S", false},
      {"87545ACD_2022_0F", false},
      {"ACD_f", false},
      {"F", false},
      {"", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(IsPackage(Held("u", "h", c.code)), c.package);
  }
}

// Two users, one of them on two hosts: each package stays with its own
// user and host, and a user's rows elsewhere are left alone.
TEST(PackageRows, EachPackageStaysWithItsUserAndHost) {
  const std::vector<CheckoutRecord> checkouts = {
      {},                          // 0, the placeholder
      Held("ann", "pc1", "P1_F"),  // 1 -> row 3
      Held("ann", "pc2", "ACD"),   // 2
      Held("ann", "pc1", "ACD"),   // 3
      Held("ann", "pc2", "P2_F"),  // 4 -> row 2, the one before it
      Held("bob", "pc1", "P3_F"),  // 5 -> a row of its own
      Held("cid", "pc9", "ACD"),   // 6
  };
  const std::vector<UsersRow> rows = PlacePackages(checkouts);
  ASSERT_EQ(rows.size(), checkouts.size());
  const bool shown[] = {true, false, true, true, false, true, true};
  const size_t package[] = {0, 0, 4, 1, 0, 0, 0};
  for (size_t i = 1; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].shown, shown[i]);
    EXPECT_EQ(rows[i].package, package[i]);
  }
}

// Each user's packages are placed afresh: a row one user left free never
// goes to the next user's package, even on a host of the same name.
TEST(PackageRows, NothingLeftByOneUserPassesToTheNext) {
  const std::vector<CheckoutRecord> checkouts = {
      {},                          // 0, the placeholder
      Held("ann", "pc1", "ACD"),   // 1, left free
      Held("ann", "pc1", "RVT"),   // 2
      Held("ann", "pc1", "P1_F"),  // 3 -> row 2, the nearest before it
      Held("bob", "pc1", "P2_F"),  // 4 -> a row of its own, not ann's row 1
  };
  const std::vector<UsersRow> rows = PlacePackages(checkouts);
  ASSERT_EQ(rows.size(), checkouts.size());
  const bool shown[] = {true, true, true, false, true};
  const size_t package[] = {0, 0, 3, 0, 0};
  for (size_t i = 1; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].shown, shown[i]);
    EXPECT_EQ(rows[i].package, package[i]);
  }
}

TEST(PackageRows, TheNameDropsTheMakerAndTheWordPackage) {
  EXPECT_EQ(PackageName(Held("u", "h", "86815AECCOL_T_F")), "");
  CheckoutRecord aec = Held("u", "h", "86815AECCOL_T_F");
  aec.Description = "Autodesk Building Design Suite Standard Package";
  EXPECT_EQ(PackageName(aec), " Building Design Suite Standard ");
  aec.Description = "AutoCAD Package";
  EXPECT_EQ(PackageName(aec), "AutoCAD ");
}

// One namer names every package of a table, one after the other: each name
// is its own package's alone, whatever came before it.
TEST(PackageRows, ANamerGivesEachPackageItsOwnName) {
  struct Case {
    const char* description;
    const char* name;
  };
  const Case kCases[] = {
      {"Autodesk Building Design Suite Standard Package", " Building Design Suite Standard "},
      {"AutoCAD Package", "AutoCAD "},
      {"", ""},
      {"Revit", "Revit"},
      // "Package" only comes together once "Autodesk" is gone, and goes too.
      {"PackAutodeskage Suite", " Suite"},
      {"AutodeskAutodesk PackagePackage", " "},
      {"autodesk package", "autodesk package"},
  };
  PackageNamer namer;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.description);
    CheckoutRecord package = Held("u", "h", "X_F");
    package.Description = TestField(c.description);
    EXPECT_EQ(namer.Name(package), c.name);
    EXPECT_EQ(PackageName(package), c.name);
  }
}

}  // namespace
}  // namespace quorin
