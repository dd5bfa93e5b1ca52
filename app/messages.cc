#include "app/messages.h"

#include <optional>
#include <string>

#include "text/calendar.h"

namespace quorin {
namespace {

std::string MessageLogPath(Platform& platform) {
  return platform.ProgramDirectory() + platform.Separator() + kMessageLogName;
}

// One line of the log: the time, the text on one line, CR LF.
std::string MessageLine(Platform& platform, std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  const DateTime now = platform.Now();
  return FormatIsoDate(now) + " " + FormatClock(now) + " " + text + "\r\n";
}

// The newer half of the log, from the first line that starts in it.
std::string NewerHalf(const std::string& log) {
  const size_t line_end = log.find('\n', log.size() / 2);
  return line_end == std::string::npos ? std::string() : log.substr(line_end + 1);
}

}  // namespace

void Tell(Platform& platform, const std::string& text) {
  if (platform.Interactive()) {
    platform.ShowMessage(text);
  } else {
    AppendToMessageLog(platform, text);
  }
}

Status AppendToMessageLog(Platform& platform, const std::string& text) {
  const std::string path = MessageLogPath(platform);
  const std::string line = MessageLine(platform, text);
  const uint64_t size = platform.FileSize(path).value_or(0);
  if (size + line.size() < kMessageLogLimit) return platform.AppendFile(path, line);
  std::optional<std::string> log = platform.ReadFile(path);
  std::string kept = log ? NewerHalf(*log) : std::string();
  // A line longer than the limit itself keeps only its own newer end.
  std::string whole = kept + line;
  if (whole.size() >= kMessageLogLimit) whole = whole.substr(whole.size() - kMessageLogLimit / 2);
  return platform.ReplaceFile(path, whole);
}

}  // namespace quorin
