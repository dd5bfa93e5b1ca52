#ifndef QUORIN_HISTORY_USAGE_HISTORY_H_
#define QUORIN_HISTORY_USAGE_HISTORY_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "report/usage_tables.h"
#include "text/calendar.h"

namespace quorin {

// One feature's figures on one day.
struct DayFigures {
  std::string Product;                   // the description the report gave it
  int64_t PeakInUse = 0;                 // the most licences in use at one step
  int32_t PeakTime = -1;                 // seconds after midnight it was first reached; -1 unknown
  std::optional<int64_t> Issued;         // licences issued at that moment
  std::optional<int64_t> FullUseSteps;   // steps in which every licence was taken
  // The Issued of the day's last step that knew it: licences added or
  // removed after the peak show here. Kept in memory only; empty for a day
  // read from a file, whose newest known Issued is the one of its peak.
  std::optional<int64_t> LastIssued;
  // With the debug logs read: the day's true denials and the distinct users
  // turned away. Unknown without them.
  std::optional<int64_t> Denials{};
  std::optional<int64_t> UsersDenied{};
};

// True when every figure of `a` is that of `b`; a figure added to
// DayFigures is compared here too.
bool SameFigures(const DayFigures& a, const DayFigures& b);

// A day's figures by feature code, sorted by bytes.
using DayRecord = std::map<std::string, DayFigures, std::less<>>;

// True when `a` and `b` hold the same features with the same figures.
bool SameDay(const DayRecord& a, const DayRecord& b);

// The recorded days by day number (days since 1970-01-01).
using DayRecords = std::map<int64_t, DayRecord>;

// One feature's totals in one report step: In Use and Issued summed over
// the servers that serve it.
struct StepFigures {
  std::string Product;
  int64_t InUse = 0;
  std::optional<int64_t> Issued;  // empty when a server's Issued is no count
};

using StepRecord = std::map<std::string, StepFigures, std::less<>>;

// The features of a report step by feature code. A feature served by several
// servers counts once, with its In Use and Issued summed; an Issued that is
// no count ("uncounted", empty) makes the sum unknown. "Bad Feature" records
// are no feature and are left out.
StepRecord SumStep(const UsageTables& tables);

// Adds one report step at `now` to the day's figures: a higher In Use
// becomes the day's peak with the time and the Issued of that moment, and
// a step in which In Use reached a known, non-zero Issued counts as a full
// use step. A day that had no live step yet (a day read from the usage log)
// starts its full use count with this step, and takes its Issued from the
// first step that holds its peak. A known Issued becomes the day's
// LastIssued. A feature whose day holds only denial figures takes its
// first step as a fresh one.
void RecordStep(const StepRecord& step, const DateTime& now, DayRecords& days);

// Joins the figures a month file holds (`stored`) with those recorded in
// `days` while the file could not be read. A day and feature known to one
// side only is taken as it is; known to both, the higher peak wins, the
// stored one when they are equal (it was reached first), with its time and
// Issued; the full use steps of both are added, the larger denial figures
// are taken, and the product and LastIssued of the steps recorded in memory
// are kept.
void MergeStored(const DayRecords& stored, DayRecords& days);

// One feature's true denials on one day and the distinct users turned away.
struct DenialFigures {
  int64_t Denials = 0;
  int64_t Users = 0;
};

// Denial figures by day number, then by feature code.
using DenialDayFigures = std::map<int64_t, std::map<std::string, DenialFigures, std::less<>>>;

// True for the figures of a day and feature known only from the debug
// logs: no report step and no usage log gave it a peak.
bool OnlyDenials(const DayFigures& figures);

// Raises the denial figures of one day and feature of `days` to `counted`,
// each figure to the larger of the two, so that a log read again gives no
// second count and a log that lost lines takes nothing from the record. A
// feature without figures that day gets a record of what is known: peak 0,
// `product` (as the report would name it), the rest unknown. Figures of 0 (a log read again without the day) change
// nothing. True when a figure changed.
bool RaiseDenials(int64_t day, std::string_view feature, std::string_view product,
                  const DenialFigures& counted, DayRecords& days);

// The newest Issued a day knows: that of its last step, else that of its peak.
std::optional<int64_t> NewestIssued(const DayFigures& figures);

// The count a report figure spells: digits alone, blanks around them
// allowed. Empty for anything else ("uncounted", "", "12x").
std::optional<int64_t> ReadCount(std::string_view text);

// Reads "yyyy-mm-dd" as a day number; empty when it is no valid date.
std::optional<int64_t> ReadIsoDay(std::string_view text);

// "hh:mm:ss" of seconds after midnight; empty for -1.
std::string FormatSeconds(int32_t seconds);

// Seconds after midnight of a time of day "h:mm[:ss]"; -1 when it is none.
int32_t ReadSeconds(std::string_view text);

// Appends a count in decimal to `out`; nothing when it is unknown.
void AppendCount(const std::optional<int64_t>& count, std::string& out);

// The day number of a date.
int64_t DayOf(const DateTime& when);

// The first day of the month that `day` lies in.
int64_t FirstOfMonth(int64_t day);

}  // namespace quorin

#endif  // QUORIN_HISTORY_USAGE_HISTORY_H_
