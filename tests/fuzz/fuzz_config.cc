// Fuzzes ReadConfig over arbitrary Quorin.ini bytes, in memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/config.h"
#include "platform/fake_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quorin::FakePlatform platform;
  platform.env["APPDATA"] = "C:\\Users\\a\\AppData";
  platform.files["C:\\Quorin\\Quorin.ini"] = std::string(reinterpret_cast<const char*>(data), size);
  quorin::Config config;
  const bool read = quorin::ReadConfig(platform, config).ok();
  // A refused file leaves the settings as they were; an accepted one keeps
  // the paths derived and the delay non-negative.
  if (!read) {
    if (!config.IniFile.empty() || !config.HtmlPath.empty()) __builtin_trap();
    return 0;
  }
  if (config.DelayMs < 0 || config.IniFile != "C:\\Quorin\\Quorin.ini" || config.HtmlPath.empty()) {
    __builtin_trap();
  }
  return 0;
}
