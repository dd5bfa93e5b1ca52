#ifndef QUORIN_VAULT_VAULT_READER_H_
#define QUORIN_VAULT_VAULT_READER_H_

// The module Quorin_Vault: today's Vault licence holders, replayed from the
// Vault server's activity log read over its administrative share.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "logfile/growing_file.h"
#include "platform/platform.h"

namespace quorin {

// One licence held on the Vault server (or one placeholder row).
struct VaultEntry {
  std::string User;     // VaultUser
  std::string Word1;    // VaultWord1: first word of the line (the date)
  std::string Word2;    // VaultWord2: second word (the time)
  std::string License;  // VaultLicense: the key of the entry
  std::string Host;     // VaultHost: the client's address
  std::string UserId;   // VaultUserId

  bool operator==(const VaultEntry& o) const {
    return User == o.User && Word1 == o.Word1 && Word2 == o.Word2 &&
           License == o.License && Host == o.Host && UserId == o.UserId;
  }
};

// How far the reader got in today's log, kept between cycles so that a log
// that has only grown is read from where the last cycle stopped.
struct VaultLogProgress {
  GrowingFile file;              // the log read last and how far
  bool failed = false;           // a complete line failed to parse
  std::vector<VaultEntry> held;  // licences held after the last complete line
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
  VaultLogProgress progress;
};

// The fields of a placeholder entry other than its User, and the User of
// the one that says nobody holds a licence today.
inline constexpr char kVaultPlaceholderField[] = "----";
inline constexpr char kNoVaultUsersLogged[] = "No Vault Users Logged";

// Today's Vault licence holders, replayed from the Vault server's activity
// log "AVFS-log-yyyymmdd.txt" (or, when that is missing, "vlog-yyyymmdd.txt")
// in the folder "\\" + VaultServer + "\" + VaultStore; or one placeholder
// entry: "No Vault Users Logged" (nobody holds one), "No Vault Data file"
// (the log cannot be read to its end, or a line of it fails to parse), or
// "----" in every field when no server is configured or its "C$" share
// cannot be listed (`VaultServer` is then "No Vault Server"). Fills in the
// default VaultStore when it is empty. Never fails otherwise.
std::vector<VaultEntry> ReadVaultUsers(Platform& platform, Config& config, VaultState& state);

// Sets the six module-wide texts from one log line: the first two words
// (pieces between single blanks) and the values of the keys "username",
// "license", "userid" and "host". False when a key it finds has no ")"
// after it or lies beyond the readable part of the line; the texts set
// before that key keep their new values.
bool ParseVaultLogLine(std::string_view line, VaultState& state);

// The text after `key` (letter case ignored) and the one character after it,
// up to the next ")"; "***" when the line lacks the key. Empty optional when
// no ")" follows, or when the value starts or its ")" stands beyond position
// 32,767 of the line.
std::optional<std::string> VaultFieldValue(std::string_view line, std::string_view key);

// Replays one log line into `held`: a line with "Acquired" (any letter case)
// adds its licence unless one with the same licence (letter case ignored) is
// held; a line with "Releasing" then removes the entry with its licence.
// False when the line fails to parse; `held` may then be half changed.
bool ReplayVaultLine(std::string_view line, VaultState& state, std::vector<VaultEntry>& held);

// The entries in their text form: six fields each followed by "#", every
// entry closed by "|". Only for showing; nothing parses it back.
std::string VaultUserListText(const std::vector<VaultEntry>& entries);

}  // namespace quorin

#endif  // QUORIN_VAULT_VAULT_READER_H_
