#include "html/page_tables.h"

// Stub: replaced by the real implementation.
namespace quorin {
std::string ServersTable(const UsageTables&) { return {}; }
std::string ProductsTable(const UsageTables&) { return {}; }
std::string UsersTableHead() { return {}; }
std::string UsersTableRows(UsageTables&, std::string&) { return {}; }
std::string TableClose() { return {}; }
std::string TableOpen(const std::string&) { return {}; }
std::string Cell(const std::string&) { return {}; }
}  // namespace quorin
