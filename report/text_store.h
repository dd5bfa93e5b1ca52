#ifndef QUORIN_REPORT_TEXT_STORE_H_
#define QUORIN_REPORT_TEXT_STORE_H_

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorin {

// Where the texts of one report's records live: large blocks filled from
// the front, each text copied in once and never moved, so that a record
// holds a view of it instead of a string of its own. Clear empties the
// store but keeps its blocks, so that the next report of the same size
// fills the same memory again without asking the allocator for any.
class TextStore {
 public:
  TextStore() = default;
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;
  TextStore(TextStore&&) = default;
  TextStore& operator=(TextStore&&) = default;

  // A copy of `text` that stays valid until Clear (or the store's end); a
  // text that lies within the held text is that text itself, uncopied.
  std::string_view Keep(std::string_view text);

  // Takes `text` (the report) into the store until Clear, so that the
  // lines read from it are kept where they stand.
  std::string_view Hold(std::string text);
  // The pieces one after the other, as one kept text.
  std::string_view Keep(std::initializer_list<std::string_view> pieces);

  // Room for up to `size` bytes, to be written and then kept by Commit with
  // the number actually written: for a text whose length is only known
  // once it is written.
  char* Reserve(size_t size);
  std::string_view Commit(size_t written);

  // Every kept text becomes invalid; the blocks stay for the next report.
  void Clear();

  // Bytes the blocks hold, kept texts or not.
  size_t Capacity() const;

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
  };
  std::vector<Block> blocks_;
  std::string held_;
  size_t block_ = 0;  // the block being filled
  size_t used_ = 0;   // bytes of it filled
};

// `text` with every `what` removed (`what` not empty). Without one it is
// `text` itself, and with one only at its start or end a part of it, so the
// result lives as long as `text` does; otherwise it is a copy kept in
// `store`. ("301)," with "),": the "301" of the same bytes.)
std::string_view RemovingAll(std::string_view text, std::string_view what, TextStore& store);

}  // namespace quorin

#endif  // QUORIN_REPORT_TEXT_STORE_H_
