#ifndef QUORIN_APP_SUPPORT_FILES_H_
#define QUORIN_APP_SUPPORT_FILES_H_

#include "config/config.h"
#include "platform/platform.h"
#include "platform/status.h"

namespace quorin {

// Puts the pages' style sheet, images and help page from the program
// directory into the HTML directory, in a fixed order: a copy that is missing
// or differs is replaced, one that is already the same is left alone. A copy
// that fails does not stop the others; the first failure is returned. Copies
// nothing when the HTML directory is the program directory.
Status CopySupportFiles(Platform& platform, const Config& config);

// Copies the initial USERS page (shown until the first cycle) the same way.
Status CopyInitialUsersPage(Platform& platform, const Config& config);

}  // namespace quorin

#endif  // QUORIN_APP_SUPPORT_FILES_H_
