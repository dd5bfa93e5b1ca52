#include "app/vault_table.h"

#include <vector>

#include "html/vault_page.h"
#include "net/ip_resolve.h"

namespace quorin {
namespace {

// The Vault row of one entry, with the client's address looked up.
// Its texts are kept in `store`, as the entries go at the end of the step.
CheckoutRecord VaultRecord(Platform& platform, const std::string& server,
                           const VaultEntry& entry, TextStore& store) {
  CheckoutRecord record;
  record.ServerHost = store.Keep(server);
  record.UserName = store.Keep(entry.User);
  record.StartTime = store.Keep({entry.Word1, " ", entry.Word2});
  record.UserHost = store.Keep(HostNameFromIp(platform, entry.Host));
  record.ServerPort = store.Keep(entry.UserId);
  record.Linger = store.Keep(entry.License);
  return record;
}

}  // namespace

std::string VaultTable(Platform& platform, Config& config, VaultState& vault,
                       UsageTables& tables) {
  std::vector<VaultEntry> entries = ReadVaultUsers(platform, config, vault);
  // The licence checkouts are on their pages by now; the table holds the
  // Vault rows from here on, while CheckoutCount still counts the checkouts.
  tables.Checkouts.assign(1, CheckoutRecord());
  for (const VaultEntry& entry : entries) {
    tables.Checkouts.push_back(VaultRecord(platform, config.VaultServer, entry, tables.Texts));
  }
  return VaultTableText(tables);
}

std::optional<size_t> VaultLicencesHeld(const UsageTables& tables) {
  size_t held = 0;
  bool nobody = false;
  for (size_t i = 1; i < tables.Checkouts.size(); ++i) {
    const CheckoutRecord& row = tables.Checkouts[i];
    if (row.Linger != kVaultPlaceholderField) {
      ++held;
    } else if (row.UserName == kNoVaultUsersLogged) {
      nobody = true;
    }
  }
  if (held == 0 && !nobody) return std::nullopt;
  return held;
}

}  // namespace quorin
