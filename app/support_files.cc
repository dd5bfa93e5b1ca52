#include "app/support_files.h"

#include <cstring>
#include <optional>
#include <string>

#include "html/page_frame.h"

namespace quorin {
namespace {

// The file as shipped, beside the executable.
std::string ShippedPath(Platform& platform, const Config& config, const char* name) {
  return config.ProgramDirectory + platform.Separator() + name;
}

// The help page's copy carries the HISTORY button, as the pages do, while
// the history is on.
bool ShowsHistoryButton(const Config& config, const char* name) {
  return config.History > 0 && std::strcmp(name, "Quorin_Help.htm") == 0;
}

// And the DENIALS button while the debug logs are read.
bool ShowsDenialsButton(const Config& config, const char* name) {
  return !config.DebugLog.empty() && std::strcmp(name, "Quorin_Help.htm") == 0;
}

// What the copy should hold: the shipped file, or empty when it cannot be read.
std::optional<std::string> CopyText(Platform& platform, const Config& config, const char* name) {
  std::optional<std::string> shipped = platform.ReadFile(ShippedPath(platform, config, name));
  if (shipped && ShowsHistoryButton(config, name)) *shipped = HelpPageWithHistoryButton(*shipped);
  if (shipped && ShowsDenialsButton(config, name)) *shipped = HelpPageWithDenialsButton(*shipped);
  return shipped;
}

Status CopyBeside(Platform& platform, const Config& config, const char* name) {
  if (ShowsHistoryButton(config, name) || ShowsDenialsButton(config, name)) {
    const std::optional<std::string> text = CopyText(platform, config, name);
    if (!text) return Status::Error("cannot read " + ShippedPath(platform, config, name));
    return platform.WriteFile(config.HtmlPath + name, *text);
  }
  return platform.CopyFile(ShippedPath(platform, config, name), config.HtmlPath + name);
}

// True when the HTML directory's copy holds what it should. Reading both
// costs far less than writing the copy again, which also makes the file
// system flush it.
bool CopyIsCurrent(Platform& platform, const Config& config, const char* name) {
  const std::optional<std::string> shipped = CopyText(platform, config, name);
  if (!shipped) return false;
  const std::optional<std::string> copy = platform.ReadFile(config.HtmlPath + name);
  return copy && *copy == *shipped;
}

// Copies a support file unless its copy is current, so a changed or deleted
// copy is still restored every cycle. A copy found current is remembered
// with the stamps of both files; while neither stamp changes, it still is.
Status RestoreBeside(Platform& platform, const Config& config, const char* name,
                     SupportFileStamps& seen) {
  const std::string copy = config.HtmlPath + name;
  const std::optional<FileStamp> shipped_stamp = platform.Stamp(ShippedPath(platform, config, name));
  const std::optional<FileStamp> copy_stamp = platform.Stamp(copy);
  const auto known = seen.current.find(copy);
  if (shipped_stamp && copy_stamp && known != seen.current.end() &&
      known->second == std::make_pair(*shipped_stamp, *copy_stamp)) {
    return Status::Ok();
  }
  if (CopyIsCurrent(platform, config, name)) {
    if (shipped_stamp && copy_stamp) seen.current[copy] = {*shipped_stamp, *copy_stamp};
    return Status::Ok();
  }
  seen.current.erase(copy);
  return CopyBeside(platform, config, name);
}

bool HtmlIsProgramDirectory(Platform& platform, const Config& config) {
  return config.HtmlPath == config.ProgramDirectory + platform.Separator();
}

}  // namespace

Status CopySupportFiles(Platform& platform, const Config& config, SupportFileStamps& seen) {
  if (HtmlIsProgramDirectory(platform, config)) return Status::Ok();
  if (seen.history_button != (config.History > 0)) {
    seen.current.clear();  // the help page's copy must change
    seen.history_button = config.History > 0;
  }
  if (seen.denials_button != !config.DebugLog.empty()) {
    seen.current.clear();
    seen.denials_button = !config.DebugLog.empty();
  }
  Status first_failure;
  for (const char* name : {"mnu_arrow.gif", "mnu_blank.gif", "mnu_radaz.css", "Quorin_Help.htm",
                           "sl01.png", "sl02.png"}) {
    Status status = RestoreBeside(platform, config, name, seen);
    if (first_failure.ok() && !status.ok()) first_failure = status;
  }
  return first_failure;
}

Status CopyInitialUsersPage(Platform& platform, const Config& config) {
  if (HtmlIsProgramDirectory(platform, config)) return Status::Ok();
  return CopyBeside(platform, config, "Quorin-Users.htm");
}

}  // namespace quorin
