#ifndef QUORIN_REPORT_FEATURE_TABLE_H_
#define QUORIN_REPORT_FEATURE_TABLE_H_

#include <string>
#include <string_view>
#include <unordered_map>

#include "report/text_store.h"

namespace quorin {

// The feature description table: licence feature codes and the names of the
// products they belong to, as "code;description" lines under the heading
// "Feature;Description" (Windows-1252 bytes, CR LF line ends).
class FeatureTable {
 public:
  FeatureTable() = default;
  // Indexes the lines of `text`. The heading and separator lines (an empty
  // code, or a code of "-" only) are not entries.
  explicit FeatureTable(std::string_view text);
  // Not copyable: the index points into the table's own copy of the text.
  FeatureTable(const FeatureTable&) = delete;
  FeatureTable& operator=(const FeatureTable&) = delete;

  // The description of the entry whose code equals `code` exactly, or
  // "Feature: " followed by the code when there is none (an empty code too).
  std::string Describe(std::string_view code) const;
  // The same description as a record's field: a view into the table's own
  // text (valid while the table lives), or the text made for a code the
  // table lacks, kept in `store`.
  std::string_view DescriptionField(std::string_view code, TextStore& store) const;

  size_t size() const { return descriptions_.size(); }

 private:
  // Codes and descriptions are views into `text_`, so that a code is looked
  // up as the view it is, without a copy per lookup.
  std::string text_;
  std::unordered_map<std::string_view, std::string_view> descriptions_;
};

// The table built into the executable from data/feature_descriptions.txt.
std::string_view EmbeddedFeatureTableText();

// The FeatureTable of the embedded text, indexed on the first call and kept
// for the life of the program, as the text never changes.
const FeatureTable& BuiltInFeatureTable();

}  // namespace quorin

#endif  // QUORIN_REPORT_FEATURE_TABLE_H_
