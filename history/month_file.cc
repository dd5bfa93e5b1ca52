/*
 * Writes and reads the monthly usage history text. MonthFileText picks one form per month through
 * HoldsDenials, writes the matching header and then each day's lines through AppendMonthLines, in
 * day order. ReadMonthFile goes the other way line by line: a header sets the form for every line
 * after it until the next header, and ReadLine cuts each other line with CutFields into the fields
 * of that form.
 */
#include "history/month_file.h"

#include <vector>

#include "text/text.h"

namespace quorin {
namespace {

constexpr char kHeader[] =
    "Date\tFeature\tPeak In Use\tPeak Time\tIssued\tFull Use Steps\tProduct\r\n";
constexpr char kDenialsHeader[] =
    "Date\tFeature\tPeak In Use\tPeak Time\tIssued\tFull Use Steps\tDenials\tUsers Denied\t"
    "Product\r\n";

// Field positions of a line; a file with denial figures has two more
// before the product.
constexpr size_t kDateField = 0;
constexpr size_t kFeatureField = 1;
constexpr size_t kPeakField = 2;
constexpr size_t kTimeField = 3;
constexpr size_t kIssuedField = 4;
constexpr size_t kFullUseField = 5;
constexpr size_t kDenialsField = 6;
constexpr size_t kUsersDeniedField = 7;

// The fields before the product cut at TAB, the rest of the line last.
std::vector<std::string_view> CutFields(std::string_view line, size_t product_field) {
  // Cuts at most product_field fields; with too few TABs it stops early and returns product_field
  // fields or fewer, which ReadLine treats as a short line. Example: without denials,
  // product_field is 6, and a full line gives 7 fields, the seventh keeping any TAB in the
  // product.
  std::vector<std::string_view> fields;
  while (fields.size() < product_field) {
    size_t tab = line.find('\t');
    if (tab == std::string_view::npos) break;
    fields.push_back(line.substr(0, tab));
    line.remove_prefix(tab + 1);
  }
  fields.push_back(line);
  return fields;
}

// True for a header line; `denials` tells which of the two it is.
bool ReadHeader(std::string_view line, bool& denials) {
  // Any line starting with "Date" and a TAB is taken as a header, so it is never read as a day
  // line.
  if (line.substr(0, 5) != "Date\t") return false;
  std::string_view wide(kDenialsHeader);
  // Drops the CR LF from the wide header before comparing; any header other than exactly that one
  // reads as the narrow form.
  wide.remove_suffix(2);
  denials = line == wide;
  return true;
}

void ReadLine(std::string_view line, bool denials, DayRecords& days) {
  // The product's place: field 8 with the denial fields, field 6 without.
  const size_t product_field = denials ? kUsersDeniedField + 1 : kDenialsField;
  std::vector<std::string_view> fields = CutFields(line, product_field);
  // A line with fewer TABs than the fields before the product is skipped whole.
  if (fields.size() <= product_field) return;
  std::optional<int64_t> day = ReadIsoDay(fields[kDateField]);
  std::optional<int64_t> peak = ReadCount(fields[kPeakField]);
  if (!day || !peak || fields[kFeatureField].empty()) return;
  // operator[] adds the day and feature when new; a later line for the same pair overwrites these
  // figures.
  DayFigures& figures = days[*day][std::string(fields[kFeatureField])];
  figures.PeakInUse = *peak;
  figures.PeakTime = ReadSeconds(fields[kTimeField]);
  figures.Issued = ReadCount(fields[kIssuedField]);
  figures.FullUseSteps = ReadCount(fields[kFullUseField]);
  if (denials) {
    figures.Denials = ReadCount(fields[kDenialsField]);
    figures.UsersDenied = ReadCount(fields[kUsersDeniedField]);
  }
  figures.Product = std::string(fields[product_field]);
}

}  // namespace

std::string MonthFileHeader(bool denials) { return denials ? kDenialsHeader : kHeader; }

// lower_bound starts at the first day not before `first`; any known denial count counts, zero
// included.
bool HoldsDenials(const DayRecords& days, int64_t first, int64_t end) {
  for (auto it = days.lower_bound(first); it != days.end() && it->first < end; ++it) {
    for (const auto& entry : it->second) {
      if (entry.second.Denials || entry.second.UsersDenied) return true;
    }
  }
  return false;
}

// Example: May 12, 2026 formats as 2026-05-12, which is cut to 2026-05.
std::string MonthFileName(int64_t day) {
  return "Quorin-History-" + FormatIsoDate(CivilFromDays(day)).substr(0, 7) + ".txt";
}

// The denial fields are added only in the wide form, so each line matches the header
// MonthFileHeader gives for the same flag.
void AppendMonthLines(int64_t day, const DayRecord& record, std::string& out, bool denials) {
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
    if (denials) {
      AppendCount(figures.Denials, out);
      out += '\t';
      AppendCount(figures.UsersDenied, out);
      out += '\t';
    }
    out += figures.Product;
    out += kCrLf;
  }
}

std::string MonthFileText(const DayRecords& days, int64_t first_of_month) {
  // Adding 31 days to a month's first lands inside the next month, whose first FirstOfMonth
  // returns: May 1 plus 31 is June 1, and February 1 plus 31 falls in early March.
  const int64_t next_month = FirstOfMonth(first_of_month + 31);
  // The form is chosen per month, so a month without denial figures keeps the narrow form.
  const bool denials = HoldsDenials(days, first_of_month, next_month);
  std::string text = MonthFileHeader(denials);
  for (auto it = days.lower_bound(first_of_month); it != days.end() && it->first < next_month;
       ++it) {
    AppendMonthLines(it->first, it->second, text, denials);
  }
  return text;
}

// Starts with the narrow form, for a file with no header; the flag carries over from line to line
// until the next header changes it.
void ReadMonthFile(std::string_view text, DayRecords& days) {
  bool denials = false;
  ForEachLine(text, [&](std::string_view line) {
    if (!ReadHeader(line, denials)) ReadLine(line, denials, days);
  });
}

}  // namespace quorin
