/*
 * Derives the mark file from the batch file's path, and writes, removes and reads the mark naming
 * a running query, so that a leftover query can be ended at start-up.
 */
#include "query/query_mark.h"

#include <optional>
#include <vector>

#include "text/text.h"

namespace quorin {

namespace {

constexpr char kBatchName[] = "Quorin.bat";
constexpr char kMarkName[] = "Quorin.query";

}  // namespace

std::string QueryMarkFile(const Config& config) {
  const std::string& batch = config.BatchFile;
  const size_t name_length = sizeof kBatchName - 1;
  // The last ten characters, the length of "Quorin.bat", are cut whatever they hold: "C:\Web
  // Pages\Quorin.bat" gives "C:\Web Pages\Quorin.query", and a shorter path gives "Quorin.query"
  // alone.
  const size_t directory = batch.size() >= name_length ? batch.size() - name_length : 0;
  return batch.substr(0, directory) + kMarkName;
}

Status MarkQuery(Platform& platform, const std::string& mark_file, uint64_t token) {
  const std::string mark = platform.ProcessMark(token);
  if (mark.empty()) return Status::Ok();  // ended already: nothing to leave behind
  return platform.WriteFile(mark_file, mark + "\r\n");
}

// A failed removal is ignored.
void UnmarkQuery(Platform& platform, const std::string& mark_file) {
  (void)platform.RemoveFile(mark_file);
}

bool EndLeftoverQuery(Platform& platform, const std::string& mark_file,
                      const std::string& batch_file) {
  std::optional<std::string> text = platform.ReadFile(mark_file);
  if (!text) return false;
  const std::vector<std::string> lines = SplitLines(*text);
  // Only the first line counts, blanks trimmed; an empty file or first line ends nothing, yet the
  // file is still removed.
  const std::string mark = lines.empty() ? std::string() : TrimBlanks(lines[0]);
  const bool ended = !mark.empty() && platform.EndMarkedProcessTree(mark, batch_file);
  UnmarkQuery(platform, mark_file);
  return ended;
}

}  // namespace quorin
