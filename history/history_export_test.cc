#include "history/history_export.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

TEST(AppendCsvField, QuotesOnlyFieldsThatNeedIt) {
  struct Case {
    const char* field;
    const char* written;
  };
  const Case kCases[] = {{"AutoCAD", "AutoCAD"},
                         {"", ""},
                         {"Inventor, Pro", "\"Inventor, Pro\""},
                         {"12\" monitor", "\"12\"\" monitor\""},
                         {"two\r\nlines", "\"two\r\nlines\""},
                         {"semi;colon 'single'", "semi;colon 'single'"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.field);
    std::string out;
    AppendCsvField(c.field, out);
    EXPECT_EQ(out, c.written);
  }
}

}  // namespace
}  // namespace quorin
