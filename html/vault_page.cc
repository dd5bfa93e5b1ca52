/*
 * Builds the HTML text of the Vault table: TableOpen with a fixed header row and CR LF, then one
 * row per checkout record, each followed by CR LF, then TableClose.
 */
#include "html/vault_page.h"

#include "html/page_tables.h"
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

void AppendVaultRow(const CheckoutRecord& r, std::string& text) {
  AppendRow({{r.ServerHost}, {r.UserName}, {r.StartTime}, {r.UserHost}, {r.ServerPort}, {r.Linger}},
            text);
  text += kCrLf;
}

}  // namespace

std::string VaultTableText(const UsageTables& tables) {
  std::string text = TableOpen(kVaultHeader) + kCrLf;
  // Rows start at index 1, so index 0 of Checkouts is never written; with one record or none, the
  // text is the header and close alone.
  for (size_t i = 1; i < tables.Checkouts.size(); ++i) AppendVaultRow(tables.Checkouts[i], text);
  text += TableClose();
  return text;
}

}  // namespace quorin
