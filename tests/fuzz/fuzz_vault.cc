// Fuzzes the Vault log replay over arbitrary log bytes, in memory. The first
// byte splits the input into a log read in one cycle and what is appended
// before the next, so the incremental reading is fuzzed too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/config.h"
#include "platform/fake_platform.h"
#include "vault/vault_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
  quorin::FakePlatform platform;
  platform.MakeDirectories("\\\\vault\\C$");
  const std::string log =
      "\\\\vault\\\\c$\\ProgramData\\Autodesk\\VaultServer\\FileStore\\AVFS-log-20260512.txt";
  platform.PutFile(log, bytes.substr(0, cut));
  quorin::Config config;
  config.VaultServer = "vault";
  quorin::VaultState state;
  quorin::ReadVaultUsers(platform, config, state);
  platform.files[log] = bytes;
  std::vector<quorin::VaultEntry> grown = quorin::ReadVaultUsers(platform, config, state);
  // The incremental read must agree with a fresh replay of the whole log.
  quorin::VaultState fresh_state;
  quorin::Config fresh_config;
  fresh_config.VaultServer = "vault";
  std::vector<quorin::VaultEntry> fresh = quorin::ReadVaultUsers(platform, fresh_config, fresh_state);
  if (quorin::VaultUserListText(grown) != quorin::VaultUserListText(fresh)) __builtin_trap();
  return 0;
}
