#include "html/vault_page.h"

#include <vector>

#include "html/page_tables.h"
#include "net/ip_resolve.h"
#include "text/text.h"

namespace quorin {
namespace {

constexpr char kVaultHeader[] =
    "    <th>Server</th>"
    "    <th>User</th>"
    "    <th>Start</th>"
    "    <th>Computer name</th>"
    "    <th>Host</th>"
    "    <th>LicN</th>";

// The Vault row of one entry, with the client's address looked up.
CheckoutRecord VaultRecord(Platform& platform, const std::string& server,
                           const VaultEntry& entry) {
  CheckoutRecord record;
  record.ServerHost = server;
  record.UserName = entry.User;
  record.StartTime = entry.Word1 + " " + entry.Word2;
  record.UserHost = HostNameFromIp(platform, entry.Host);
  record.ServerPort = entry.UserId;
  record.Linger = entry.License;
  return record;
}

void AppendVaultRow(const CheckoutRecord& r, std::string& text) {
  AppendRow({{r.ServerHost}, {r.UserName}, {r.StartTime}, {r.UserHost}, {r.ServerPort}, {r.Linger}},
            text);
  text += kCrLf;
}

}  // namespace

std::string VaultTable(Platform& platform, Config& config, VaultState& vault,
                       UsageTables& tables) {
  std::string text = TableOpen(kVaultHeader) + kCrLf;
  std::vector<VaultEntry> entries = ReadVaultUsers(platform, config, vault);
  // The licence checkouts are on their pages by now; the table holds the
  // Vault rows from here on, while CheckoutCount still counts the checkouts.
  tables.Checkouts.assign(1, CheckoutRecord());
  for (const VaultEntry& entry : entries) {
    tables.Checkouts.push_back(VaultRecord(platform, config.VaultServer, entry));
  }
  for (size_t i = 1; i < tables.Checkouts.size(); ++i) AppendVaultRow(tables.Checkouts[i], text);
  text += TableClose();
  return text;
}

}  // namespace quorin
