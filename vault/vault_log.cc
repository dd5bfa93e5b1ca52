#include "vault/vault_log.h"

#include <string_view>

#include "text/text.h"

namespace quorin {
namespace {

// How many bytes before the read offset are read again to recognise a
// rewritten log: a few lines, costing nothing but their bytes in the read
// that fetches the new ones. A rewrite that left exactly these bytes in
// place would pass for growth; a log rewritten with other content does not.
constexpr size_t kTailBytes = 4096;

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

// Keeps the last kTailBytes of the bytes replayed so far, `replayed` being
// the newest of them.
void KeepTail(std::string_view replayed, std::string& tail) {
  if (replayed.size() >= kTailBytes) {
    tail.assign(replayed.substr(replayed.size() - kTailBytes));
    return;
  }
  tail.append(replayed);
  if (tail.size() > kTailBytes) tail.erase(0, tail.size() - kTailBytes);
}

// The bytes of the log from `progress.offset` on, or empty when it cannot be
// read or the bytes before the offset are no longer those replayed (the log
// was rewritten; `rewritten` is then set).
std::optional<std::string> ReadAfterTail(Platform& platform, const std::string& path,
                                         const VaultLogProgress& progress, bool& rewritten) {
  const std::string& tail = progress.tail;
  std::optional<std::string> bytes = platform.ReadFileFrom(path, progress.offset - tail.size());
  rewritten = bytes && bytes->compare(0, tail.size(), tail) != 0;
  if (!bytes || rewritten) return std::nullopt;
  bytes->erase(0, tail.size());
  return bytes;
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
  KeepTail(added.substr(0, complete), progress.tail);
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
  // A failed log is looked at again only when its size changed, to see
  // whether it was rewritten.
  if (progress.failed && *size == progress.size) return std::nullopt;
  bool rewritten = false;
  std::optional<std::string> added = ReadAfterTail(platform, path, progress, rewritten);
  if (rewritten) {
    progress = VaultLogProgress();
    progress.path = path;
    added = platform.ReadFileFrom(path, 0);
  }
  if (!added) {
    progress = VaultLogProgress();
    return std::nullopt;
  }
  if (progress.failed) {
    progress.size = *size;
    return std::nullopt;
  }
  return ReplayAdded(*added, state);
}

}  // namespace quorin
