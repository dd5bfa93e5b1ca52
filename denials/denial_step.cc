/*
 * Finds the debug logs named in the configuration, carries each one's DenialLog from step to step
 * in DenialsState, reads what each log gained and sums them up, then writes the DENIALS page from
 * that summary. The summary ReadDenials returns lives in state.summariser and stays valid only
 * until the next ReadDenials call.
 */
#include "denials/denial_step.h"

#include "denials/denials_page.h"
#include "html/page_frame.h"
#include "report/feature_table.h"
#include "text/text.h"

namespace quorin {

std::vector<std::string> DebugLogPaths(Platform& platform, const std::string& list) {
  std::vector<std::string> paths;
  // Pieces that are blank after trimming, as from ";;" or a trailing separator, are dropped.
  for (const std::string& piece : Split(list, platform.Separator() == '\\' ? ';' : ':')) {
    std::string path = TrimBlanks(piece);
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return paths;
}

const DenialsSummary& ReadDenials(Platform& platform, const Config& config,
                                  const DateTime& now, DenialsState& state) {
  if (state.start < 0) state.start = ToSerialSeconds(now);
  const std::vector<std::string> paths = DebugLogPaths(platform, config.DebugLog);
  std::map<std::string, DenialLog> kept;
  std::vector<DenialLog*> logs;
  bool same_logs = true;
  state.read.clear();
  for (const std::string& path : paths) {
    // A path named twice is read and kept only once.
    if (kept.count(path)) continue;
    DenialLog& log = kept[path];
    auto old = state.logs.find(path);
    // The log is moved out of the old map, so reading goes on from where it stopped; a path not
    // found there starts with an empty log and marks the list as changed.
    if (old != state.logs.end()) {
      log = std::move(old->second);
    } else {
      same_logs = false;
    }
    state.read.emplace_back(path, ReadDebugLog(platform, path, log));
  }
  // Another list of logs: the summary's kept counts are no longer theirs.
  if (!same_logs || kept.size() != state.logs.size()) state.summariser = DenialSummariser();
  // Logs no longer named are forgotten here.
  state.logs = std::move(kept);
  for (auto& entry : state.logs) logs.push_back(&entry.second);
  const int64_t today = DaysFromCivil(now.year, now.month, now.day);
  return state.summariser.Summarise(logs, today, state.start, BuiltInFeatureTable());
}

Status WriteDenialsPage(Platform& platform, const Config& config, std::string_view banner,
                        const DateTime& now, const DenialsSummary& summary, std::string& room) {
  std::string& page = room;
  // clear keeps the string's capacity, so the page reuses the room of earlier steps.
  page.clear();
  page += PageHead(banner, kDenialsPage, platform, config.History > 0, true).value_or("");
  page += kCrLf;
  AppendDenialsBody(summary, now, platform, page);
  page += PageFoot();
  page += kCrLf;
  page += kCrLf;
  return platform.ReplaceFile(config.DenialsPage, page);
}

}  // namespace quorin
