#ifndef QUORIN_VAULT_VAULT_LOG_H_
#define QUORIN_VAULT_VAULT_LOG_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "vault/vault_reader.h"

namespace quorin {

// The licences held now according to the Vault log at `path`, replayed line
// by line (lines end at CR, CR LF or LF). When `state.progress` holds this
// same file and the file has only grown since, just the bytes after its last
// complete line are read and replayed; a different file, or one that shrank
// or was rewritten, is read from its start. A rewrite is recognised by the
// last few KiB already replayed (read again with the new bytes, in the same
// read): when they changed, the file is replayed whole. A last line without
// its line end counts for this result but is replayed again once it is
// complete. The result always equals
// a replay of the whole file as it is now.
//
// Empty when the file cannot be read or a line fails to parse. A failing
// complete line keeps the result empty on every later call for the same
// file until it shrinks, as it stays in the file.
std::optional<std::vector<VaultEntry>> ReplayVaultLog(Platform& platform,
                                                      const std::string& path,
                                                      VaultState& state);

}  // namespace quorin

#endif  // QUORIN_VAULT_VAULT_LOG_H_
