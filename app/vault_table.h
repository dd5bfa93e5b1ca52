#ifndef QUORIN_APP_VAULT_TABLE_H_
#define QUORIN_APP_VAULT_TABLE_H_

#include <optional>
#include <string>

#include "config/config.h"
#include "platform/platform.h"
#include "report/usage_tables.h"
#include "vault/vault_reader.h"

namespace quorin {

// The Vault table: header row, then one row a line per Vault entry in list
// order with the client's computer name resolved, then "</table><BR>" CR LF.
// Refills `tables.Checkouts` with the Vault rows; CheckoutCount is left
// counting the licence checkouts.
std::string VaultTable(Platform& platform, Config& config, VaultState& vault,
                       UsageTables& tables);

// The number of licences on the Vault table that VaultTable left in
// `tables.Checkouts`: 0 when its one row says nobody holds one, empty when
// its row is another placeholder (no Vault server reached, its log not
// read).
std::optional<size_t> VaultLicencesHeld(const UsageTables& tables);

}  // namespace quorin

#endif  // QUORIN_APP_VAULT_TABLE_H_
