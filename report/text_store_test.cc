#include "report/text_store.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "text/text.h"

namespace quorin {
namespace {

// Kept texts never move: a text kept early reads the same after the store
// has filled further blocks, and one longer than a block is kept whole.
TEST(TextStore, KeptTextsStayWhereTheyAreAsTheStoreGrows) {
  TextStore store;
  const std::string_view first = store.Keep("first");
  std::vector<std::string_view> kept;
  for (int i = 0; i < 50000; ++i) kept.push_back(store.Keep("line " + std::to_string(i)));
  const std::string huge(3u << 20, 'x');
  const std::string_view big = store.Keep(huge);
  EXPECT_EQ(first, "first");
  EXPECT_EQ(kept[0], "line 0");
  EXPECT_EQ(kept[49999], "line 49999");
  EXPECT_EQ(big, huge);
  EXPECT_NE(big.data(), huge.data());
  EXPECT_EQ(store.Keep({"a", "", "bc", "d"}), "abcd");
  EXPECT_EQ(store.Keep(""), "");
}

// A cleared store fills the blocks it has instead of growing.
TEST(TextStore, ClearKeepsTheBlocksForTheNextReport) {
  TextStore store;
  for (int i = 0; i < 100000; ++i) store.Keep("a text of some thirty bytes ..");
  const size_t capacity = store.Capacity();
  for (int cycle = 0; cycle < 3; ++cycle) {
    store.Clear();
    for (int i = 0; i < 100000; ++i) store.Keep("a text of some thirty bytes ..");
    EXPECT_EQ(store.Capacity(), capacity);
  }
}

// The lines of the held report are kept where they stand; any other text,
// even one equal to a line of it, is copied.
TEST(TextStore, LinesOfTheHeldReportAreNotCopied) {
  TextStore store;
  const std::string_view report = store.Hold("line one\r\nline two\r\n");
  const std::string_view line = report.substr(10, 8);
  EXPECT_EQ(store.Keep(line).data(), line.data());
  EXPECT_EQ(store.Keep(report).data(), report.data());
  const std::string copy(line);
  const std::string_view kept = store.Keep(copy);
  EXPECT_EQ(kept, "line two");
  EXPECT_NE(kept.data(), copy.data());
  EXPECT_NE(kept.data(), line.data());
}

// RemovingAll gives RemoveAll's text, for short tokens and long texts; a
// single occurrence at either end is cut off the same bytes instead of
// copied.
TEST(TextStore, RemovingAllMatchesRemoveAll) {
  TextStore store;
  for (std::string_view text : {"301),", "),301", "),),", "CODE:", "a::b:", ":", "", "no match",
                                "a),b),c",
                                "))),", ")", "0123456789012345678901234567890),",
                                "01234567890123456789012345678901234),x),"}) {
    for (std::string_view what : {"),", ":"}) {
      SCOPED_TRACE(std::string(text) + " without " + std::string(what));
      const std::string_view removed = RemovingAll(text, what, store);
      EXPECT_EQ(removed, RemoveAll(text, what));
    }
  }
  const std::string_view handle = "301),";
  EXPECT_EQ(RemovingAll(handle, "),", store).data(), handle.data());
  const std::string_view code = "CODE";
  EXPECT_EQ(RemovingAll(code, ":", store).data(), code.data());
}

}  // namespace
}  // namespace quorin
