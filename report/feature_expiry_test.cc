/*
 * Checks ReadExpiry on a table of texts, and checks that ParseExpiryLine sets Expiry only from the
 * current feature's own line.
 */
#include "report/feature_expiry.h"

#include <string>

#include "gtest/gtest.h"
#include "text/calendar.h"

namespace quorin {
namespace {

TEST(ReadExpiry, ReadsDatesAndPermanentLicences) {
  struct Case {
    const char* text;
    bool read;
    bool permanent;
    int64_t day;
  };
  // Leap days read only in leap years (2028 yes, 2027 no), and a numeric or misspelt month is no
  // month to MonthOf.
  const Case cases[] = {
      {"15-dec-2026", true, false, DaysFromCivil(2026, 12, 15)},
      {"1-JAN-2027", true, false, DaysFromCivil(2027, 1, 1)},
      {"29-feb-2028", true, false, DaysFromCivil(2028, 2, 29)},
      {"permanent(no expiration date)", true, true, 0},
      {"1-jan-0", true, true, 0},
      {"29-feb-2027", false, false, 0},
      {"15-dez-2026", false, false, 0},
      {"15-12-2026", false, false, 0},
      {"", false, false, 0},
      {"soon", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<ExpiryDate> date = ReadExpiry(c.text);
    // ASSERT ends the test on a mismatch, so an empty date is never dereferenced below.
    ASSERT_EQ(date.has_value(), c.read);
    if (!date) continue;
    EXPECT_EQ(date->permanent, c.permanent);
    EXPECT_EQ(date->day, c.day);
  }
}

TEST(ParseExpiryLine, GivesTheCurrentFeatureItsExpiryOnly) {
  UsageTables tables;
  tables.Features.emplace_back();
  tables.FeatureCount = 1;
  // Records count from 1 and Features[0] is already there, so the record just pushed is
  // Features[1].
  tables.Features[1].FeatureName = "87224ACD_2020_0F";
  ParseExpiryLine("  \"87545ACD_2022_0F\" v1.000, vendor: adskflex, expiry: 15-dec-2026", tables);
  EXPECT_EQ(std::string_view(tables.Features[1].Expiry), "");
  // The blank and carriage return after the text are trimmed away.
  ParseExpiryLine("  \"87224ACD_2020_0F\" v1.000, vendor: adskflex, expiry: permanent(no expiration date) \r",
                  tables);
  EXPECT_EQ(std::string_view(tables.Features[1].Expiry), "permanent(no expiration date)");
}

}  // namespace
}  // namespace quorin
