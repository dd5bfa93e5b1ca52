#include "report/feature_lines.h"

#include <string>
#include <vector>

#include "text/text.h"

namespace quorin {
namespace {

constexpr char kBadFeature[] = "Bad Feature";
constexpr char kBadReservation[] = "X";

// Token positions of "Users of CODE:  (Total of 16 licenses issued;  Total
// of 1 license in use)"; the double blanks give the empty tokens 3 and 9.
constexpr size_t kCodeToken = 2;
constexpr size_t kIssuedToken = 6;
constexpr size_t kInUseToken = 12;

// Fills the record field by field in a fixed order, so that a line
// cut short keeps what was read before the missing token. False then.
bool ReadFeatureUsage(std::string_view line, const FeatureTable& features,
                      const ServerRecord& server, FeatureRecord& feature) {
  // Kept from line to line, so that a line costs no allocation for its tokens.
  static thread_local std::vector<std::string_view> tokens;
  TokenViews(line, tokens);
  if (tokens.size() <= kCodeToken) return false;
  feature.FeatureName = RemoveAll(tokens[kCodeToken], ":");
  feature.ProductNumber = tokens[kCodeToken].substr(0, 5);
  if (tokens.size() <= kIssuedToken) return false;
  feature.Issued = tokens[kIssuedToken];
  if (tokens.size() <= kInUseToken) return false;
  feature.InUse = tokens[kInUseToken];
  feature.Description = features.Describe(feature.FeatureName);
  feature.ServerName = server.HostName;
  return true;
}

}  // namespace

Status ParseFeatureUsageLine(std::string_view line, const FeatureTable& features,
                             UsageTables& tables) {
  Status appended = AppendRecord(tables.Features, tables.FeatureCount);
  if (!appended.ok()) return appended;
  FeatureRecord& feature = tables.CurrentFeature();
  if (!ReadFeatureUsage(line, features, tables.CurrentServer(), feature)) {
    feature.FeatureName = kBadFeature;
  }
  return Status::Ok();
}

void ParseReservationLine(std::string_view line, UsageTables& tables) {
  FeatureRecord& feature = tables.CurrentFeature();
  // Everything before the character that precedes the first "(", leading
  // blanks included. No "(" or one at the very start makes the cut negative.
  const int64_t bracket = static_cast<int64_t>(Find(line, "("));
  std::optional<std::string> piece = Left(line, bracket - 2);
  if (!piece) {
    feature.Reservations = kBadReservation;
    return;
  }
  feature.Reservations += *piece;
}

}  // namespace quorin
