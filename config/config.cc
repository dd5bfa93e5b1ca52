#include "config/config.h"

#include <optional>
#include <string_view>
#include <utility>

#include "text/text.h"

namespace quorin {
namespace {

// True for `c` a blank or a tab, which may stand around a number.
bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// True when `value`, blanks and tabs around it aside, is a decimal number:
// an optional sign, digits and, with `fraction`, at most one "." among
// them ("2.5", ".5", "-1"), at least one digit. Anything else is refused:
// an empty value, a word ("abc", "yes"), text after the number ("10
// seconds", "10s"), an exponent ("1e9") or a hexadecimal "&H10".
bool IsNumberText(std::string_view value, bool fraction) {
  size_t begin = 0, end = value.size();
  while (begin < end && IsBlankOrTab(value[begin])) ++begin;
  while (end > begin && IsBlankOrTab(value[end - 1])) --end;
  if (begin < end && (value[begin] == '+' || value[begin] == '-')) ++begin;
  bool digit = false, point = false;
  for (size_t i = begin; i < end; ++i) {
    if (IsDigitChar(value[i])) {
      digit = true;
    } else if (value[i] == '.' && fraction && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

Status NotANumber(const std::string& key, const std::string& value, bool fraction) {
  return Status::Error("the value of \"" + key + "\" is not " +
                       (fraction ? "a number" : "a whole number") + ": \"" +
                       TrimBlanks(value) + "\"");
}

Status OutOfRange(const std::string& key, const std::string& value) {
  return Status::Error("the value of \"" + key + "\" is out of range: " + value);
}

// A number of seconds (a fraction allowed) as milliseconds; fails when it is
// no number or does not fit 32 bits.
Status ReadMilliseconds(const std::string& key, const std::string& value, int32_t& out) {
  if (!IsNumberText(value, true)) return NotANumber(key, value, true);
  std::optional<int32_t> ms = RoundToInt32(NumericValue(value) * 1000);
  if (!ms) return OutOfRange(key, value);
  out = *ms;
  return Status::Ok();
}

// A whole number that fits 16 bits; fails on anything else.
Status ReadSmallNumber(const std::string& key, const std::string& value, int16_t& out) {
  if (!IsNumberText(value, false)) return NotANumber(key, value, false);
  std::optional<int16_t> n = RoundToInt16(NumericValue(value));
  if (!n) return OutOfRange(key, value);
  out = *n;
  return Status::Ok();
}

std::string WithoutQuotesTrimmed(const std::string& value) {
  return TrimBlanks(RemoveAll(value, "\""));
}

// The environment placeholders an "HtmlPath:" may hold, in the order they
// are expanded.
constexpr const char* kPlaceholders[] = {"APPDATA", "USERNAME", "HOMEPATH",
                                         "USERPROFILE", "TMP", "TEMP"};

std::string ExpandPlaceholders(Platform& platform, std::string path) {
  for (const char* name : kPlaceholders) {
    std::string placeholder = std::string("%") + name + "%";
    if (Contains(ToUpper(path), placeholder)) {
      path = ReplaceAllNoCase(path, placeholder, platform.GetEnv(name));
    }
  }
  return path;
}

// True for a path that does not depend on the current directory: on
// Windows one that starts at a root ("\\", "\" or a drive "C:"), on POSIX
// one that starts with "/". The program changes the current directory into
// the HTML directory for every query, so a relative path would move with it.
bool IsAbsolutePath(const std::string& path, char sep) {
  if (sep == '/') return !path.empty() && path[0] == '/';
  return (!path.empty() && (path[0] == '\\' || path[0] == '/')) ||
         (path.size() >= 2 && path[1] == ':');
}

// `path` as is when absolute, else below the program directory.
std::string FromProgramDirectory(const Config& config, const std::string& path, char sep) {
  if (path.empty() || IsAbsolutePath(path, sep)) return path;
  return config.ProgramDirectory + sep + path;
}

void SetHtmlPath(Platform& platform, Config& config, const std::string& value) {
  const char sep = platform.Separator();
  std::string path = RemoveAll(TrimBlanks(value), "\"");
  if (path.empty() || path.back() != sep) path += sep;
  config.HtmlPath = FromProgramDirectory(config, ExpandPlaceholders(platform, path), sep);
}

// Points every page, the report and the batch file into `directory`
// (which ends in the separator).
void DerivePaths(Config& config, const std::string& directory) {
  config.ServersPage = directory + "Quorin-Servers.htm";
  config.ProductsPage = directory + "Quorin-Products.htm";
  config.UsersPage = directory + "Quorin-Users.htm";
  config.VaultPage = directory + "Quorin-Vault.htm";
  config.DenialsPage = directory + "Quorin-Denials.htm";
  config.ReportFile = directory + "Quorin.txt";
  config.BatchFile = directory + "Quorin.bat";
}

// The characters cmd.exe reads as its own syntax even inside a batch file's
// argument: a server list holding one would make the query line run
// something else, or part of the list vanish.
constexpr std::string_view kCmdSyntax = "&|<>^%\"";

// On Windows, where cmd.exe runs the query line, refuses a server list
// holding a character of its syntax. On POSIX the list is quoted for sh in
// the batch file, so any text reaches the utility whole.
Status CheckServerList(Platform& platform, const std::string& value) {
  if (platform.Separator() != '\\') return Status::Ok();
  const size_t at = value.find_first_of(kCmdSyntax);
  if (at == std::string::npos) return Status::Ok();
  return Status::Error("the value of \"Servers:\" holds the character " +
                       std::string(1, value[at]) +
                       ", which cmd.exe would read as a command: " + TrimBlanks(value));
}

// One line of the file: every key it contains takes its value.
Status ReadLine(Platform& platform, Config& config, const std::string& line, bool& html_read) {
  if (Find(line.substr(0, 5), ";") != 0) return Status::Ok();  // a comment
  size_t colon = Find(line, ":");
  std::string value = colon ? line.substr(colon) : std::string();
  std::string upper = ToUpper(line);
  auto has = [&](const char* key) { return Contains(upper, ToUpper(key)); };
  Status status;
  if (has("Delay:") && !(status = ReadMilliseconds("Delay:", value, config.DelayMs)).ok()) return status;
  if (has("Interval:") && !(status = ReadMilliseconds("Interval:", value, config.IntervalMs)).ok()) return status;
  if (has("Sound:") && !(status = ReadSmallNumber("Sound:", value, config.Sound)).ok()) return status;
  if (has("Logging:") && !(status = ReadSmallNumber("Logging:", value, config.Logging)).ok()) return status;
  if (has("Servers:")) {
    if (!(status = CheckServerList(platform, value)).ok()) return status;
    config.ServerList = value;
  }
  if (has("VaultServer:")) config.VaultServer = WithoutQuotesTrimmed(value);
  if (has("VaultStore:")) config.VaultStore = WithoutQuotesTrimmed(value);
  if (has("UncRoot:")) config.UncRoot = WithoutQuotesTrimmed(value);
  if (has("Timeout:") && !(status = ReadMilliseconds("Timeout:", value, config.TimeoutMs)).ok()) return status;
  if (has("History:") && !(status = ReadSmallNumber("History:", value, config.History)).ok()) return status;
  if (has("ServerState:") && !(status = ReadSmallNumber("ServerState:", value, config.ServerState)).ok()) return status;
  if (has("Glance:") && !(status = ReadSmallNumber("Glance:", value, config.Glance)).ok()) return status;
  if (has("Metrics:")) {
    config.MetricsFile = FromProgramDirectory(config, WithoutQuotesTrimmed(value), platform.Separator());
  }
  if (has("Expiry:") && !(status = ReadSmallNumber("Expiry:", value, config.Expiry)).ok()) return status;
  if (has("DebugLog:")) config.DebugLog = WithoutQuotesTrimmed(value);
  if (has("HtmlPath:")) {
    SetHtmlPath(platform, config, value);
    html_read = true;
  }
  return Status::Ok();
}

}  // namespace

namespace {

// Every value that falls back at the start of a read, and the paths derived
// from the program directory.
void StartRead(Platform& platform, Config& config) {
  const std::string sep(1, platform.Separator());
  config.ProgramDirectory = platform.ProgramDirectory();
  config.IniFile = config.ProgramDirectory + sep + "Quorin.ini";
  config.Sound = 1;
  config.Logging = 1;
  const Config defaults;
  config.TimeoutMs = defaults.TimeoutMs;
  config.History = defaults.History;
  config.ServerState = defaults.ServerState;
  config.MetricsFile = defaults.MetricsFile;
  config.DebugLog = defaults.DebugLog;
  config.Expiry = defaults.Expiry;
  config.Glance = defaults.Glance;
}

// Points every derived path into the HTML directory. Without an
// "HtmlPath:" line the program directory is the HTML directory and no log
// is written, so the batch file, the report and the pages always lie in one
// place, also when the line is removed while the program runs.
void SetDirectory(Platform& platform, Config& config, bool html_read) {
  if (!html_read) {
    config.HtmlPath = config.ProgramDirectory + platform.Separator();
    config.LogFile.clear();
  } else {
    config.LogFile = DailyLogFile(config.HtmlPath, platform.Now());
  }
  DerivePaths(config, config.HtmlPath);
}

// Reads the file into `config`, which is half read when it fails.
Status ReadInto(Platform& platform, Config& config) {
  platform.EnsureHiddenWindow();
  StartRead(platform, config);
  platform.ProcessMessages();
  std::optional<std::string> contents = platform.ReadFile(config.IniFile);
  if (!contents) {
    return Status::Error("the configuration file " + config.IniFile + " was not found or cannot be read");
  }
  bool html_read = false;
  Status status;
  ForEachLine(*contents, [&](std::string_view line) {
    if (status.ok()) status = ReadLine(platform, config, std::string(line), html_read);
  });
  if (!status.ok()) return status;
  SetDirectory(platform, config, html_read);
  if (config.DelayMs < 0) config.DelayMs = 0;
  return Status::Ok();
}

}  // namespace

std::string DailyLogFile(const std::string& html_path, const DateTime& when) {
  return html_path + "z_Log_" + FormatIsoDate(when) + ".log";
}

Status ReadConfig(Platform& platform, Config& config) {
  Config next = config;
  Status status = ReadInto(platform, next);
  if (!status.ok()) return status;
  config = std::move(next);
  platform.SetUncRoot(config.UncRoot);
  return status;
}

Status EnsureDirectory(Platform& platform, const std::string& path) {
  const char sep = platform.Separator();
  if (path.find(sep) == std::string::npos || platform.DirectoryExists(path)) return Status::Ok();
  std::vector<std::string> parts = Split(path, sep);
  size_t first = 1;
  std::string built = parts[0];
  // A network path (\\server\share\...) starts at its share, which cannot be made.
  if (parts.size() >= 4 && parts[0].empty() && parts[1].empty()) {
    built = std::string(2, sep) + parts[2] + sep + parts[3];
    first = 4;
  }
  for (size_t i = first; i < parts.size(); ++i) {
    built += sep + parts[i];
    if (!platform.DirectoryExists(built)) {
      Status status = platform.CreateDirectory(built);
      if (!status.ok()) return Status::Error("cannot create the directory " + built);
      platform.ProcessMessages();
    }
  }
  return Status::Ok();
}

}  // namespace quorin
