#ifndef QUORIN_REPORT_FEATURE_TABLE_H_
#define QUORIN_REPORT_FEATURE_TABLE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/text_store.h"

namespace quorin {

// A feature's description as a record takes it.
struct FeatureDescription {
  std::string_view text;
  bool plain = false;   // holds no character a page must escape
  bool listed = false;  // the table lists the code: `text` is the table's own
};

// The feature description table: licence feature codes and the names of the
// products they belong to, as "code;description" lines under the heading
// "Feature;Description" (Windows-1252 bytes, CR LF line ends).
class FeatureTable {
 public:
  FeatureTable();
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
  // table lacks, kept in `store`; with whether it holds a character a page
  // must escape, known for each entry since the table was indexed, so that
  // the thousands of feature lines of a report do not look through the same
  // descriptions.
  FeatureDescription DescriptionOf(std::string_view code, TextStore& store) const;

  size_t size() const { return entries_.size(); }

  // Tells tables apart for as long as the program runs, even one made
  // where another was.
  uint64_t serial() const { return serial_; }

 private:
  struct Entry {
    std::string_view code;
    std::string_view description;
    bool plain = false;  // the description holds no markup
  };

  // Indexes an entry, unless its code has one already.
  void Add(const Entry& entry);
  // Indexes every entry anew in `slots` slots, a power of two.
  void Reindex(size_t slots);
  // The first empty slot from the hash of `code` on.
  size_t FreeSlot(std::string_view code) const;
  // The entry whose code equals `code` exactly, or null.
  const Entry* Find(std::string_view code) const;

  // Codes and descriptions are views into `text_`, so that a code is looked
  // up as the view it is, without a copy per lookup.
  std::string text_;
  uint64_t serial_;
  // The entries in table order, and an index over them that a report's
  // thousands of feature lines look up cheaply: a power-of-two number of
  // slots, at least twice the entries, each 0 for none or an entry's
  // position plus one. A code's entry sits in the first slot from its
  // hash on that is not another code's.
  std::vector<Entry> entries_;
  std::vector<uint32_t> slots_;
};

// The descriptions that a report's features got last time, by their place
// in the report. A site's report lists the same features in the same order
// cycle after cycle, so a feature nearly always finds its code at its own
// place here: these places are read one after the other, where the table's
// index is read all over, and the step before has pushed it out of the
// processor's cache. A code the table does not list is looked up each time.
class DescriptionMemo {
 public:
  // What table.DescriptionOf(code, store) gives for `code`, the feature at
  // `place` in the report.
  FeatureDescription DescriptionOf(const FeatureTable& table, size_t place, std::string_view code,
                                   TextStore& store);

 private:
  // The longest code remembered; a table's codes are some twenty bytes.
  static constexpr size_t kCodeBytes = 31;

  struct Known {
    char code[kCodeBytes] = {};
    uint8_t code_size = 0;
    FeatureDescription description;  // a listed one; none when `text` is empty
  };

  uint64_t table_ = 0;        // the serial of the table the descriptions are from
  std::vector<Known> known_;  // by place
};

// The table built into the executable from data/feature_descriptions.txt.
std::string_view EmbeddedFeatureTableText();

// The FeatureTable of the embedded text, indexed on the first call and kept
// for the life of the program, as the text never changes.
const FeatureTable& BuiltInFeatureTable();

}  // namespace quorin

#endif  // QUORIN_REPORT_FEATURE_TABLE_H_
