/*
 * Turns a feature's expiry into data in two steps. ParseExpiryLine stores the trimmed text after
 * "expiry:" as the current feature's Expiry, but only when the line's quoted code names that
 * feature. ReadExpiry later reads such a text into an ExpiryDate: either permanent, or a day count
 * from DaysFromCivil once MonthOf and Digits accept the three dash-separated parts.
 */
#include "report/feature_expiry.h"

#include <array>
#include <string>
#include <vector>

#include "text/calendar.h"
#include "text/text.h"

namespace quorin {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Letter case does not matter because of ToUpper: "dec" becomes "DEC", found at index 11, which
// gives month 12.
std::optional<int> MonthOf(std::string_view name) {
  const std::string upper = ToUpper(name);
  for (size_t i = 0; i < kMonths.size(); ++i) {
    if (upper == kMonths[i]) return static_cast<int>(i) + 1;
  }
  return std::nullopt;
}

// Only one to four digits pass, so std::stoi never sees a sign, a blank or a number too big for
// int.
std::optional<int> Digits(std::string_view text) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != text.npos) {
    return std::nullopt;
  }
  return std::stoi(std::string(text));
}

}  // namespace

void ParseExpiryLine(std::string_view line, UsageTables& tables) {
  const size_t open = line.find('"');
  const size_t close = open == line.npos ? line.npos : line.find('"', open + 1);
  const size_t key = line.find("expiry:");
  // A FeatureCount of 0 means there is no current feature to compare the quoted code with.
  if (close == line.npos || key == line.npos || tables.FeatureCount == 0) return;
  FeatureRecord& feature = tables.CurrentFeature();
  if (line.substr(open + 1, close - open - 1) != std::string_view(feature.FeatureName)) return;
  std::string_view value = line.substr(key + 7);
  const size_t first = value.find_first_not_of(' ');
  const size_t last = value.find_last_not_of(" \r\n");
  if (first == value.npos) return;
  feature.Expiry = tables.Texts.Keep(value.substr(first, last - first + 1));
}

std::optional<ExpiryDate> ReadExpiry(std::string_view text) {
  if (text.substr(0, 9) == "permanent") return ExpiryDate{true, 0};
  const std::vector<std::string> parts = Split(text, '-');
  if (parts.size() != 3) return std::nullopt;
  const std::optional<int> day = Digits(parts[0]);
  const std::optional<int> month = MonthOf(parts[1]);
  const std::optional<int> year = Digits(parts[2]);
  if (!day || !month || !year) return std::nullopt;
  if (*year == 0) return ExpiryDate{true, 0};
  const std::optional<DateTime> date = DateSerial(*year, *month, *day);
  // The day and month must come back as they were given, so a day the month lacks, such as
  // 29-feb-2027, does not read.
  if (!date || date->day != *day || date->month != *month) return std::nullopt;
  return ExpiryDate{false, DaysFromCivil(*year, *month, *day)};
}

}  // namespace quorin
