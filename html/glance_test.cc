/*
 * Checks the glance page writers against literal HTML. It covers the Products table's seat
 * figures, full marks, totals and escaping; the Users rows with their licences and queued
 * requests; the head's viewport and Written line; the script's shape; and MadeSortable. Rows are
 * found by searching the page text for an exact row or cell opening, so the spacing and attribute
 * order the writers emit are part of what each test pins. Each test builds its own UsageTables
 * from the Feature and Checkout helpers, so no state passes between tests.
 */
#include "html/glance.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "html/page_tables.h"
#include "report/test_fields.h"

namespace quorin {
namespace {

// The texts of the cells of the row that starts with the cell `first`, or
// of the row of class `row_class` ("totals").
std::vector<std::string> CellsOfRow(const std::string& page, const std::string& start) {
  // The first match of `start` anchors the row; when there is none, no cells come back, and a
  // comparison with expected cells fails instead of reading another row.
  const size_t row = page.find(start);
  if (row == std::string::npos) return {};
  const size_t end = page.find("</tr>", row);
  std::vector<std::string> cells;
  // Cells are read only up to the row's "</tr>". When no further "<td" exists, find returns npos,
  // which is never below end, so the loop stops.
  for (size_t at = page.find("<td", row); at < end; at = page.find("<td", at)) {
    // Skipping past the tag's '>' drops attributes such as class="k1" or data-sort, leaving only
    // the cell's text.
    const size_t open = page.find('>', at) + 1;
    const size_t close = page.find("</td>", open);
    cells.push_back(page.substr(open, close - open));
    at = close;
  }
  return cells;
}

// The row's last three cells: Free, Used % and Queued.
std::vector<std::string> SeatCells(const std::string& page, const std::string& start) {
  const std::vector<std::string> cells = CellsOfRow(page, start);
  // Fewer than three cells, as for a row not found, come back whole, so a failure shows what was
  // there.
  if (cells.size() < 3) return cells;
  return {cells.end() - 3, cells.end()};
}

FeatureRecord Feature(const std::string& name, const std::string& issued,
                      const std::string& in_use, double reserved = 0, int32_t queued = 0) {
  FeatureRecord f;
  f.FeatureName = TestField(name);
  // A name shorter than five characters, such as "NONE", becomes its own product number.
  f.ProductNumber = TestField(name.substr(0, 5));
  f.Description = TestField("Product " + name);
  f.ServerName = "LICSRV1";
  f.Issued = TestField(issued);
  f.InUse = TestField(in_use);
  f.Reserved = reserved;
  f.Queued = queued;
  return f;
}

// Free is Issued - In Use - Reserved, never below 0; a feature with no
// free seat is marked; an uncounted feature has no figures; the totals
// sum the counted features and their free seats feature by feature.
TEST(GlanceProducts, FreeUsedAndQueuedWithFullFeaturesMarkedAndTotals) {
  UsageTables tables;
  // OVERRES gives 4 - 3 - 3 = -2 free, shown as 0. NONE has Issued 0, so its Used % stays empty
  // rather than dividing by zero, yet it counts as full.
  const struct {
    FeatureRecord feature;
    std::vector<std::string> seats;  // Free, Used %, Queued
    bool full;
  } cases[] = {
      {Feature("HALF", "10", "5"), {"5", "50%", "0"}, false},
      {Feature("RESERVED", "10", "5", 5, 2), {"0", "50%", "2"}, true},
      {Feature("OVERRES", "4", "3", 3), {"0", "75%", "0"}, true},
      {Feature("ALLUSED", "3", "3", 0, 1), {"0", "100%", "1"}, true},
      {Feature("THIRD", "3", "1"), {"2", "33%", "0"}, false},
      {Feature("NONE", "0", "0"), {"0", "", "0"}, true},
      {Feature("NODELOCK", "uncounted", ""), {"", "", ""}, false},
  };
  for (const auto& c : cases) tables.Features.push_back(c.feature);
  std::string page;
  AppendGlanceProductsTable(tables, page);
  for (const auto& c : cases) {
    const std::string name(c.feature.FeatureName);
    SCOPED_TRACE(name);
    EXPECT_EQ(SeatCells(page, "<td class=\"k1\">" + name + "<"), c.seats);
    // The match includes the four blanks the writer puts after "<tr>", so a row at full use that
    // lacks class "full" is not matched.
    const std::string row = c.full ? "<tr class=\"full\">    <td class=\"k1\">" + name + "<"
                                   : "<tr>    <td class=\"k1\">" + name + "<";
    EXPECT_NE(page.find(row), std::string::npos);
  }
  // Issued 30, in use 17, reserved 8, free 5 + 0 + 0 + 0 + 2 + 0.
  EXPECT_EQ(CellsOfRow(page, "<tr class=\"totals\">"),
            (std::vector<std::string>{"Total", "", "", "30", "8", "17", "", "7", "57%", "3"}));
  // In the totals just checked, Free is 7, not 30 - 17 - 8 = 5, because OVERRES's negative free is
  // clamped before summing. 17 of 30 is 56.7%, shown as 57%.
  EXPECT_EQ(page.rfind("<tr class=\"totals\">"), page.rfind("<tr"));
  EXPECT_EQ(page.substr(page.size() - TableClose().size()), TableClose());
}

TEST(GlanceProducts, TextsAreEscapedAndAnEmptyTableHasZeroTotals) {
  UsageTables tables;
  std::string empty;
  AppendGlanceProductsTable(tables, empty);
  // With nothing issued, the totals' Used % stays empty, as it does in NONE's row.
  EXPECT_EQ(CellsOfRow(empty, "<tr class=\"totals\">"),
            (std::vector<std::string>{"Total", "", "", "0", "0", "0", "", "0", "", "0"}));
  tables.Features.push_back(Feature("R&D<1>", "2", "1"));
  std::string page;
  AppendGlanceProductsTable(tables, page);
  // The row is found only by its escaped name, so a raw "&" or "<" in the cell fails the check.
  EXPECT_NE(page.find("<td class=\"k1\">R&amp;D&lt;1&gt;</td>"), std::string::npos) << page;
}

CheckoutRecord Checkout(const std::string& user, int32_t licences, int64_t start_seconds) {
  CheckoutRecord c;
  c.UserName = TestField(user);
  c.UserHost = TestField("PC-" + user);
  c.Display = TestField("PC-" + user);
  c.ServerHost = "licsrv1";
  c.StartTime = "5/11/2026 09:05";
  // Every row shows the same StartTime text; only StartSeconds differs, so data-sort alone orders
  // bob (50) before anna (100).
  c.StartSeconds = start_seconds;
  c.FeatureName = "ACD";
  c.Description = "AutoCAD";
  c.Licences = licences;
  return c;
}

// Each row carries its licences and its start's order; queued requests
// follow as rows of their own; the usage log is the one the plain page
// makes, with no line for a request.
TEST(GlanceUsers, LicencesQueuedRowsAndTheSameLog) {
  UsageTables tables, plain_tables;
  // The writers take their tables by non-const reference, so each one gets its own identically
  // filled copy, and the logs can be compared.
  for (UsageTables* t : {&tables, &plain_tables}) {
    t->Checkouts.push_back(Checkout("anna", 16, 100));
    t->Checkouts.push_back(Checkout("bob", 1, 50));
    t->CheckoutCount = 2;
    t->Queued.push_back(Checkout("carl", 2, 0));
  }
  std::string log, plain_log;
  std::string page = GlanceUsersTableHead();
  AppendGlanceUsersTableRows(tables, page, log);
  (void)UsersTableRows(plain_tables, plain_log);
  EXPECT_EQ(log, plain_log);
  EXPECT_EQ(CellsOfRow(page, "<tr>    <td>anna<"),
            (std::vector<std::string>{"anna", "PC-anna", "5/11/2026 09:05", "/", "licsrv1", "ACD",
                                      "AutoCAD,", "16"}));
  EXPECT_NE(page.find("<td data-sort=\"100\">5/11/2026 09:05</td>"), std::string::npos);
  EXPECT_EQ(CellsOfRow(page, "<tr class=\"queued\">"),
            (std::vector<std::string>{"carl", "PC-carl", "", "/", "licsrv1", "ACD", "AutoCAD,",
                                      "2 queued"}));
  // carl's request started at 0 seconds, before bob's 50, yet its row follows bob's, so queued
  // rows come after all checkout rows instead of sorting in among them.
  EXPECT_LT(page.find(">bob<"), page.find(">carl<"));
  EXPECT_EQ(log.find("carl"), std::string::npos);
  EXPECT_NE(page.find("<th>Licences</th>  </tr>\r\n"), std::string::npos);
}

TEST(GlanceHead, AViewportLineAndTheWrittenTimeForTheScript) {
  const std::string head = "<html>\r\n<head>\r\n</head>\r\n<body>\r\n";
  // The Unix time is passed through as given. The written text is escaped, "<10:30>" becoming
  // "&lt;10:30&gt;", and the Written line lands after "<body>".
  EXPECT_EQ(GlanceHead(head, "5/12/2026 <10:30>", 1778581800, 90),
            "<html>\r\n<head>\r\n"
            "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
            "</head>\r\n<body>\r\n"
            "<p class=\"written\">Written <span id=\"written\" data-time=\"1778581800\" "
            "data-period=\"90\">5/12/2026 &lt;10:30&gt;</span></p>\r\n");
}

TEST(GlanceScript, OneInlineScriptWithCrLfLinesAndNoFetch) {
  const std::string script = GlanceScript();
  EXPECT_EQ(script.rfind("<script>", 0), 0u);
  // 11 is the length of "</script>\r\n".
  EXPECT_EQ(script.substr(script.size() - 11), "</script>\r\n");
  EXPECT_EQ(script.find("src="), std::string::npos);
  EXPECT_EQ(script.find("http"), std::string::npos);
  // The script starts with '<', so no '\n' sits at index 0 and at - 1 stays in range.
  for (size_t at = script.find('\n'); at != std::string::npos; at = script.find('\n', at + 1)) {
    ASSERT_EQ(script[at - 1], '\r') << at;
  }
  EXPECT_NE(script.find("This page has not been updated since "), std::string::npos);
}

TEST(GlanceTables, MadeSortableOpensTheFirstPlainTableOnly) {
  // Only the first plain table opening changes; the second keeps its border-only form.
  EXPECT_EQ(MadeSortable("<p>x</p><table border=\"1\" ><tr></tr></table><table border=\"1\" >"),
            "<p>x</p><table border=\"1\" class=\"sortable\"><tr></tr></table>"
            "<table border=\"1\" >");
  EXPECT_EQ(MadeSortable("<p>No Vault server</p>"), "<p>No Vault server</p>");
}

}  // namespace
}  // namespace quorin
