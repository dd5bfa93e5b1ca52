#ifndef QUORIN_APP_SUPPORT_FILES_H_
#define QUORIN_APP_SUPPORT_FILES_H_

#include <map>
#include <string>
#include <utility>

#include "config/config.h"
#include "platform/platform.h"
#include "platform/status.h"

namespace quorin {

// What the last checks found of the support files: for each copy found to
// hold the same bytes as its shipped file, the stamps of both then.
struct SupportFileStamps {
  std::map<std::string, std::pair<FileStamp, FileStamp>> current;  // by the copy's path
  bool history_button = false;  // the help page was checked with the HISTORY button
  bool denials_button = false;  // and with the DENIALS button
};

// Puts the pages' style sheet, images and help page from the program
// directory into the HTML directory, in a fixed order: a copy that is missing
// or differs is replaced, one that is already the same is left alone. With
// the history on, the help page's copy gains the HISTORY button. A copy
// that fails does not stop the others; the first failure is returned. Copies
// nothing when the HTML directory is the program directory.
//
// A copy whose file and shipped file both kept the stamps they had when
// `seen` last recorded the copy the same is not read again: the check every
// cycle costs two looks at each file instead of reading both.
Status CopySupportFiles(Platform& platform, const Config& config, SupportFileStamps& seen);

// Copies the initial USERS page (shown until the first cycle) the same way.
Status CopyInitialUsersPage(Platform& platform, const Config& config);

}  // namespace quorin

#endif  // QUORIN_APP_SUPPORT_FILES_H_
