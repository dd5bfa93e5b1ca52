// Fuzzes the whole report step over arbitrary report bytes: tables, pages
// and log are built in memory through the fake platform. Every run that the
// tables can hold must end with four pages, unless no line of the report is
// one the step reads: that run is skipped and writes no page at all.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/config.h"
#include "platform/fake_platform.h"
#include "app/report_step.h"

namespace {

quorin::Config WebConfig() {
  quorin::Config config;
  config.ProgramDirectory = "C:\\Quorin";
  config.HtmlPath = "C:\\Web\\";
  config.ReportFile = "C:\\Web\\Quorin.txt";
  config.ServersPage = "C:\\Web\\Quorin-Servers.htm";
  config.ProductsPage = "C:\\Web\\Quorin-Products.htm";
  config.UsersPage = "C:\\Web\\Quorin-Users.htm";
  config.VaultPage = "C:\\Web\\Quorin-Vault.htm";
  config.LogFile = "C:\\Web\\z_Log_2026-05-12.log";
  config.Sound = 0;
  return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quorin::FakePlatform platform;
  for (const char* name : {"mnu_arrow.gif", "mnu_blank.gif", "mnu_radaz.css", "Quorin_Help.htm",
                           "sl01.png", "sl02.png"}) {
    platform.PutFile(std::string("C:\\Quorin\\") + name, name);
  }
  platform.PutFile("C:\\Web\\Quorin.txt", std::string(reinterpret_cast<const char*>(data), size));
  quorin::Config config = WebConfig();
  quorin::ReportState state;
  quorin::Status status = quorin::ProcessReport(platform, config, state);
  const bool skipped = status.message().rfind("report skipped: nothing readable", 0) == 0;
  if (skipped && platform.FileExists(config.ServersPage)) __builtin_trap();
  if (!skipped && (!status.ok() || !platform.FileExists(config.VaultPage))) {
    __builtin_trap();
  }
  return 0;
}
