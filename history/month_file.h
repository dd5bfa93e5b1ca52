#ifndef QUORIN_HISTORY_MONTH_FILE_H_
#define QUORIN_HISTORY_MONTH_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "history/usage_history.h"

namespace quorin {

// The usage history is kept in one text file per month in the HTML
// directory, "Quorin-History-yyyy-mm.txt": a header line, then one line per
// day and feature, oldest day first, then by feature code, with the fields
//   Date  Feature  Peak In Use  Peak Time  Issued  Full Use Steps  Product
// separated by TAB and ended by CR LF (yyyy-mm-dd, hh:mm:ss; an unknown
// figure is empty). The product comes last, so a TAB in it stays in it.
// A month with denial figures (the debug logs read) has two more fields,
// "Denials" and "Users Denied", before the product; its header names them,
// and tells the reader which of the two forms a file has.

// The header line, CR LF included; with the denial fields or without.
std::string MonthFileHeader(bool denials = false);

// True when a day from `first` to `end` (not included) holds denial figures.
bool HoldsDenials(const DayRecords& days, int64_t first, int64_t end);

// "Quorin-History-yyyy-mm.txt" for the month `day` lies in.
std::string MonthFileName(int64_t day);

// The month file's text for the month that begins on `first_of_month`: the
// header and the lines of the month's days in `days`, with the denial
// fields when one of its days holds denial figures.
std::string MonthFileText(const DayRecords& days, int64_t first_of_month);

// Appends one day's lines, as the month file holds them, to `out`; with
// the denial fields or without.
void AppendMonthLines(int64_t day, const DayRecord& record, std::string& out,
                      bool denials = false);

// Reads a month file's lines into `days`, replacing the figures of a day and
// feature read before. The header tells the form of the lines after it
// (without one, the form without denial fields); it is skipped, as are
// lines whose date, feature or peak cannot be read. An unreadable time or
// count reads as unknown.
void ReadMonthFile(std::string_view text, DayRecords& days);

}  // namespace quorin

#endif  // QUORIN_HISTORY_MONTH_FILE_H_
