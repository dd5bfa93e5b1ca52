#include "report/text_store.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace quorin {
namespace {

// A report's texts need a few megabytes at the most; a block of this size
// holds the texts of some ten thousand records.
constexpr size_t kBlockBytes = size_t{1} << 20;

}  // namespace

char* TextStore::Reserve(size_t size) {
  // The block being filled, else the next one big enough, else a new one.
  while (block_ < blocks_.size() && blocks_[block_].size - used_ < size) {
    ++block_;
    used_ = 0;
  }
  if (block_ == blocks_.size()) {
    const size_t bytes = std::max(size, kBlockBytes);
    blocks_.push_back(Block{std::make_unique<char[]>(bytes), bytes});
    used_ = 0;
  }
  return blocks_[block_].bytes.get() + used_;
}

std::string_view TextStore::Commit(size_t written) {
  const char* start = blocks_[block_].bytes.get() + used_;
  used_ += written;
  return std::string_view(start, written);
}

std::string_view TextStore::Hold(std::string text) {
  held_ = std::move(text);
  return held_;
}

std::string_view TextStore::Keep(std::string_view text) {
  if (text.empty()) return std::string_view();
  // Compared as addresses, the held text being one array of characters.
  const std::less_equal<const char*> at_or_before;
  if (at_or_before(held_.data(), text.data()) &&
      at_or_before(text.data() + text.size(), held_.data() + held_.size())) {
    return text;
  }
  char* out = Reserve(text.size());
  std::memcpy(out, text.data(), text.size());
  return Commit(text.size());
}

std::string_view TextStore::Keep(std::initializer_list<std::string_view> pieces) {
  size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  if (size == 0) return std::string_view();
  char* out = Reserve(size);
  for (std::string_view piece : pieces) out = std::copy(piece.begin(), piece.end(), out);
  return Commit(size);
}

void TextStore::Clear() {
  held_ = std::string();
  block_ = 0;
  used_ = 0;
}

std::string_view RemovingAll(std::string_view text, std::string_view what, TextStore& store) {
  // Nearly always `what` stands once, at the end ("CODE:", "301),"): the
  // text before it, searched once.
  if (text.size() >= what.size() && text.substr(text.size() - what.size()) == what) {
    const std::string_view before = text.substr(0, text.size() - what.size());
    if (before.find(what) == std::string_view::npos) return before;
  }
  const size_t first = text.find(what);
  if (first == std::string_view::npos) return text;
  const size_t after = first + what.size();
  if (text.find(what, after) == std::string_view::npos) {
    if (after == text.size()) return text.substr(0, first);
    if (first == 0) return text.substr(after);
  }
  char* const start = store.Reserve(text.size());
  char* out = start;
  size_t from = 0;
  for (size_t at = first; at != std::string_view::npos; at = text.find(what, from)) {
    out = std::copy(text.begin() + from, text.begin() + at, out);
    from = at + what.size();
  }
  out = std::copy(text.begin() + from, text.end(), out);
  return store.Commit(static_cast<size_t>(out - start));
}

size_t TextStore::Capacity() const {
  size_t bytes = 0;
  for (const Block& block : blocks_) bytes += block.size;
  return bytes;
}

}  // namespace quorin
