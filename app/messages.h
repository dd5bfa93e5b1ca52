#ifndef QUORIN_APP_MESSAGES_H_
#define QUORIN_APP_MESSAGES_H_

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/status.h"

namespace quorin {

// Where the messages go that nobody is there to see: Quorin-Messages.log in
// the program directory.
constexpr char kMessageLogName[] = "Quorin-Messages.log";
// The message log stays below this size: before a line would take it there,
// its older half is dropped.
constexpr uint64_t kMessageLogLimit = 1 << 20;

// Shows `text` when someone can see it (a message box on Windows, standard
// error on POSIX); otherwise appends it to the message log, so that an
// unattended start never waits for a click. Either way the caller goes on as
// after the box was dismissed.
void Tell(Platform& platform, const std::string& text);

// Appends "yyyy-mm-dd hh:mm:ss text" and CR LF to the message log (line
// breaks in `text` become blanks). A log that the line would take to the
// limit keeps only its newer half, from a line's start, first. Fails when
// the file cannot be written (the message is then lost: there is nobody to
// tell).
Status AppendToMessageLog(Platform& platform, const std::string& text);

}  // namespace quorin

#endif  // QUORIN_APP_MESSAGES_H_
