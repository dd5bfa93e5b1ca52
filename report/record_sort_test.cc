#include "report/record_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "report/test_fields.h"

namespace quorin {
namespace {

// A record of its own: a key, and where it stood before the sort. The
// pointer member makes it a move-only record, as a sort must not copy.
struct Row {
  Field Name;
  Field Other;
  std::unique_ptr<int> place;
};

// `names` as records 1..n behind an empty placeholder.
std::vector<Row> Table(const std::vector<std::string>& names) {
  std::vector<Row> table(1);
  for (size_t i = 0; i < names.size(); ++i) {
    table.push_back(Row{TestField(names[i]), TestField("x"), std::make_unique<int>(i + 1)});
  }
  return table;
}

// The names and former places of records 1..n as "name@place".
std::vector<std::string> Shown(const std::vector<Row>& table) {
  std::vector<std::string> shown;
  for (size_t i = 1; i < table.size(); ++i) {
    shown.push_back(std::string(table[i].Name) + "@" + std::to_string(*table[i].place));
  }
  return shown;
}

// What a stable sort by bytes without sign gives.
std::vector<std::string> Expected(const std::vector<std::string>& names) {
  std::vector<std::pair<std::string, size_t>> rows;
  for (size_t i = 0; i < names.size(); ++i) rows.emplace_back(names[i], i + 1);
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return std::string_view(a.first) < std::string_view(b.first);
  });
  std::vector<std::string> shown;
  for (const auto& row : rows) shown.push_back(row.first + "@" + std::to_string(row.second));
  return shown;
}

// Keys by every byte without sign, whatever their first eight bytes share;
// a key met again, of up to eight bytes or more, joins its first place in
// report order; empty keys and keys that are prefixes of others first.
TEST(SortFromOne, SortsByEveryByteWithoutSignKeepingReportOrder) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"only"},
      {"\xe9mile", "jonathan.b", "zed", "jonathan", "jonathanx", "Zed", "jonathan.a", "zed",
       "jonathan.b"},
      {"b", "", "a", "", "ab", "a\x01", std::string("a\0", 2), "a"},
      {"same", "same", "same", "same"},
      {"abcdefgh2", "abcdefgh1", "abcdefgh", "abcdefgh10", "abcdefg\xff", "abcdefgh1"},
      {"\x80", "\x7f", "\xff", " ", "~"},
  };
  for (const std::vector<std::string>& names : cases) {
    SCOPED_TRACE(::testing::PrintToString(names));
    std::vector<Row> table = Table(names);
    SortFromOne(table, &Row::Name);
    EXPECT_EQ(table[0].place, nullptr);  // the placeholder stays first
    EXPECT_EQ(Shown(table), Expected(names));
  }
}

// Every shape of permutation: long cycles, records already in place, many
// keys repeated over a table larger than the prefetching looks ahead.
TEST(SortFromOne, AnyOrderOfManyRecordsComesOutSorted) {
  for (size_t n : {2u, 9u, 17u, 1000u}) {
    for (size_t distinct : {1u, 3u, 100u, 5000u}) {
      std::vector<std::string> names;
      for (size_t i = 0; i < n; ++i) {
        names.push_back("user" + std::to_string((i * 7919 + n) % distinct));
      }
      SCOPED_TRACE(std::to_string(n) + " records, keys mod " + std::to_string(distinct));
      std::vector<Row> table = Table(names);
      SortFromOne(table, &Row::Name);
      EXPECT_EQ(Shown(table), Expected(names));
    }
  }
}

// Only the key named decides; the other texts go along with their records.
TEST(SortFromOne, SortsByTheKeyNamedOnly) {
  std::vector<Row> table(1);
  table.push_back(Row{TestField("b"), TestField("1"), std::make_unique<int>(1)});
  table.push_back(Row{TestField("a"), TestField("2"), std::make_unique<int>(2)});
  SortFromOne(table, &Row::Other);
  EXPECT_EQ(table[1].Name, "b");
  SortFromOne(table, &Row::Name);
  EXPECT_EQ(table[1].Other, "2");
  EXPECT_EQ(*table[1].place, 2);
}

}  // namespace
}  // namespace quorin
