/*
 * Checks ExpiresText against a fixed today and a 14-day warning. Dates up to 14 days ahead carry
 * "(in N days)", the 15th day carries nothing, and past dates show "(expired)". Both permanent
 * spellings show "permanent", and any other text passes through as it is.
 */
#include <string>

#include "gtest/gtest.h"
#include "html/page_tables.h"
#include "platform/fake_platform.h"
#include "text/calendar.h"

namespace quorin {
namespace {

// Today is 2026-12-01; a warning of 14 days.
TEST(ExpiresText, MarksWhatExpiresWithinTheWarningDays) {
  FakePlatform platform;  // ISO short dates
  const ExpiresColumn column{platform, DaysFromCivil(2026, 12, 1), 14};
  struct Case {
    const char* expiry;
    const char* shown;
  };
  const Case cases[] = {
      {"15-dec-2026", "2026-12-15 (in 14 days)"},
      {"16-dec-2026", "2026-12-16"},
      {"2-dec-2026", "2026-12-02 (in 1 day)"},
      {"1-dec-2026", "2026-12-01 (in 0 days)"},
      {"30-nov-2026", "2026-11-30 (expired)"},
      {"permanent(no expiration date)", "permanent"},
      {"1-jan-0", "permanent"},
      {"", ""},
      {"uncounted", "uncounted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expiry);
    EXPECT_EQ(ExpiresText(c.expiry, column), c.shown);
  }
}

}  // namespace
}  // namespace quorin
