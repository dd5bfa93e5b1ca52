#ifndef QUORIN_HTML_PAGE_TABLES_H_
#define QUORIN_HTML_PAGE_TABLES_H_

#include <string>

#include "report/usage_tables.h"

namespace quorin {

// The Servers table on one line, ending in CR LF.
std::string ServersTable(const UsageTables& tables);

// The Products table on one line, ending in CR LF (features sorted already).
std::string ProductsTable(const UsageTables& tables);

// The Users table's opening and header row, ending in CR LF.
std::string UsersTableHead();

// One row a line for every shown checkout (checkouts sorted already). Package
// checkouts are folded into the next row shown; an empty Linger becomes "/"
// in the table itself. Each shown checkout's log line is appended to
// `log_text`, which is emptied first.
std::string UsersTableRows(UsageTables& tables, std::string& log_text);

// "</table><BR>" CR LF.
std::string TableClose();

// A header row: the table's opening text, "  <tr>", `cells`, "  </tr>".
std::string TableOpen(const std::string& header_cells);

// "    <td>" + escaped value + "</td>".
std::string Cell(const std::string& value);

}  // namespace quorin

#endif  // QUORIN_HTML_PAGE_TABLES_H_
