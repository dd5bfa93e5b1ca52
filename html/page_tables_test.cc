/*
 * Checks the usage page's HTML tables as exact strings: the servers and products tables, the USERS
 * head, rows and close, and the log lines that UsersTableRows writes for the rows it shows.
 * Checkout and WithCheckouts build records with a fixed server, handle and start time and put them
 * into a UsageTables. After UsersTableRows, the first record pushed is read back as Checkouts[1],
 * so the records shown start at index 1. The larger tests build their expected rows with Cell, so
 * escaping is checked against one rule.
 */
#include "html/page_tables.h"

#include "gtest/gtest.h"
#include "report/test_fields.h"
#include "html/usage_log.h"

namespace quorin {
namespace {

// The Workstation column shows Display, not UserHost; UserHost only tells holders apart when
// packages are matched (see On). The linger defaults to empty, which the row shows as "/".
CheckoutRecord Checkout(const std::string& user, const std::string& feature,
                        const std::string& description, const std::string& linger = "") {
  CheckoutRecord c;
  c.UserName = TestField(user);
  c.UserHost = TestField("host-" + user);
  c.Display = TestField("DISP-" + user);
  c.Version = "(v1.0)";
  c.ServerHost = "licsrv1";
  c.ServerPort = "27000";
  c.Handle = "301";
  c.StartTime = "5/11/2026 09:05";
  c.Linger = TestField(linger);
  c.FeatureName = TestField(feature);
  c.Description = TestField(description);
  return c;
}

UsageTables WithCheckouts(const std::vector<CheckoutRecord>& checkouts) {
  UsageTables tables;
  for (const CheckoutRecord& c : checkouts) tables.Checkouts.push_back(c);
  // CheckoutCount is the number of records pushed, cast to int16_t; the tests stay far below its
  // 32767 limit.
  tables.CheckoutCount = static_cast<int16_t>(checkouts.size());
  return tables;
}

// The servers and products headers are compared as written, with each <th> ended by </td>.
// UsersTableHead ends them with </th> and leaves the table open for UsersTableRows and TableClose.
TEST(PageTables, EmptyTablesShowTheirHeaderRowAndClose) {
  UsageTables tables;
  EXPECT_EQ(ServersTable(tables),
            "<table border=\"1\" >  <tr>    <th>Name</td>    <th>Port</td>    <th>Lic File</td>"
            "  </tr></table><BR>\r\n");
  EXPECT_EQ(ProductsTable(tables),
            "<table border=\"1\" >  <tr>    <th>Feature</td>    <th>Number</td>    <th>Server</td>"
            "    <th>Issued</td>    <th>Reserved</td>    <th>In Use</td>    <th>Product</td>"
            "  </tr></table><BR>\r\n");
  EXPECT_EQ(UsersTableHead(),
            "<table border=\"1\" >  <tr>    <th>User</th>    <th>Workstation</th>"
            "    <th>Start</th>    <th>Borrow</th>    <th>Server</th>    <th>Feature</th>"
            "    <th>Product, Package</th>  </tr>\r\n");
  // UsersTableRows replaces the log instead of appending to it, so "old" is gone even when no row
  // is written.
  std::string log = "old";
  EXPECT_EQ(UsersTableRows(tables, log), "");
  EXPECT_EQ(log, "");
  EXPECT_EQ(TableClose(), "</table><BR>\r\n");
}

TEST(PageTables, ServersTableIsOneLineOfRowsInTableOrder) {
  UsageTables tables;
  // Only the first three fields reach a cell; the fourth, "spare", appears nowhere in the table.
  tables.Servers.push_back({"LICSRV2", "27001", " C\\licenses\\b.lic", "spare"});
  tables.Servers.push_back({"?\?\?", "000", "", ""});
  std::string table = ServersTable(tables);
  // The rows follow the header with no line break between them; only the closing <BR> ends in CR
  // LF.
  EXPECT_EQ(table.substr(table.find("</tr>") + 5),
            "  <tr>    <td>LICSRV2</td>    <td>27001</td>    <td> C\\licenses\\b.lic</td>  </tr>"
            "  <tr>    <td>?\?\?</td>    <td>000</td>    <td></td>  </tr></table><BR>\r\n");
}

TEST(PageTables, ProductsRowShowsReservedCountAndReservationsAfterTheProduct) {
  UsageTables tables;
  tables.Features.push_back({"87224ACD_2020_0F", "87224", "AutoCAD 2020", "LICSRV1", "16", "3",
                             "    2 RESERVATIONs for GROUP cad", 2});
  std::string table = ProductsTable(tables);
  // The columns are not in field order: Server comes before Issued, and Reserved (2) before In Use
  // ("3"). The Product cell is the description, one blank, then the reservations as they stand, so
  // their four leading blanks make five after "AutoCAD 2020".
  EXPECT_EQ(table.substr(table.find("</tr>") + 5),
            "  <tr>    <td>87224ACD_2020_0F</td>    <td>87224</td>    <td>LICSRV1</td>"
            "    <td>16</td>    <td>2</td>    <td>3</td>"
            "    <td>AutoCAD 2020     2 RESERVATIONs for GROUP cad</td>  </tr></table><BR>\r\n");
}

// The total comes from the reservation lines (ParseReservationLine); the
// table writes it as a plain decimal.
TEST(PageTables, ReservedCountIsTheTotalAsAPlainNumber) {
  struct Case {
    double reserved;
    const char* shown;
  };
  // Whole numbers show no fraction digits, -0.0 shows as "0", and 1e3 shows as "1000" rather than
  // in exponent form. Each case runs with Plain both ways, so the number must come out the same
  // whether or not the row is escaped.
  const Case kCases[] = {
      {0, "0"},  {-0.0, "0"},  {12, "12"},     {2.5, "2.5"},
      {0.1, "0.1"}, {-3, "-3"}, {1e3, "1000"}, {31, "31"},
  };
  for (const Case& c : kCases) {
    for (const bool plain : {false, true}) {
      SCOPED_TRACE(std::string(c.shown) + (plain ? ", plain" : ", escaped"));
      UsageTables tables;
      tables.Features.push_back({"F", "F", "D", "S", "1", "0", "X", c.reserved, plain});
      std::string expected = std::string("<td>1</td>    <td>") + c.shown + "</td>    <td>0</td>";
      EXPECT_NE(ProductsTable(tables).find(expected), std::string::npos) << ProductsTable(tables);
    }
  }
}

TEST(PageTables, ProductWithoutReservationsEndsInABlank) {
  UsageTables tables;
  tables.Features.push_back({"F", "F", "AutoCAD 2020", "S", "1", "0", ""});
  // The blank between the description and the reservations is written even when there are no
  // reservations.
  EXPECT_NE(ProductsTable(tables).find("<td>AutoCAD 2020 </td>"), std::string::npos);
}

// Names, hosts and displays come from other machines: none of them may
// become markup in the administrator's browser.
TEST(PageTables, EveryValueIsEscaped) {
  // None of & < > and " survives, and nothing is escaped twice: the quote becomes &quot;, not
  // &amp;quot;.
  const Field evil = "<script>alert(\"x&y\")</script>";
  const std::string escaped = "&lt;script&gt;alert(&quot;x&amp;y&quot;)&lt;/script&gt;";
  UsageTables tables;
  tables.Servers.push_back({evil, evil, evil, ""});
  tables.Features.push_back({evil, evil, evil, evil, evil, evil, std::string(evil)});
  tables.Checkouts.push_back(Checkout(std::string(evil), std::string(evil), std::string(evil),
                                      std::string(evil)));
  // Checkout fixes Display, StartTime and ServerHost, so they are set to the markup here as well,
  // to check that their cells are escaped too.
  tables.Checkouts.back().Display = evil;
  tables.Checkouts.back().StartTime = evil;
  tables.Checkouts.back().ServerHost = evil;
  std::string log;
  const std::string pages[] = {ServersTable(tables), ProductsTable(tables),
                               UsersTableRows(tables, log)};
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    // A quote followed by x would mean a raw quote was left in; the escaped form must appear in
    // each of the three outputs.
    EXPECT_EQ(page.find("\"x"), std::string::npos);
    EXPECT_NE(page.find(escaped), std::string::npos);
  }
  EXPECT_EQ(Cell("a<b"), "    <td>a&lt;b</td>");
}

// A row as Cell writes each of its cells.
std::string ExpectedRow(const std::vector<std::string>& cells) {
  std::string row = "  <tr>";
  for (const std::string& cell : cells) row += Cell(cell);
  return row + "  </tr>";
}

// Rows go onto the page a few kilobytes at a time: a table of hundreds of
// rows, plain ones and ones to escape, one longer than many rows together,
// comes out row for row as its cells say.
TEST(PageTables, LargeProductsTableIsEveryRowInOrder) {
  UsageTables tables;
  std::string expected;
  // Every seventh row has a server name with markup and is not Plain. Every eleventh row has
  // reservations holding a quote and &, which are escaped even on a Plain row. Row 200's 5000
  // ampersands escape to 25000 bytes.
  for (int i = 1; i <= 400; ++i) {
    const std::string n = std::to_string(i);
    FeatureRecord f;
    f.FeatureName = TestField("F" + n + "_2020_0F");
    f.ProductNumber = TestField(("F" + n).substr(0, 5));
    f.Description = TestField("Product " + n);
    f.ServerName = TestField(i % 7 == 0 ? "<srv" + n + ">" : "LICSRV" + n);
    f.Issued = TestField(n);
    f.InUse = "0";
    f.Reserved = i % 3;
    f.Plain = i % 7 != 0;
    // Reservations are not covered by Plain.
    if (i % 11 == 0) f.Reservations = "  1 RESERVATION for USER \"a&b\"";
    if (i == 200) f.Reservations = std::string(5000, '&');
    tables.Features.push_back(f);
    expected += ExpectedRow({std::string(f.FeatureName), std::string(f.ProductNumber),
                             std::string(f.ServerName), n, std::to_string(i % 3), "0",
                             "Product " + n + " " + f.Reservations});
  }
  const std::string table = ProductsTable(tables);
  // The header ends at its first </tr>; everything after it must be the rows in order, then the
  // close.
  const size_t head = table.find("</tr>") + 5;
  EXPECT_EQ(table.substr(head), expected + TableClose());
}

// The same for the USERS rows and their log lines, which go through a
// buffer of their own.
TEST(PageTables, LargeUsersTableIsEveryRowAndLogLineInOrder) {
  std::vector<CheckoutRecord> checkouts;
  for (int i = 1; i <= 500; ++i) {
    const std::string n = std::to_string(1000 + i);
    // Every ninth user has markup and is not Plain. Every fourth row has the linger "2d"; the rest
    // are empty and become "/". The feature names end in "_0F", not "_F", so no row is a package
    // and every row is shown.
    CheckoutRecord c = Checkout(i % 9 == 0 ? "u<" + n + ">" : "u" + n, "F" + n + "_2020_0F",
                                "Product " + n, i % 4 == 0 ? "2d" : "");
    c.Plain = i % 9 != 0;
    // Row 250's 6000-byte description and row 251's 1000 quotes (6000 bytes of &quot; once
    // escaped) are each longer than many rows together.
    if (i == 250) c.Description = TestField(std::string(6000, 'x'));
    if (i == 251) {
      c.Description = TestField(std::string(1000, '"'));
      c.Plain = false;
    }
    checkouts.push_back(c);
  }
  UsageTables tables = WithCheckouts(checkouts);
  std::string log = "stale";
  const std::string rows = UsersTableRows(tables, log);
  std::string expected_rows, expected_log;
  // The expectations are built from the records after the call, so they include the "/" written
  // into each empty Linger. Each row has one log line, and the "stale" text is replaced.
  for (size_t i = 1; i < tables.Checkouts.size(); ++i) {
    const CheckoutRecord& c = tables.Checkouts[i];
    expected_rows += ExpectedRow({std::string(c.UserName), std::string(c.Display),
                                  std::string(c.StartTime), std::string(c.Linger),
                                  std::string(c.ServerHost), std::string(c.FeatureName),
                                  std::string(c.Description) + ","}) +
                     "\r\n";
    expected_log += LogLine(c);
  }
  EXPECT_EQ(rows, expected_rows);
  EXPECT_EQ(log, expected_log);
}

TEST(PageTables, UsersRowsStandOneALineWithTheCommaAlwaysInTheProductCell) {
  UsageTables tables = WithCheckouts({Checkout("ann", "87224ACD_2020_0F", "AutoCAD 2020"),
                                      Checkout("bob", "87224ACD_2020_0F", "AutoCAD 2020",
                                               "1d2h30m")});
  std::string log;
  // Each USERS row ends in CR LF, unlike the servers and products rows. ann's empty linger shows
  // as "/", and every product cell ends with a comma.
  EXPECT_EQ(UsersTableRows(tables, log),
            "  <tr>    <td>ann</td>    <td>DISP-ann</td>    <td>5/11/2026 09:05</td>    <td>/</td>"
            "    <td>licsrv1</td>    <td>87224ACD_2020_0F</td>    <td>AutoCAD 2020,</td>  </tr>\r\n"
            "  <tr>    <td>bob</td>    <td>DISP-bob</td>    <td>5/11/2026 09:05</td>"
            "    <td>1d2h30m</td>    <td>licsrv1</td>    <td>87224ACD_2020_0F</td>"
            "    <td>AutoCAD 2020,</td>  </tr>\r\n");
}

// The "/" goes into the record itself, so the usage log shows it too.
TEST(PageTables, EmptyLingerBecomesSlashInTheTableAndTheLog) {
  UsageTables tables = WithCheckouts({Checkout("ann", "ACD", "AutoCAD")});
  std::string log;
  UsersTableRows(tables, log);
  // UsersTableRows writes into the record itself, so the log line built from the record afterwards
  // holds "/" as well.
  EXPECT_EQ(tables.Checkouts[1].Linger, "/");
  EXPECT_EQ(log, LogLine(tables.Checkouts[1]));
  // In LogLine, Linger is followed by FeatureName, each ended by a TAB.
  EXPECT_NE(log.find("\t/\tACD\t"), std::string::npos);
}

// In the package tests, the same user on another host counts as another holder.
CheckoutRecord On(const std::string& host, CheckoutRecord checkout) {
  checkout.UserHost = TestField(host);
  return checkout;
}

// The Product, Package cell of each row shown, in order.
std::vector<std::string> ProductCells(const std::vector<CheckoutRecord>& checkouts) {
  UsageTables tables = WithCheckouts(checkouts);
  std::string log;
  const std::string rows = UsersTableRows(tables, log);
  const std::string cell_open = "    <td>";
  std::vector<std::string> cells;
  // Each row ends in "</td>  </tr>"; the last cell opening before that end is the product cell.
  for (size_t end = rows.find("</td>  </tr>"); end != std::string::npos;
       end = rows.find("</td>  </tr>", end + 1)) {
    const size_t open = rows.rfind(cell_open, end) + cell_open.size();
    cells.push_back(rows.substr(open, end - open));
  }
  return cells;
}

TEST(PageTables, APackageIsNamedOnARowOfItsOwnUserAndHost) {
  struct Case {
    const char* name;
    std::vector<CheckoutRecord> checkouts;
    std::vector<std::string> product_cells;  // one per row shown
  };
  const std::string suite = "Autodesk Building Design Suite Standard Package";
  const CheckoutRecord bds = Checkout("ann", "85788BDSADV_F", suite);
  const CheckoutRecord aec = Checkout("ann", "86815AECCOL_T_F", "AEC Collection Package");
  const CheckoutRecord acd = Checkout("ann", "ACD", "AutoCAD 2020");
  const CheckoutRecord rvt = Checkout("ann", "RVT", "Revit 2024");
  // A feature name ending in "_F" is a package. Its description, with every "Autodesk" and
  // "Package" cut out, is added after the comma of a free row of the same user and host. For
  // example, "Autodesk Building Design Suite Standard Package" becomes " Building Design Suite
  // Standard ", so the cell reads "AutoCAD 2020, Building Design Suite Standard ". A free row
  // after the package is taken before one before it. A package with no free row is shown as its
  // own row, with its full description and a comma.
  const Case kCases[] = {
      {"the row after the package", {bds, acd}, {"AutoCAD 2020, Building Design Suite Standard "}},
      {"another user's row is never named",
       {bds, Checkout("bob", "ACD", "AutoCAD 2020")},
       {"Autodesk Building Design Suite Standard Package,", "AutoCAD 2020,"}},
      {"the same user on another host is another holder",
       {bds, On("pc2", acd)},
       {"Autodesk Building Design Suite Standard Package,", "AutoCAD 2020,"}},
      {"a package after its user's last row names the last row before it",
       {acd, rvt, bds},
       {"AutoCAD 2020,", "Revit 2024, Building Design Suite Standard "}},
      {"two packages name the next two free rows",
       {bds, aec, acd, rvt},
       {"AutoCAD 2020, Building Design Suite Standard ", "Revit 2024,AEC Collection "}},
      {"a row after the package is taken before one before it",
       {acd, bds, rvt},
       {"AutoCAD 2020,", "Revit 2024, Building Design Suite Standard "}},
      {"rows already naming a package are passed over",
       {acd, bds, rvt, aec},
       {"AutoCAD 2020,AEC Collection ", "Revit 2024, Building Design Suite Standard "}},
      {"a package with no free row left is a row of its own",
       {bds, aec, acd},
       {"AEC Collection Package,", "AutoCAD 2020, Building Design Suite Standard "}},
      {"a package alone at the end of the table is a row of its own",
       {Checkout("aaron", "ACD", "AutoCAD 2020"), aec},
       {"AutoCAD 2020,", "AEC Collection Package,"}},
      {"a code holding \"_F\" elsewhere is no package",
       {Checkout("ann", "Curve_Fitting_Toolbox", "Feature: Curve_Fitting_Toolbox"),
        Checkout("ann", "SHOWPRO_F_S", "Feature: SHOWPRO_F_S")},
       {"Feature: Curve_Fitting_Toolbox,", "Feature: SHOWPRO_F_S,"}},
      {"only \"_F\" ends a package", {Checkout("ann", "ACD_f", "Lower case Package"), acd},
       {"Lower case Package,", "AutoCAD 2020,"}},
      {"every occurrence is removed, case-sensitively",
       {Checkout("ann", "X_F", "AutodeskPackage autodesk package AutodeskAutodesk"), acd},
       {"AutoCAD 2020, autodesk package "}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProductCells(c.checkouts), c.product_cells);
  }
}

// A package's name comes from its own record: a row copied as it stands
// still escapes the name of a package whose record holds markup.
TEST(PageTables, APackageNameIsEscapedWhenItsRecordIsNotPlain) {
  struct Case {
    const char* name;
    bool package_plain;
    const char* description;
    const char* product_cell;
  };
  const Case kCases[] = {
      {"plain package", true, "Autodesk Building Design Suite Package",
       "AutoCAD 2020, Building Design Suite "},
      {"package with markup", false, "Autodesk <Suite> & \"Co\" Package",
       "AutoCAD 2020, &lt;Suite&gt; &amp; &quot;Co&quot; "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CheckoutRecord product = Checkout("ann", "ACD", "AutoCAD 2020");
    product.Plain = true;
    // Only the package's own Plain decides whether its name is escaped; the product row it joins
    // is Plain in both cases.
    CheckoutRecord package = Checkout("ann", "BDS_F", c.description);
    package.Plain = c.package_plain;
    EXPECT_EQ(ProductCells({package, product}), std::vector<std::string>{c.product_cell});
  }
}

// A package named on another row has no line of its own in the log; one
// shown as a row has, like any row.
TEST(PageTables, APackageOnARowOfItsOwnIsLoggedLikeAnyRow) {
  // ann's package has no other row, so it is shown and logged as its own row. bob's package joins
  // his ACD row, which is logged, and gets no line of its own.
  UsageTables tables = WithCheckouts({Checkout("ann", "P_F", "Some Package"),
                                      Checkout("bob", "P_F", "Some Package"),
                                      Checkout("bob", "ACD", "AutoCAD")});
  std::string log;
  const std::string rows = UsersTableRows(tables, log);
  EXPECT_EQ(log, LogLine(tables.Checkouts[1]) + LogLine(tables.Checkouts[3]));
  EXPECT_EQ(tables.Checkouts[1].Linger, "/");
  EXPECT_EQ(rows.find("<td>ann</td>    <td>DISP-ann</td>    <td>5/11/2026 09:05</td>"
                      "    <td>/</td>    <td>licsrv1</td>    <td>P_F</td>"
                      "    <td>Some Package,</td>"),
            std::string("  <tr>    ").size());
}

TEST(PageTables, LogLinesFollowTheRowsShownAndReplaceTheLastRun) {
  UsageTables tables = WithCheckouts({Checkout("ann", "ACD", "AutoCAD"),
                                      Checkout("ann", "P_F", "Some Package"),
                                      Checkout("cid", "INV", "Inventor")});
  // The stale line goes. ann's package is named on her ACD row before it and adds no line, leaving
  // the lines for Checkouts[1] and [3].
  std::string log = "***stale line\r\n";
  UsersTableRows(tables, log);
  EXPECT_EQ(log, LogLine(tables.Checkouts[1]) + LogLine(tables.Checkouts[3]));
}

}  // namespace
}  // namespace quorin
