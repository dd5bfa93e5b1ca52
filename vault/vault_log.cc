#include "vault/vault_log.h"

#include <string_view>

#include "text/text.h"

namespace quorin {
namespace {

// Replays every line of `text`; false at the first line that fails.
bool ReplayLines(std::string_view text, VaultState& state, std::vector<VaultEntry>& held) {
  bool ok = true;
  ForEachLine(text, [&](std::string_view line) {
    if (ok) ok = ReplayVaultLine(line, state, held);
  });
  return ok;
}

// Length of the complete lines at the start of `text`: up to and including
// its last CR or LF.
size_t CompleteLength(std::string_view text) {
  size_t last = text.find_last_of("\r\n");
  return last == std::string_view::npos ? 0 : last + 1;
}

// Replays `added`, the bytes of the log from `progress.offset` on. Its
// complete lines move the progress on; the unfinished last line is replayed
// on a copy. A CR LF split between two reads leaves an empty line at the
// start of the next piece, which the replay passes over.
std::optional<std::vector<VaultEntry>> ReplayAdded(std::string_view added, VaultState& state) {
  VaultLogProgress& progress = state.progress;
  size_t complete = CompleteLength(added);
  progress.size = progress.offset + added.size();
  progress.offset += complete;
  if (!ReplayLines(added.substr(0, complete), state, progress.held)) {
    progress.failed = true;
    return std::nullopt;
  }
  std::vector<VaultEntry> held = progress.held;
  if (!ReplayLines(added.substr(complete), state, held)) return std::nullopt;
  return held;
}

}  // namespace

std::optional<std::vector<VaultEntry>> ReplayVaultLog(Platform& platform,
                                                      const std::string& path,
                                                      VaultState& state) {
  VaultLogProgress& progress = state.progress;
  std::optional<uint64_t> size = platform.FileSize(path);
  if (!size || path != progress.path || *size < progress.size) {
    progress = VaultLogProgress();
    progress.path = path;
  }
  if (!size) return std::nullopt;
  if (progress.failed) {
    progress.size = *size;
    return std::nullopt;
  }
  std::optional<std::string> added = platform.ReadFileFrom(path, progress.offset);
  if (!added) {
    progress = VaultLogProgress();
    return std::nullopt;
  }
  return ReplayAdded(*added, state);
}

}  // namespace quorin
