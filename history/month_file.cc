#include "history/month_file.h"

#include <vector>

#include "text/text.h"

namespace quorin {
namespace {

constexpr char kHeader[] =
    "Date\tFeature\tPeak In Use\tPeak Time\tIssued\tFull Use Steps\tProduct\r\n";

// Field positions of a line.
constexpr size_t kDateField = 0;
constexpr size_t kFeatureField = 1;
constexpr size_t kPeakField = 2;
constexpr size_t kTimeField = 3;
constexpr size_t kIssuedField = 4;
constexpr size_t kFullUseField = 5;
constexpr size_t kProductField = 6;

// The first six fields cut at TAB, the rest of the line as the seventh.
std::vector<std::string_view> CutFields(std::string_view line) {
  std::vector<std::string_view> fields;
  while (fields.size() < kProductField) {
    size_t tab = line.find('\t');
    if (tab == std::string_view::npos) break;
    fields.push_back(line.substr(0, tab));
    line.remove_prefix(tab + 1);
  }
  fields.push_back(line);
  return fields;
}

void ReadLine(std::string_view line, DayRecords& days) {
  std::vector<std::string_view> fields = CutFields(line);
  if (fields.size() <= kProductField) return;
  std::optional<int64_t> day = ReadIsoDay(fields[kDateField]);
  std::optional<int64_t> peak = ReadCount(fields[kPeakField]);
  if (!day || !peak || fields[kFeatureField].empty()) return;
  DayFigures& figures = days[*day][std::string(fields[kFeatureField])];
  figures.PeakInUse = *peak;
  figures.PeakTime = ReadSeconds(fields[kTimeField]);
  figures.Issued = ReadCount(fields[kIssuedField]);
  figures.FullUseSteps = ReadCount(fields[kFullUseField]);
  figures.Product = std::string(fields[kProductField]);
}

}  // namespace

std::string MonthFileHeader() { return kHeader; }

std::string MonthFileName(int64_t day) {
  return "Quorin-History-" + FormatIsoDate(CivilFromDays(day)).substr(0, 7) + ".txt";
}

void AppendMonthLines(int64_t day, const DayRecord& record, std::string& out) {
  const std::string date = FormatIsoDate(CivilFromDays(day));
  for (const auto& [code, figures] : record) {
    out += date;
    out += '\t';
    out += code;
    out += '\t';
    out += std::to_string(figures.PeakInUse);
    out += '\t';
    out += FormatSeconds(figures.PeakTime);
    out += '\t';
    AppendCount(figures.Issued, out);
    out += '\t';
    AppendCount(figures.FullUseSteps, out);
    out += '\t';
    out += figures.Product;
    out += kCrLf;
  }
}

std::string MonthFileText(const DayRecords& days, int64_t first_of_month) {
  std::string text = kHeader;
  const int64_t next_month = FirstOfMonth(first_of_month + 31);
  for (auto it = days.lower_bound(first_of_month); it != days.end() && it->first < next_month;
       ++it) {
    AppendMonthLines(it->first, it->second, text);
  }
  return text;
}

void ReadMonthFile(std::string_view text, DayRecords& days) {
  ForEachLine(text, [&](std::string_view line) { ReadLine(line, days); });
}

}  // namespace quorin
