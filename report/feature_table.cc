#include "report/feature_table.h"

#include <cstddef>

#include "text/text.h"

// The bytes of data/feature_descriptions.txt, compiled in by
// cmake/embed_file.cmake.
extern const char kFeatureTableText[];
extern const std::size_t kFeatureTableText_size;

namespace quorin {
namespace {

// Separator lines group the entries: ";" alone, or a row of "-" before ";".
bool IsSeparatorCode(std::string_view code) {
  return code.find_first_not_of('-') == std::string_view::npos;
}

}  // namespace

FeatureTable::FeatureTable(std::string_view text) : text_(text) {
  bool heading = true;
  ForEachLine(text_, [&](std::string_view line) {
    if (heading) {  // "Feature;Description" names the columns
      heading = false;
      return;
    }
    size_t semicolon = line.find(';');
    if (semicolon == std::string_view::npos) return;
    std::string_view code = line.substr(0, semicolon);
    if (IsSeparatorCode(code)) return;
    // The first entry of a code wins, should the table ever list one twice.
    descriptions_.emplace(code, line.substr(semicolon + 1));
  });
}

namespace {

constexpr std::string_view kUnknownFeature = "Feature: ";

}  // namespace

std::string FeatureTable::Describe(std::string_view code) const {
  auto found = descriptions_.find(code);
  if (found == descriptions_.end()) return std::string(kUnknownFeature) + std::string(code);
  return std::string(found->second);
}

std::string_view FeatureTable::DescriptionField(std::string_view code, TextStore& store) const {
  auto found = descriptions_.find(code);
  if (found == descriptions_.end()) return store.Keep({kUnknownFeature, code});
  return found->second;
}

std::string_view EmbeddedFeatureTableText() {
  return std::string_view(kFeatureTableText, kFeatureTableText_size);
}

const FeatureTable& BuiltInFeatureTable() {
  static const FeatureTable* const table = new FeatureTable(EmbeddedFeatureTableText());
  return *table;
}

}  // namespace quorin
