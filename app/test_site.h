#ifndef QUORIN_APP_TEST_SITE_H_
#define QUORIN_APP_TEST_SITE_H_

// The site the report step's tests run: a program in C:\Quorin with its
// support files, writing its pages and the log of 2026-05-12 into C:\Html.

#include <string>
#include <string_view>

#include "config/config.h"
#include "platform/fake_platform.h"

namespace quorin {

inline constexpr const char* kSupportFiles[] = {"mnu_arrow.gif",   "mnu_blank.gif", "mnu_radaz.css",
                                                "Quorin_Help.htm", "sl01.png",      "sl02.png"};

inline Config TestSiteConfig() {
  Config config;
  config.ProgramDirectory = "C:\\Quorin";
  config.HtmlPath = "C:\\Html\\";
  config.ReportFile = "C:\\Html\\Quorin.txt";
  config.ServersPage = "C:\\Html\\Quorin-Servers.htm";
  config.ProductsPage = "C:\\Html\\Quorin-Products.htm";
  config.UsersPage = "C:\\Html\\Quorin-Users.htm";
  config.VaultPage = "C:\\Html\\Quorin-Vault.htm";
  config.LogFile = "C:\\Html\\z_Log_2026-05-12.log";
  return config;
}

// Puts the support files into the program directory: empty, or each holding
// `tag` and its own name.
inline void PutSupportFiles(FakePlatform& platform, std::string_view tag = {}) {
  for (const char* name : kSupportFiles) {
    platform.PutFile("C:\\Quorin\\" + std::string(name),
                     tag.empty() ? std::string() : std::string(tag) + name);
  }
}

}  // namespace quorin

#endif  // QUORIN_APP_TEST_SITE_H_
