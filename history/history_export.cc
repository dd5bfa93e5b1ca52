/*
 * Writes usage history as CSV: the header, one line per feature for a day, and the quoting of text
 * fields. The header and the lines take the same `denials` flag, so that their column counts
 * agree.
 */
#include "history/history_export.h"

#include "text/calendar.h"
#include "text/text.h"

namespace quorin {
std::string ExportHeader(bool denials) {
  if (denials) {
    return "Date,Feature,Product,Issued,Peak In Use,Peak Time,Full Use Steps,Denials,"
           "Users Denied\r\n";
  }
  return "Date,Feature,Product,Issued,Peak In Use,Peak Time,Full Use Steps\r\n";
}

void AppendCsvField(std::string_view field, std::string& out) {
  // A field with no comma, quote, CR or LF is written bare. Otherwise it is quoted with inner
  // quotes doubled, so a"b becomes "a""b".
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void AppendExportLines(int64_t day, const DayRecord& record, std::string& out, bool denials) {
  // One date string serves every line of the day. Lines follow the record's iteration order.
  const std::string date = FormatIsoDate(CivilFromDays(day));
  for (const auto& [code, figures] : record) {
    out += date;
    out += ',';
    AppendCsvField(code, out);
    out += ',';
    AppendCsvField(figures.Product, out);
    out += ',';
    AppendCount(figures.Issued, out);
    out += ',';
    out += std::to_string(figures.PeakInUse);
    out += ',';
    out += FormatSeconds(figures.PeakTime);
    out += ',';
    AppendCount(figures.FullUseSteps, out);
    if (denials) {
      out += ',';
      AppendCount(figures.Denials, out);
      out += ',';
      AppendCount(figures.UsersDenied, out);
    }
    out += kCrLf;
  }
}

}  // namespace quorin
