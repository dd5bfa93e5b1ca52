#include "app/support_files.h"

#include <string>

namespace quorin {
namespace {

Status CopyBeside(Platform& platform, const Config& config, const char* name) {
  const std::string sep(1, platform.Separator());
  return platform.CopyFile(config.ProgramDirectory + sep + name, config.HtmlPath + name);
}

bool HtmlIsProgramDirectory(Platform& platform, const Config& config) {
  return config.HtmlPath == config.ProgramDirectory + platform.Separator();
}

}  // namespace

Status CopySupportFiles(Platform& platform, const Config& config) {
  if (HtmlIsProgramDirectory(platform, config)) return Status::Ok();
  Status first_failure;
  for (const char* name : {"mnu_arrow.gif", "mnu_blank.gif", "mnu_radaz.css", "Quorin_Help.htm",
                           "sl01.png", "sl02.png"}) {
    Status status = CopyBeside(platform, config, name);
    if (first_failure.ok() && !status.ok()) first_failure = status;
  }
  return first_failure;
}

Status CopyInitialUsersPage(Platform& platform, const Config& config) {
  if (HtmlIsProgramDirectory(platform, config)) return Status::Ok();
  return CopyBeside(platform, config, "Quorin-Users.htm");
}

}  // namespace quorin
