#include "vault/vault_reader.h"

#include <algorithm>

#include "text/calendar.h"
#include "text/text.h"
#include "vault/vault_log.h"

namespace quorin {
namespace {

constexpr char kDefaultVaultStore[] = "\\c$\\ProgramData\\Autodesk\\VaultServer\\FileStore";
constexpr char kNoVaultServer[] = "No Vault Server";
constexpr char kMissingKey[] = "***";

// Only the first 32,767 characters of a log line are read: a value that
// ends (and so one that starts) beyond them fails the line, as a key without
// its ")" does.
constexpr size_t kLastReadablePosition = 32767;

// A row that stands for no licence: `user` and "----" in the other fields.
VaultEntry Placeholder(const std::string& user) {
  const std::string field = kVaultPlaceholderField;
  return VaultEntry{user, field, field, field, field, field};
}

std::vector<VaultEntry>::iterator FindLicense(std::vector<VaultEntry>& held,
                                              const std::string& license) {
  return std::find_if(held.begin(), held.end(), [&](const VaultEntry& entry) {
    return EqualsNoCase(entry.License, license);
  });
}

// The first two pieces of the line between single blanks (the date and the
// time); the second is empty when the line has no blank.
void ReadFirstWords(std::string_view line, VaultState& state) {
  const size_t blank = line.find(' ');
  state.VaultWord1 = line.substr(0, blank);
  if (blank == std::string_view::npos) {
    state.VaultWord2.clear();
    return;
  }
  const std::string_view rest = line.substr(blank + 1);
  state.VaultWord2 = rest.substr(0, rest.find(' '));
}

VaultEntry EntryOf(const VaultState& state) {
  return VaultEntry{state.VaultUser,    state.VaultWord1, state.VaultWord2,
                    state.VaultLicense, state.VaultHost,  state.VaultUserId};
}

// "AVFS-log-yyyymmdd.txt" in the server's log folder, or "vlog-yyyymmdd.txt"
// when the first is missing. The folder text goes to the file system as
// built, including the doubled backslash the default store gives.
std::string TodaysLogPath(Platform& platform, const Config& config) {
  std::string date = FormatCompactDate(platform.Now());
  std::string folder = "\\\\" + config.VaultServer + "\\" + config.VaultStore;
  std::string path = folder + "\\AVFS-log-" + date + ".txt";
  if (platform.FileExists(path)) return path;
  return folder + "\\vlog-" + date + ".txt";
}

// True when a server is configured and its administrative share answers.
bool VaultServerReachable(Platform& platform, const Config& config) {
  if (config.VaultServer.empty()) return false;
  return platform.CanListDirectory("\\\\" + config.VaultServer + "\\C$\\");
}

}  // namespace

std::optional<std::string> VaultFieldValue(std::string_view line, std::string_view key) {
  size_t at = FindNoCase(line, key);
  if (at == 0) return std::string(kMissingKey);
  size_t start = at + key.size() + 1;  // one character after the key is skipped
  size_t close = Find(line, ")", start);
  if (close == 0 || close > kLastReadablePosition) return std::nullopt;
  return std::string(line.substr(start - 1, close - start));
}

bool ParseVaultLogLine(std::string_view line, VaultState& state) {
  struct Key {
    const char* name;
    std::string VaultState::*field;
  };
  static const Key kKeys[] = {{"username", &VaultState::VaultUser},
                              {"license", &VaultState::VaultLicense},
                              {"userid", &VaultState::VaultUserId},
                              {"host", &VaultState::VaultHost}};
  ReadFirstWords(line, state);
  for (const Key& key : kKeys) {
    std::optional<std::string> value = VaultFieldValue(line, key.name);
    if (!value) return false;
    state.*key.field = std::move(*value);
  }
  return true;
}

bool ReplayVaultLine(std::string_view line, VaultState& state, std::vector<VaultEntry>& held) {
  if (FindNoCase(line, "Acquired") != 0) {
    if (!ParseVaultLogLine(line, state)) return false;
    if (FindLicense(held, state.VaultLicense) == held.end()) held.push_back(EntryOf(state));
  }
  if (FindNoCase(line, "Releasing") != 0) {
    if (!ParseVaultLogLine(line, state)) return false;
    auto entry = FindLicense(held, state.VaultLicense);
    if (entry != held.end()) held.erase(entry);
  }
  return true;
}

std::string VaultUserListText(const std::vector<VaultEntry>& entries) {
  std::string text;
  for (const VaultEntry& e : entries) {
    for (const std::string* field : {&e.User, &e.Word1, &e.Word2, &e.License, &e.Host, &e.UserId}) {
      text += *field + "#";
    }
    text += "|";
  }
  return text;
}

std::vector<VaultEntry> ReadVaultUsers(Platform& platform, Config& config, VaultState& state) {
  if (config.VaultStore.empty()) config.VaultStore = kDefaultVaultStore;
  if (!VaultServerReachable(platform, config)) {
    config.VaultServer = kNoVaultServer;
    return {Placeholder(kVaultPlaceholderField)};
  }
  std::optional<std::vector<VaultEntry>> held =
      ReplayVaultLog(platform, TodaysLogPath(platform, config), state);
  if (!held) return {Placeholder("No Vault Data file")};
  if (held->empty()) return {Placeholder(kNoVaultUsersLogged)};
  return *held;
}

}  // namespace quorin
