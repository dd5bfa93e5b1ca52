#ifndef QUORIN_HTML_GLANCE_H_
#define QUORIN_HTML_GLANCE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "html/page_tables.h"
#include "report/usage_tables.h"

namespace quorin {

// The pages as they read at a glance (the "Glance:" key): free seats and
// the share in use, full features marked, queued requests and licences per
// checkout shown, the page's own age, and tables a reader can sort and
// filter. Only these functions differ from the plain pages; whatever they
// add for a browser's script is inert without it, so a page read without
// script shows the rows in the program's order.

// The class of the tables a reader can sort and filter.
inline constexpr std::string_view kSortableTableOpen = "<table border=\"1\" class=\"sortable\">";

// The Products table as AppendProductsTable writes it (features sorted
// already), with three more columns after Product: Free (Issued - In Use -
// Reserved, never below 0), Used % (In Use of Issued, whole percent) and
// Queued (the licences queued requests ask for). An uncounted feature
// leaves the three empty. A row at full use (counted, Free 0) has the class
// "full"; a last row of class "totals" sums the counted features. The
// table is of the classes "sortable" and "products". With `expires`, the
// Expires column of AppendProductsTable follows them, last. Ends with CR LF.
void AppendGlanceProductsTable(const UsageTables& tables, std::string& page,
                               const ExpiresColumn* expires = nullptr);

// The Users table's opening and header row, with a last column Licences.
std::string GlanceUsersTableHead();

// The Users rows as AppendUsersTableRows writes them, each with its
// licences in the last cell, the Start cell carrying its order in
// "data-sort"; then one row of class "queued" for each queued request, its
// last cell "N queued". The log lines are the same as AppendUsersTableRows
// appends: queued requests hold no licence and are not logged.
void AppendGlanceUsersTableRows(UsageTables& tables, std::string& page, std::string& log_text);

// `table_html` with its first plain table ("<table border=\"1\" >")
// opened as kSortableTableOpen; unchanged without one.
std::string MadeSortable(std::string table_html);

// `head` with a viewport line before "</head>", so that a phone lays the
// page out at its own width, followed by the "Written" line: `written`
// (the time the page was written, as the page shows times) in an element
// that gives the script its Unix time `unix_time` and `period_seconds`,
// how often the pages are rewritten.
std::string GlanceHead(std::string head, std::string_view written, int64_t unix_time,
                       int64_t period_seconds);

// The script every page ends with: with the page older than three periods
// by the browser's clock, a warning line under "Written"; a filter box
// above each sortable table and a sort on a click on its column heads
// (numbers, percentages and the Start cells' "data-sort" by value, other
// texts alphabetically; a second click turns the order; the totals row
// stays last). No library, no network. Ends with CR LF.
std::string GlanceScript();

}  // namespace quorin

#endif  // QUORIN_HTML_GLANCE_H_
