#ifndef QUORIN_HTML_PAGE_TABLES_H_
#define QUORIN_HTML_PAGE_TABLES_H_

#include <initializer_list>
#include <string>
#include <string_view>

#include "report/usage_tables.h"
#include "text/calendar.h"

namespace quorin {

// The tables are appended straight to the page text (the Append forms), so
// that a page of thousands of rows is built in one string; the forms that
// return a text give the same bytes on their own.

// The Servers table on one line, ending in CR LF. With `show_state` it has
// a fourth column, State, with each server's ServerStateText, and a row
// for each listed server the report does not show (tables.Unreported).
void AppendServersTable(const UsageTables& tables, std::string& page, bool show_state = false);
std::string ServersTable(const UsageTables& tables, bool show_state = false);

// What the Products table's last column, Expires, needs: the platform's
// short date form, today (days since 1970-01-01) and how many days ahead an
// expiry is marked.
struct ExpiresColumn {
  const DateFormatter& formats;
  int64_t today = 0;
  int32_t warn_days = 0;
};

// The Expires cell of a feature's expiry text: its date in the short form,
// or "permanent"; a date within `warn_days` of today is marked " (in N
// days)", one passed " (expired)". Empty when the report gave none, and
// the text as it stands when it is no date.
std::string ExpiresText(std::string_view expiry, const ExpiresColumn& column);

// The Products table on one line, ending in CR LF (features sorted already).
// With `expires`, the rows end with the Expires column.
void AppendProductsTable(const UsageTables& tables, std::string& page,
                         const ExpiresColumn* expires = nullptr);
std::string ProductsTable(const UsageTables& tables);

// The Users table's opening and header row, ending in CR LF.
std::string UsersTableHead();

// One row a line for every shown checkout (checkouts sorted already). A
// package checkout is named on a row of the same user and host, or shown on
// its own when there is none (PlacePackages); an empty Linger becomes "/"
// in the table itself. Each shown checkout's log line is appended to
// `log_text`, which is emptied first.
void AppendUsersTableRows(UsageTables& tables, std::string& page, std::string& log_text);
std::string UsersTableRows(UsageTables& tables, std::string& log_text);

// "</table><BR>" CR LF.
std::string TableClose();

// The line under the USERS table of a report read only up to the tables'
// limit of `most` records of one kind, saying how many checkouts it leaves
// out, ending in CR LF.
std::string LeftOutLine(int64_t checkouts, int32_t most);

// A header row: the table's opening text, "  <tr>", `cells`, "  </tr>".
std::string TableOpen(const std::string& header_cells);

// "    <td>" + escaped value + "</td>".
std::string Cell(std::string_view value);

// The markup around the cells of a row: the row opens with its first cell,
// and one piece closes a cell and opens the next. For rows with a cell of
// markup of its own (a chart), which AppendRow would escape.
constexpr std::string_view kRowStart = "  <tr>    <td>";
constexpr std::string_view kBetweenCells = "</td>    <td>";
constexpr std::string_view kRowEnd = "</td>  </tr>";

// The pieces of one cell's text, run together.
using CellPieces = std::initializer_list<std::string_view>;

// Appends a row of at least one cell: "  <tr>", each cell as Cell writes
// it, "  </tr>", with each piece escaped. For the small tables; the
// PRODUCTS and USERS rows are written by code of their own.
void AppendRow(std::initializer_list<CellPieces> cells, std::string& page);

}  // namespace quorin

#endif  // QUORIN_HTML_PAGE_TABLES_H_
