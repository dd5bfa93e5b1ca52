#include "html/vault_page.h"

// Stub: replaced by the real implementation.
namespace quorin {
std::string VaultTable(Platform&, Config&, VaultState&, UsageTables&) { return {}; }
}  // namespace quorin
