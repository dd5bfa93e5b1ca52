#ifndef QUORIN_VAULT_VAULT_READER_H_
#define QUORIN_VAULT_VAULT_READER_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/config.h"
#include "platform/platform.h"

namespace quorin {

// One licence held on the Vault server (or one placeholder row).
struct VaultEntry {
  std::string User;     // VaultUser
  std::string Word1;    // VaultWord1: first word of the line (the date)
  std::string Word2;    // VaultWord2: second word (the time)
  std::string License;  // VaultLicense
  std::string Host;     // VaultHost: the client's address
  std::string UserId;   // VaultUserId
};

// The module-wide texts of the last parsed log line, and what the reader
// keeps between cycles.
struct VaultState {
  std::string VaultWord1;
  std::string VaultWord2;
  std::string VaultUser;
  std::string VaultLicense;
  std::string VaultUserId;
  std::string VaultHost;
};

// Today's Vault licence holders, replayed from the Vault server's activity
// log; or one placeholder entry: "No Vault Users Logged" (nobody holds one),
// "No Vault Data file" (the log cannot be read to its end), or "----" in
// every field when no server is configured or reachable (`VaultServer` is
// then "No Vault Server"). Fills in the default VaultStore when it is empty.
std::vector<VaultEntry> ReadVaultUsers(Platform& platform, Config& config, VaultState& state);

// Sets the six module-wide texts from one log line. Fails when a key it
// finds has no ")" after it.
bool ParseVaultLogLine(std::string_view line, VaultState& state);

// The text after `key` (letter case ignored) and the one character after it,
// up to the next ")"; "***" when the line lacks the key; empty optional when
// no ")" follows.
std::optional<std::string> VaultFieldValue(std::string_view line, std::string_view key);

// The entries in their text form: six fields each followed by "#", every
// entry closed by "|".
std::string VaultUserListText(const std::vector<VaultEntry>& entries);

}  // namespace quorin

#endif  // QUORIN_VAULT_VAULT_READER_H_
