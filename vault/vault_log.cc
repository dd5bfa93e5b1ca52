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

// Replays `added`, the bytes of the log after its last complete line. Its
// complete lines move the progress on; the unfinished last line is replayed
// on a copy.
std::optional<std::vector<VaultEntry>> ReplayAdded(std::string_view added, VaultState& state) {
  VaultLogProgress& progress = state.progress;
  const size_t complete = ConsumeCompleteLines(added, progress.file);
  if (!ReplayLines(added.substr(0, complete), state, progress.held)) {
    progress.failed = true;
    return std::nullopt;
  }
  std::vector<VaultEntry> held = progress.held;
  if (!ReplayLines(added.substr(complete), state, held)) return std::nullopt;
  return held;
}

// True when the log failed before and is as it was then: a failed log is
// looked at again only when its size changed, to see whether it was
// rewritten.
bool StillFailed(Platform& platform, const std::string& path, const VaultLogProgress& progress) {
  if (!progress.failed || path != progress.file.path) return false;
  std::optional<uint64_t> size = platform.FileSize(path);
  return size && *size == progress.file.size;
}

}  // namespace

std::optional<std::vector<VaultEntry>> ReplayVaultLog(Platform& platform,
                                                      const std::string& path,
                                                      VaultState& state) {
  VaultLogProgress& progress = state.progress;
  if (StillFailed(platform, path, progress)) return std::nullopt;
  std::string added;
  const Growth growth = ReadAddedBytes(platform, path, progress.file, added);
  if (growth != Growth::kGrown) {
    progress.failed = false;
    progress.held.clear();
  }
  if (growth == Growth::kMissing || progress.failed) return std::nullopt;
  return ReplayAdded(added, state);
}

}  // namespace quorin
