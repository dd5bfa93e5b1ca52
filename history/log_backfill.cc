#include "history/log_backfill.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "text/text.h"

namespace quorin {
namespace {

constexpr std::string_view kPrefix = "z_Log_";
constexpr std::string_view kSuffix = ".log";
// A log line: time, ten checkout fields, the description; the feature code
// is the eleventh field.
constexpr int kFeatureTab = 10;

struct LogLine {
  std::string_view time;
  std::string_view feature;
  std::string_view product;
};

// Cuts a log line at its first eleven TABs; empty when it has fewer.
std::optional<LogLine> CutLogLine(std::string_view line) {
  size_t tabs[kFeatureTab + 1];
  size_t at = 0;
  for (int i = 0; i <= kFeatureTab; ++i) {
    at = line.find('\t', at);
    if (at == std::string_view::npos) return std::nullopt;
    tabs[i] = at++;
  }
  return LogLine{line.substr(0, tabs[0]),
                 line.substr(tabs[kFeatureTab - 1] + 1, tabs[kFeatureTab] - tabs[kFeatureTab - 1] - 1),
                 line.substr(tabs[kFeatureTab] + 1)};
}

// Counts each feature's lines snapshot by snapshot and keeps the peaks.
class PeakCounter {
 public:
  void Add(const LogLine& line) {
    if (line.time != snapshot_time_) EndSnapshot(line.time);
    auto [found, added] = index_.try_emplace(line.feature, features_.size());
    if (added) features_.push_back({std::string(line.product), 0, 0, -1});
    Feature& feature = features_[found->second];
    if (feature.count++ == 0) touched_.push_back(found->second);
  }

  DayRecord Finish() {
    EndSnapshot(std::string_view());
    DayRecord day;
    for (const auto& [code, place] : index_) {
      const Feature& feature = features_[place];
      DayFigures& figures = day[std::string(code)];
      figures.Product = feature.product;
      figures.PeakInUse = feature.peak;
      figures.PeakTime = feature.peak_time;
    }
    return day;
  }

 private:
  struct Feature {
    std::string product;
    int64_t count;  // lines in the current snapshot
    int64_t peak;
    int32_t peak_time;
  };

  // Closes the current snapshot: a count above the peak is the new peak.
  void EndSnapshot(std::string_view next_time) {
    const int32_t seconds = ReadSeconds(snapshot_time_);
    for (size_t place : touched_) {
      Feature& feature = features_[place];
      if (feature.count > feature.peak) {
        feature.peak = feature.count;
        feature.peak_time = seconds;
      }
      feature.count = 0;
    }
    touched_.clear();
    snapshot_time_ = next_time;
  }

  std::unordered_map<std::string_view, size_t> index_;
  std::vector<Feature> features_;
  std::vector<size_t> touched_;
  std::string_view snapshot_time_;
};

}  // namespace

std::optional<int64_t> UsageLogDay(std::string_view file_name) {
  if (file_name.size() != kPrefix.size() + 10 + kSuffix.size()) return std::nullopt;
  if (file_name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  if (file_name.substr(file_name.size() - kSuffix.size()) != kSuffix) return std::nullopt;
  return ReadIsoDay(file_name.substr(kPrefix.size(), 10));
}

DayRecord DayFromUsageLog(std::string_view log_text) {
  PeakCounter counter;
  // A snapshot's lines share their time: it is read once a snapshot.
  std::string_view time;
  bool time_valid = false;
  ForEachLine(log_text, [&](std::string_view line) {
    std::optional<LogLine> cut = CutLogLine(line);
    if (!cut || cut->feature.empty()) return;
    if (cut->time != time) {
      time = cut->time;
      time_valid = ReadSeconds(time) >= 0;
    }
    if (time_valid) counter.Add(*cut);
  });
  return counter.Finish();
}

}  // namespace quorin
