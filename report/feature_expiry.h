#ifndef QUORIN_REPORT_FEATURE_EXPIRY_H_
#define QUORIN_REPORT_FEATURE_EXPIRY_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "report/usage_tables.h"

namespace quorin {

// Reads a feature's detail line, `  "87224ACD_2020_0F" v1.000, vendor:
// adskflex, expiry: 15-dec-2026`: when the quoted code is the current
// feature's, its Expiry takes the text after "expiry:", blanks trimmed. A
// line of another feature, or without a quoted code, changes nothing.
void ParseExpiryLine(std::string_view line, UsageTables& tables);

// What an expiry text says.
struct ExpiryDate {
  bool permanent = false;  // "permanent(...)", or a year of 0
  int64_t day = 0;         // days since 1970-01-01, unless permanent
};

// Reads "15-dec-2026" (month names in any letter case), "permanent(no
// expiration date)" or a date in year 0 (a licence that never expires).
// Empty for anything else, an empty text too.
std::optional<ExpiryDate> ReadExpiry(std::string_view text);

}  // namespace quorin

#endif  // QUORIN_REPORT_FEATURE_EXPIRY_H_
