#include "vault/vault_reader.h"

// Stub: replaced by the real implementation.
namespace quorin {
std::vector<VaultEntry> ReadVaultUsers(Platform&, Config&, VaultState&) { return {}; }
bool ParseVaultLogLine(std::string_view, VaultState&) { return true; }
std::optional<std::string> VaultFieldValue(std::string_view, std::string_view) { return std::nullopt; }
std::string VaultUserListText(const std::vector<VaultEntry>&) { return {}; }
}  // namespace quorin
