#include "query/query_batch.h"

#include "text/text.h"

namespace quorin {

std::string QueryBatchText(const Config& config, const std::string& program_directory,
                           char separator, const std::string& utility,
                           const std::string& line_end) {
  std::string line = "\"" + program_directory + separator + utility + "\"";
  line += " lmstat -a -c " + RemoveAll(config.ServerList, " ");
  line += " > \"" + config.HtmlPath + "Quorin.txt\"";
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
