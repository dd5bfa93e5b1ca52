/*
 * Builds a throwaway site on the real file system for the benches. TempDirectory makes a uniquely
 * named directory and deletes it, with everything in it, when it is destroyed. BenchSite derives
 * its Config from that directory's path, then creates the program and HTML directories and copies
 * the support files from the source tree's data directory. Members are built in declaration order,
 * so directory_ exists before config_ reads its path. PutReport and RemoveLog then stage the
 * report and clear the day's log between steps.
 */
#include "tests/bench/bench_site.h"

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "text/calendar.h"

namespace quorin {
namespace bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSupportFiles[] = {"mnu_arrow.gif",   "mnu_blank.gif", "mnu_radaz.css",
                                         "Quorin_Help.htm", "sl01.png",      "sl02.png"};

// The paths ReadConfig derives from "HtmlPath: <html>".
Config SiteConfig(Platform& platform, const std::string& root) {
  Config config;
  config.Sound = 0;
  config.Logging = 1;
  config.ProgramDirectory = root + "/program";
  config.IniFile = config.ProgramDirectory + "/Quorin.ini";
  config.HtmlPath = root + "/html/";
  config.ServersPage = config.HtmlPath + "Quorin-Servers.htm";
  config.ProductsPage = config.HtmlPath + "Quorin-Products.htm";
  config.UsersPage = config.HtmlPath + "Quorin-Users.htm";
  config.VaultPage = config.HtmlPath + "Quorin-Vault.htm";
  config.ReportFile = config.HtmlPath + "Quorin.txt";
  config.BatchFile = config.HtmlPath + "Quorin.bat";
  // The date comes from platform.Now() once, at construction, so a site kept past midnight still
  // names the earlier day's log.
  config.LogFile = config.HtmlPath + "z_Log_" + FormatIsoDate(platform.Now()) + ".log";
  return config;
}

}  // namespace

TempDirectory::TempDirectory(const std::string& name) {
  // A name of its own each time, so that two benches at once keep apart.
  std::string pattern = (fs::temp_directory_path() / ("quorin-bench-" + name + ".XXXXXX")).string();
  // mkdtemp overwrites the six X's in the string's own buffer, so pattern then holds the created
  // path.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot make " + pattern);
  }
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  // Errors are swallowed because a destructor must not throw.
  fs::remove_all(path_, ignored);
}

BenchSite::BenchSite(Platform& platform, const std::string& name)
    : directory_(name), config_(SiteConfig(platform, directory_.path())) {
  fs::create_directories(config_.ProgramDirectory);
  fs::create_directories(config_.HtmlPath);
  for (const char* file : kSupportFiles) {
    // The directory is fresh, so copy_file's default refusal to overwrite cannot trip.
    fs::copy_file(fs::path(QUORIN_SOURCE_DIR) / "data" / file,
                  fs::path(config_.ProgramDirectory) / file);
  }
}

void BenchSite::PutReport(const std::string& report) const {
  // Binary mode writes the bytes unchanged, and the temporary stream flushes and closes at the end
  // of the statement.
  std::ofstream(config_.ReportFile, std::ios::binary) << report;
}

void BenchSite::RemoveLog() const {
  std::error_code ignored;
  fs::remove(config_.LogFile, ignored);
}

size_t FileBytes(const std::string& path) {
  std::error_code error;
  uintmax_t size = fs::file_size(path, error);
  // Any error, whether the file is missing or is not a regular file, yields 0, so an empty file
  // and an absent one look alike.
  return error ? 0 : static_cast<size_t>(size);
}

}  // namespace bench
}  // namespace quorin
