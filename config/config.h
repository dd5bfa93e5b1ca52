#ifndef QUORIN_CONFIG_CONFIG_H_
#define QUORIN_CONFIG_CONFIG_H_

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/status.h"

namespace quorin {

// The settings of Quorin.ini and every path derived from them. ReadConfig
// rewrites them at the start of every cycle; a key that is absent keeps its
// previous value (Sound and Logging fall back to 1).
struct Config {
  int32_t DelayMs = 0;      // "Delay:" seconds, as ms: query to report
  int32_t IntervalMs = 0;   // "Interval:" seconds, as ms: report to next cycle
  int16_t Sound = 1;        // "Sound:" beep when greater than 0
  int16_t Logging = 1;      // "Logging:" usage log when greater than 0
  std::string ServerList;   // "Servers:" the server argument of lmstat
  std::string VaultServer;  // "VaultServer:" host of the Vault server
  std::string VaultStore;   // "VaultStore:" log folder on the Vault server
  std::string HtmlPath;     // "HtmlPath:" absolute, always ends in the separator
  std::string UncRoot = "/mnt";  // "UncRoot:" where UNC shares are mounted (POSIX)
  // Optional keys for what goes beyond the four pages and the log. Each
  // falls back to its default when the key is absent, so removing the line
  // switches its feature off again at the next cycle.
  int32_t TimeoutMs = 300000;  // "Timeout:" seconds a query may run before it is ended
  int16_t History = 0;         // "History:" days on the HISTORY page; 0: no history
  int16_t ServerState = 0;     // "ServerState:" greater than 0: State column on SERVERS
  std::string MetricsFile;     // "Metrics:" the Prometheus text file; empty: none
  int16_t Expiry = 0;          // "Expiry:" days of warning; 0: no Expires column
  std::string DebugLog;        // "DebugLog:" licence server debug logs; empty: no DENIALS
  int16_t Glance = 0;          // "Glance:" greater than 0: free seats, sorting, page age

  std::string ProgramDirectory;  // no trailing separator
  std::string IniFile;
  std::string ReportFile;
  std::string BatchFile;
  std::string ServersPage;
  std::string ProductsPage;
  std::string UsersPage;
  std::string VaultPage;
  std::string DenialsPage;
  std::string LogFile;  // empty until an "HtmlPath:" line has been read
};

// Reads Quorin.ini from the program directory into `config`. A relative
// "HtmlPath:" or "Metrics:" is taken relative to the program directory, so
// every derived path is absolute; without an "HtmlPath:" line the program
// directory is the HTML directory and no usage log is written.
// A number is written in decimal, blanks and tabs around it allowed: Delay,
// Interval and Timeout in seconds with an optional fraction ("2.5"), the
// other number keys as whole numbers. On Windows a "Servers:" value may not
// hold a character that cmd.exe reads as syntax (& | < > ^ % or a double
// quote). Fails when the file is missing or unreadable, a number is not of
// that form or does not fit its value, or the server list is refused; the
// message names the file or the key. On failure `config` is left as it was,
// so a running program keeps its last good configuration whole.
Status ReadConfig(Platform& platform, Config& config);

// The usage log of the day of `when` in the HTML directory `html_path`
// (which ends with its separator): "z_Log_yyyy-mm-dd.log".
std::string DailyLogFile(const std::string& html_path, const DateTime& when);

// Creates the missing directories of `path`, top down. A path without a
// separator, or one that exists, is left alone. Fails when a level cannot be
// created.
Status EnsureDirectory(Platform& platform, const std::string& path);

}  // namespace quorin

#endif  // QUORIN_CONFIG_CONFIG_H_
