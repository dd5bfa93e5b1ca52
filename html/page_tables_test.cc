#include "html/page_tables.h"

#include "gtest/gtest.h"
#include "html/usage_log.h"

namespace quorin {
namespace {

CheckoutRecord Checkout(const std::string& user, const std::string& feature,
                        const std::string& description, const std::string& linger = "") {
  CheckoutRecord c;
  c.UserName = user;
  c.UserHost = "host-" + user;
  c.Display = "DISP-" + user;
  c.Version = "(v1.0)";
  c.ServerHost = "licsrv1";
  c.ServerPort = "27000";
  c.Handle = "301";
  c.StartTime = "5/11/2026 09:05";
  c.Linger = linger;
  c.FeatureName = feature;
  c.Description = description;
  return c;
}

UsageTables WithCheckouts(const std::vector<CheckoutRecord>& checkouts) {
  UsageTables tables;
  for (const CheckoutRecord& c : checkouts) tables.Checkouts.push_back(c);
  tables.CheckoutCount = static_cast<int16_t>(checkouts.size());
  return tables;
}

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
  std::string log = "old";
  EXPECT_EQ(UsersTableRows(tables, log), "");
  EXPECT_EQ(log, "");
  EXPECT_EQ(TableClose(), "</table><BR>\r\n");
}

TEST(PageTables, ServersTableIsOneLineOfRowsInTableOrder) {
  UsageTables tables;
  tables.Servers.push_back({"LICSRV2", "27001", " C\\licenses\\b.lic", "spare"});
  tables.Servers.push_back({"?\?\?", "000", "", ""});
  std::string table = ServersTable(tables);
  EXPECT_EQ(table.substr(table.find("</tr>") + 5),
            "  <tr>    <td>LICSRV2</td>    <td>27001</td>    <td> C\\licenses\\b.lic</td>  </tr>"
            "  <tr>    <td>?\?\?</td>    <td>000</td>    <td></td>  </tr></table><BR>\r\n");
}

TEST(PageTables, ProductsRowShowsReservedCountAndReservationsAfterTheProduct) {
  UsageTables tables;
  tables.Features.push_back({"87224ACD_2020_0F", "87224", "AutoCAD 2020", "LICSRV1", "16", "3",
                             "    2 RESERVATIONs for GROUP cad"});
  std::string table = ProductsTable(tables);
  EXPECT_EQ(table.substr(table.find("</tr>") + 5),
            "  <tr>    <td>87224ACD_2020_0F</td>    <td>87224</td>    <td>LICSRV1</td>"
            "    <td>16</td>    <td>2</td>    <td>3</td>"
            "    <td>AutoCAD 2020     2 RESERVATIONs for GROUP cad</td>  </tr></table><BR>\r\n");
}

TEST(PageTables, ReservedCountIsThePlainNumberTheReservationsStartWith) {
  struct Case {
    const char* reservations;
    const char* shown;
  };
  const Case kCases[] = {
      {"", "0"},
      {"X", "0"},
      {"X    1 RESERVATION for HOST pc7", "0"},
      {"    1 RESERVATION for USER ann    4 RESERVATIONs for GROUP cad", "1"},
      {"12", "12"},
      {"2.5 licences", "2.5"},
      {"0.1", "0.1"},
      {"-0", "0"},
      {"-3 x", "-3"},
      {"1e3", "1000"},
      {"&H1F", "31"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reservations);
    UsageTables tables;
    tables.Features.push_back({"F", "F", "D", "S", "1", "0", c.reservations});
    std::string expected = std::string("<td>1</td>    <td>") + c.shown + "</td>    <td>0</td>";
    EXPECT_NE(ProductsTable(tables).find(expected), std::string::npos) << ProductsTable(tables);
  }
}

TEST(PageTables, ProductWithoutReservationsEndsInABlank) {
  UsageTables tables;
  tables.Features.push_back({"F", "F", "AutoCAD 2020", "S", "1", "0", ""});
  EXPECT_NE(ProductsTable(tables).find("<td>AutoCAD 2020 </td>"), std::string::npos);
}

// Names, hosts and displays come from other machines: none of them may
// become markup in the administrator's browser.
TEST(PageTables, EveryValueIsEscaped) {
  const std::string evil = "<script>alert(\"x&y\")</script>";
  const std::string escaped = "&lt;script&gt;alert(&quot;x&amp;y&quot;)&lt;/script&gt;";
  UsageTables tables;
  tables.Servers.push_back({evil, evil, evil, ""});
  tables.Features.push_back({evil, evil, evil, evil, evil, evil, evil});
  tables.Checkouts.push_back(Checkout(evil, evil, evil, evil));
  tables.Checkouts.back().Display = evil;
  tables.Checkouts.back().StartTime = evil;
  tables.Checkouts.back().ServerHost = evil;
  std::string log;
  const std::string pages[] = {ServersTable(tables), ProductsTable(tables),
                               UsersTableRows(tables, log)};
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("\"x"), std::string::npos);
    EXPECT_NE(page.find(escaped), std::string::npos);
  }
  EXPECT_EQ(Cell("a<b"), "    <td>a&lt;b</td>");
}

TEST(PageTables, UsersRowsStandOneALineWithTheCommaAlwaysInTheProductCell) {
  UsageTables tables = WithCheckouts({Checkout("ann", "87224ACD_2020_0F", "AutoCAD 2020"),
                                      Checkout("bob", "87224ACD_2020_0F", "AutoCAD 2020",
                                               "1d2h30m")});
  std::string log;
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
  EXPECT_EQ(tables.Checkouts[1].Linger, "/");
  EXPECT_EQ(log, LogLine(tables.Checkouts[1]));
  EXPECT_NE(log.find("\t/\tACD\t"), std::string::npos);
}

TEST(PageTables, PackagesFoldIntoTheNextRowShown) {
  struct Case {
    const char* name;
    std::vector<CheckoutRecord> checkouts;
    std::vector<std::string> product_cells;  // one per row shown
  };
  const std::string suite = "Autodesk Building Design Suite Standard Package";
  const Case kCases[] = {
      {"package then another user's row",
       {Checkout("ann", "85788BDSADV_F", suite), Checkout("bob", "ACD", "AutoCAD 2020"),
        Checkout("cid", "ACD", "AutoCAD 2020")},
       {"AutoCAD 2020, Building Design Suite Standard ", "AutoCAD 2020,"}},
      {"package last leaves no trace",
       {Checkout("ann", "ACD", "AutoCAD 2020"), Checkout("bob", "64300ACD_F", "AutoCAD Package")},
       {"AutoCAD 2020,"}},
      {"of two packages in a row the second wins",
       {Checkout("ann", "85788BDSADV_F", suite), Checkout("ann", "64300ACD_F", "AutoCAD Package"),
        Checkout("ann", "ACD", "AutoCAD 2020")},
       {"AutoCAD 2020,AutoCAD "}},
      {"only \"_F\" marks a package",
       {Checkout("ann", "ACD_f", "Lower case Package"), Checkout("bob", "ACD", "AutoCAD 2020")},
       {"Lower case Package,", "AutoCAD 2020,"}},
      {"every occurrence is removed, case-sensitively",
       {Checkout("ann", "X_F", "AutodeskPackage autodesk package AutodeskAutodesk"),
        Checkout("bob", "ACD", "AutoCAD")},
       {"AutoCAD, autodesk package "}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    UsageTables tables = WithCheckouts(c.checkouts);
    std::string log;
    std::string rows = UsersTableRows(tables, log);
    std::string expected;
    for (const std::string& cell : c.product_cells) {
      expected += "    <td>" + cell + "</td>  </tr>\r\n";
    }
    std::string product_cells;
    for (size_t at = rows.find("</td>  </tr>"); at != std::string::npos;
         at = rows.find("</td>  </tr>", at + 1)) {
      size_t open = rows.rfind("    <td>", at);
      product_cells += rows.substr(open, at + 14 - open);
    }
    EXPECT_EQ(product_cells, expected);
    // Package checkouts get no row and no log line.
    EXPECT_EQ(log.find("_F\t"), std::string::npos);
  }
}

TEST(PageTables, LogLinesFollowTheRowsShownAndReplaceTheLastRun) {
  UsageTables tables = WithCheckouts({Checkout("ann", "ACD", "AutoCAD"),
                                      Checkout("bob", "P_F", "Some Package"),
                                      Checkout("cid", "INV", "Inventor")});
  std::string log = "***stale line\r\n";
  UsersTableRows(tables, log);
  EXPECT_EQ(log, LogLine(tables.Checkouts[1]) + LogLine(tables.Checkouts[3]));
}

}  // namespace
}  // namespace quorin
