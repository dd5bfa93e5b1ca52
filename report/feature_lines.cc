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

// What follows the code of a feature without a count of licences.
constexpr std::string_view kUncountedUsage = "(Uncounted, node-locked)";
constexpr char kUncountedIssued[] = "uncounted";

// True when the text after the code token is "(Uncounted, node-locked)",
// blanks and tabs around it aside. `code` is a view into `line`.
bool IsUncounted(std::string_view line, std::string_view code) {
  std::string_view rest = line.substr(static_cast<size_t>(code.data() - line.data()) + code.size());
  const size_t first = rest.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  rest = rest.substr(first, rest.find_last_not_of(" \t") + 1 - first);
  return rest == kUncountedUsage;
}

// Issued and in use from their tokens, or "uncounted" and nothing for a
// node-locked feature. False when the line stops before a count.
bool ReadCounts(std::string_view line, const std::vector<std::string_view>& tokens,
                FeatureRecord& feature) {
  if (IsUncounted(line, tokens[kCodeToken])) {
    feature.Issued = kUncountedIssued;
    return true;
  }
  if (tokens.size() <= kIssuedToken) return false;
  feature.Issued = tokens[kIssuedToken];
  if (tokens.size() <= kInUseToken) return false;
  feature.InUse = tokens[kInUseToken];
  return true;
}

// Fills the record field by field in a fixed order, so that a line
// cut short keeps what was read before the missing token. False then.
// The fields are views into `line`, which the tables' store holds.
bool ReadFeatureUsage(std::string_view line, const FeatureTable& features,
                      const ServerRecord& server, TextStore& store, FeatureRecord& feature) {
  // Kept from line to line, so that a line costs no allocation for its tokens.
  static thread_local std::vector<std::string_view> tokens;
  TokenViews(line, tokens);
  if (tokens.size() <= kCodeToken) return false;
  feature.FeatureName = RemovingAll(tokens[kCodeToken], ":", store);
  feature.ProductNumber = tokens[kCodeToken].substr(0, 5);
  if (!ReadCounts(line, tokens, feature)) return false;
  feature.Description = features.DescriptionField(feature.FeatureName, store);
  feature.ServerName = server.HostName;
  feature.Plain =
      !HasMarkup(line) && !HasMarkup(feature.Description) && !HasMarkup(feature.ServerName);
  return true;
}

}  // namespace

Status ParseFeatureUsageLine(std::string_view line, const FeatureTable& features,
                             UsageTables& tables) {
  Status appended = AppendRecord(tables.Features, tables.FeatureCount);
  if (!appended.ok()) return appended;
  FeatureRecord& feature = tables.CurrentFeature();
  const std::string_view kept = tables.Texts.Keep(line);
  if (!ReadFeatureUsage(kept, features, tables.CurrentServer(), tables.Texts, feature)) {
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
    // The total keeps what the lines before counted; this one adds nothing.
    feature.Reservations = kBadReservation;
    return;
  }
  feature.Reservations += *piece;
  feature.Reserved += NumericValue(*piece);
}

}  // namespace quorin
