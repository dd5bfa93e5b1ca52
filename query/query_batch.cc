#include "query/query_batch.h"

#include <string_view>

#include "text/text.h"

namespace quorin {

namespace {

// `text` as one sh word: between single quotes, each "'" written as '\''.
// Inside single quotes sh reads nothing, so ";", "$(...)" or "|" reach the
// utility as part of its argument.
std::string QuotedForSh(std::string_view text) {
  return "'" + ReplaceAll(text, "'", "'\\''") + "'";
}

// The server argument: blanks removed; on POSIX quoted for sh, unless
// nothing is left (no argument, as on Windows). On Windows the list holds no
// character of cmd.exe's syntax, which the configuration refuses.
std::string ServerArgument(const std::string& servers, char separator) {
  std::string argument = RemoveAll(servers, " ");
  if (separator != '/' || argument.empty()) return argument;
  return QuotedForSh(argument);
}

}  // namespace

std::string QueryBatchText(const Config& config, const std::string& program_directory,
                           char separator, const std::string& utility,
                           const std::string& line_end) {
  std::string line = "\"" + program_directory + separator + utility + "\"";
  line += " lmstat -a -c " + ServerArgument(config.ServerList, separator);
  line += " > \"" + config.ReportFile + "\"";
  return line + line_end + "exit" + line_end + line_end;
}

Status WriteQueryBatch(Platform& platform, const Config& config) {
  std::string text = QueryBatchText(config, platform.ProgramDirectory(), platform.Separator(),
                                    platform.UtilityName(), platform.BatchLineEnd());
  Status status = platform.WriteFile(config.BatchFile, text);
  if (status.ok()) return status;
  if (!platform.DirectoryExists(config.HtmlPath)) {
    return Status::Error("the HTML directory " + config.HtmlPath +
                         " does not exist (\"HtmlPath:\" in " + config.IniFile + ")");
  }
  return Status::Error("cannot write the query batch file " + config.BatchFile);
}

std::optional<uint64_t> RunQuery(Platform& platform, const Config& config) {
  if (config.Sound > 0) platform.Beep();
  if (!platform.ChangeDirectory(config.HtmlPath).ok()) return std::nullopt;
  return platform.StartBatchFile(config.BatchFile);
}

}  // namespace quorin
