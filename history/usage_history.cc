/*
 * Keeps licence usage figures by day and feature. SumStep folds one report's feature records into
 * a StepRecord, summing the servers of each feature code. RecordStep then folds each step into
 * that day's DayFigures, tracking the peak, its time and Issued, the full use steps and the newest
 * Issued. MergeStored joins figures read late from a month file with those gathered in memory.
 * RaiseDenials lifts denial counts taken from the debug logs and may create a record that
 * RecordStep later treats as fresh. The remaining functions read and write counts, ISO days and
 * times of day.
 */
#include "history/usage_history.h"

#include <cstdio>

#include "text/text.h"

namespace quorin {
namespace {

constexpr char kBadFeature[] = "Bad Feature";
constexpr int32_t kSecondsPerHour = 3600;
constexpr int32_t kSecondsPerMinute = 60;

// Adds one server's figures of a feature to its step total.
void AddServerFigures(const FeatureRecord& feature, StepFigures& total, bool first) {
  // Once any server's Issued is unknown, the sum stays unknown. For example, 3 plus "uncounted"
  // resets it, and a later 5 cannot bring it back, because both sides must be known to add. An In
  // Use that is no count adds 0.
  std::optional<int64_t> issued = ReadCount(feature.Issued);
  total.InUse += ReadCount(feature.InUse).value_or(0);
  // The first server of a feature sets the product and the Issued, whether that Issued is known or
  // not.
  if (first) {
    total.Product = feature.Description;
    total.Issued = issued;
  } else if (total.Issued && issued) {
    *total.Issued += *issued;
  } else {
    total.Issued.reset();
  }
}

int32_t SecondsOfDay(const DateTime& when) {
  return when.hour * kSecondsPerHour + when.minute * kSecondsPerMinute + when.second;
}

bool IsFullUse(const StepFigures& step) {
  // Needs a known Issued above zero, so 4 in use of 4 counts as full use and 0 of 0 does not.
  return step.Issued && *step.Issued > 0 && step.InUse >= *step.Issued;
}

// One feature's step on its day's figures; `fresh` when the day had no
// figures for it yet.
void AddStep(const StepFigures& step, int32_t seconds, bool fresh, DayFigures& day) {
  // Only a strictly higher In Use moves the peak, so a later step that equals it keeps the first
  // time. A fresh record takes the step even at 0 in use.
  if (fresh || step.InUse > day.PeakInUse) {
    day.PeakInUse = step.InUse;
    day.PeakTime = seconds;
    day.Issued = step.Issued;
  } else if (!day.Issued && step.InUse == day.PeakInUse) {
    // A peak read from the usage log comes without Issued; a step that
    // holds the same peak tells it.
    day.Issued = step.Issued;
  }
  day.Product = step.Product;
  if (step.Issued) day.LastIssued = step.Issued;
  // Starts the count at 0 for a record read without one, so FullUseSteps is known after any step.
  if (!day.FullUseSteps) day.FullUseSteps = 0;
  if (IsFullUse(step)) ++*day.FullUseSteps;
}

// Raises `figure` to `known` when that is larger or the figure unknown;
// true when it changed.
bool RaiseFigure(const std::optional<int64_t>& known, std::optional<int64_t>& figure) {
  // For example, a known 6 over a figure of 3 gives 6 and true, while a known 3 over 5 leaves 5
  // and false. An unknown `known` changes nothing.
  if (!known || (figure && *figure >= *known)) return false;
  figure = known;
  return true;
}

// One feature's stored figures joined with those of the steps recorded
// while its file could not be read.
void MergeFigures(const DayFigures& stored, DayFigures& live) {
  // On equal peaks the stored one wins, since it was reached first. The live LastIssued is never
  // touched here.
  if (stored.PeakInUse >= live.PeakInUse) {
    live.PeakInUse = stored.PeakInUse;
    live.PeakTime = stored.PeakTime;
    live.Issued = stored.Issued;
  }
  if (stored.FullUseSteps) live.FullUseSteps = *stored.FullUseSteps + live.FullUseSteps.value_or(0);
  if (live.Product.empty()) live.Product = stored.Product;
  RaiseFigure(stored.Denials, live.Denials);
  RaiseFigure(stored.UsersDenied, live.UsersDenied);
}



}  // namespace

std::optional<int64_t> ReadCount(std::string_view text) {
  std::string trimmed = TrimBlanks(text);
  // More than 15 digits reads as none, so 9999999999999999 is unknown.
  if (trimmed.empty() || trimmed.size() > 15) return std::nullopt;
  for (char c : trimmed) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return static_cast<int64_t>(NumericValue(trimmed));
}

StepRecord SumStep(const UsageTables& tables) {
  StepRecord step;
  for (size_t i = 1; i < tables.Features.size(); ++i) {
    const FeatureRecord& feature = tables.Features[i];
    if (feature.FeatureName.empty() || feature.FeatureName == kBadFeature) continue;
    // try_emplace tells whether the code is new, and that tells AddServerFigures to start the
    // total.
    auto [found, added] = step.try_emplace(std::string(feature.FeatureName));
    AddServerFigures(feature, found->second, added);
  }
  return step;
}

bool SameFigures(const DayFigures& a, const DayFigures& b) {
  return a.Product == b.Product && a.PeakInUse == b.PeakInUse && a.PeakTime == b.PeakTime &&
         a.Issued == b.Issued && a.FullUseSteps == b.FullUseSteps &&
         a.LastIssued == b.LastIssued && a.Denials == b.Denials &&
         a.UsersDenied == b.UsersDenied;
}

bool SameDay(const DayRecord& a, const DayRecord& b) {
  if (a.size() != b.size()) return false;
  // Both maps are sorted by key and have the same size, so walking them side by side compares like
  // with like.
  for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
    if (x->first != y->first || !SameFigures(x->second, y->second)) return false;
  }
  return true;
}

void RecordStep(const StepRecord& step, const DateTime& now, DayRecords& days) {
  if (step.empty()) return;  // a day without features keeps no record
  DayRecord& day = days[DayOf(now)];
  const int32_t seconds = SecondsOfDay(now);
  for (const auto& [code, figures] : step) {
    auto [found, added] = day.try_emplace(code);
    // A record made by RaiseDenials has peak 0 and time -1. Treating it as fresh lets a first step
    // of 0 in use still set the time and the Issued.
    AddStep(figures, seconds, added || OnlyDenials(found->second), found->second);
  }
}

void MergeStored(const DayRecords& stored, DayRecords& days) {
  for (const auto& [day, record] : stored) {
    DayRecord& live = days[day];
    for (const auto& [code, figures] : record) {
      auto [found, added] = live.try_emplace(code, figures);
      if (!added) MergeFigures(figures, found->second);
    }
  }
}

bool OnlyDenials(const DayFigures& figures) {
  return figures.PeakInUse == 0 && figures.PeakTime < 0 && !figures.Issued &&
         !figures.FullUseSteps;
}

bool RaiseDenials(int64_t day, std::string_view feature, std::string_view product,
                  const DenialFigures& counted, DayRecords& days) {
  // Returns before touching `days`, so no empty day record is made.
  if (counted.Denials <= 0 && counted.Users <= 0) return false;  // nothing to raise
  DayRecord& record = days[day];
  auto found = record.find(feature);
  if (found == record.end()) {
    // The product is set only on a record made here; an existing record keeps its own.
    found = record.emplace(std::string(feature), DayFigures()).first;
    found->second.Product = std::string(product);
  }
  DayFigures& figures = found->second;
  const bool denials = RaiseFigure(counted.Denials, figures.Denials);
  const bool users = RaiseFigure(counted.Users, figures.UsersDenied);
  return denials || users;
}

std::optional<int64_t> NewestIssued(const DayFigures& figures) {
  return figures.LastIssued ? figures.LastIssued : figures.Issued;
}

std::optional<int64_t> ReadIsoDay(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  std::optional<int64_t> year = ReadCount(text.substr(0, 4));
  std::optional<int64_t> month = ReadCount(text.substr(5, 2));
  std::optional<int64_t> day = ReadCount(text.substr(8, 2));
  if (!year || !month || !day || *year < kMinYear) return std::nullopt;
  std::optional<DateTime> date = DateSerial(*year, *month, *day);
  // Comparing the month and day back rejects dates that do not exist, such as 2023-02-29.
  if (!date || date->month != *month || date->day != *day) return std::nullopt;
  return DaysFromCivil(date->year, date->month, date->day);
}

std::string FormatSeconds(int32_t seconds) {
  if (seconds < 0) return std::string();
  char text[16];
  // For example, 37230 seconds gives 10 hours, 620 minutes mod 60 = 20, and 30 seconds, so the
  // result is "10:20:30".
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / kSecondsPerHour,
                seconds / kSecondsPerMinute % 60, seconds % 60);
  return text;
}

int32_t ReadSeconds(std::string_view text) {
  std::optional<TimeOfDay> time = ParseTimeOfDay(text, false);
  if (!time) return -1;
  return time->hour * kSecondsPerHour + time->minute * kSecondsPerMinute + time->second;
}

void AppendCount(const std::optional<int64_t>& count, std::string& out) {
  if (count) out += std::to_string(*count);
}

int64_t DayOf(const DateTime& when) { return DaysFromCivil(when.year, when.month, when.day); }

int64_t FirstOfMonth(int64_t day) {
  DateTime date = CivilFromDays(day);
  // For example, the day number of 2026-05-12 maps to that of 2026-05-01, 11 days earlier.
  return DaysFromCivil(date.year, date.month, 1);
}

}  // namespace quorin
