#ifndef QUORIN_HTML_VAULT_PAGE_H_
#define QUORIN_HTML_VAULT_PAGE_H_

#include <string>

#include "report/usage_tables.h"

namespace quorin {

// The Vault table from the Vault rows in `tables.Checkouts` (places 1 on):
// header row, one row a line, then "</table><BR>" CR LF.
std::string VaultTableText(const UsageTables& tables);

}  // namespace quorin

#endif  // QUORIN_HTML_VAULT_PAGE_H_
