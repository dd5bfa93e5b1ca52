#ifndef QUORIN_HISTORY_HISTORY_EXPORT_H_
#define QUORIN_HISTORY_HISTORY_EXPORT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "history/usage_history.h"

namespace quorin {

// The export Quorin-History.csv: comma-separated values with CR LF line
// ends, a header line, then one line per day and feature, oldest day first,
// then by feature code. Dates are yyyy-mm-dd and times hh:mm:ss whatever
// the locale; an unknown figure is an empty field.

// "Date,Feature,Product,Issued,Peak In Use,Peak Time,Full Use Steps" CR LF;
// with `denials` (the debug logs are read) two more columns end it,
// "Denials,Users Denied": the day's true denials and the distinct users
// turned away.
std::string ExportHeader(bool denials = false);

// Appends one day's lines to `out`, with the two denial columns or without.
void AppendExportLines(int64_t day, const DayRecord& record, std::string& out,
                       bool denials = false);

// Appends `field` to `out`, in double quotes (each quote doubled) when it
// holds a comma, a quote, CR or LF.
void AppendCsvField(std::string_view field, std::string& out);

}  // namespace quorin

#endif  // QUORIN_HISTORY_HISTORY_EXPORT_H_
