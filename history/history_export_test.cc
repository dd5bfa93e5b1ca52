/*
 * Tests the CSV export: each field is quoted only when it holds a comma, a double quote or a line
 * break, with inner quotes doubled, and each exported day line follows the header's columns,
 * adding the denial columns only when asked.
 */
#include "history/history_export.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

TEST(AppendCsvField, QuotesOnlyFieldsThatNeedIt) {
  struct Case {
    const char* field;
    const char* written;
  };
  // Semicolons and single quotes do not cause quoting; a quote inside a quoted field is doubled.
  const Case kCases[] = {{"AutoCAD", "AutoCAD"},
                         {"", ""},
                         {"Inventor, Pro", "\"Inventor, Pro\""},
                         {"12\" monitor", "\"12\"\" monitor\""},
                         {"two\r\nlines", "\"two\r\nlines\""},
                         {"semi;colon 'single'", "semi;colon 'single'"}};
  for (const Case& c : kCases) {
    // Puts the field into any failure message, so the failing case can be found.
    SCOPED_TRACE(c.field);
    std::string out;
    AppendCsvField(c.field, out);
    EXPECT_EQ(out, c.written);
  }
}

// Only with the debug logs read do the two denial columns end the header
// and each line; an unknown figure is an empty field.
TEST(AppendExportLines, DenialColumnsComeLastAndOnlyWhenAsked) {
  DayRecord record;
  record["ACD"].Product = "AutoCAD";
  record["ACD"].PeakInUse = 3;
  record["ACD"].Denials = 4;
  record["ACD"].UsersDenied = 2;
  record["INV"].Product = "Inventor";
  const int64_t day = DaysFromCivil(2026, 5, 12);
  // INV sets only its product, so its peak is written as 0 while Issued, Peak Time and Full Use
  // Steps stay empty.
  std::string plain = ExportHeader();
  AppendExportLines(day, record, plain);
  EXPECT_EQ(plain,
            "Date,Feature,Product,Issued,Peak In Use,Peak Time,Full Use Steps\r\n"
            "2026-05-12,ACD,AutoCAD,,3,,\r\n"
            "2026-05-12,INV,Inventor,,0,,\r\n");
  std::string with = ExportHeader(true);
  // INV's unknown denials end its line with two empty fields.
  AppendExportLines(day, record, with, true);
  EXPECT_EQ(with,
            "Date,Feature,Product,Issued,Peak In Use,Peak Time,Full Use Steps,Denials,"
            "Users Denied\r\n"
            "2026-05-12,ACD,AutoCAD,,3,,,4,2\r\n"
            "2026-05-12,INV,Inventor,,0,,,,\r\n");
}

}  // namespace
}  // namespace quorin
