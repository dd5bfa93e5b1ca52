/*
 * Gives each distinct key its first position in sorted order. Keys are sorted by their first eight
 * bytes packed into one number, with ties going to a full text comparison. Running sums of each
 * key's place count then hand out the positions.
 */
#include "report/record_sort.h"

#include <algorithm>

namespace quorin {
namespace record_sort {

uint64_t LeadingBytes(std::string_view key) {
  uint64_t bytes = 0;
  for (size_t i = 0; i < 8; ++i) {
    bytes <<= 8;
    // Bytes past the key's end stay zero, so "a" and "a\0" pack alike and the text comparison
    // decides between them.
    if (i < key.size()) bytes |= static_cast<unsigned char>(key[i]);
  }
  return bytes;
}

std::vector<size_t> FirstPositions(const KeyIndex& index) {
  std::vector<size_t> count(index.keys.size());
  for (size_t k : index.key_of) ++count[k];
  struct Leading {
    uint64_t bytes;
    size_t key;
  };
  std::vector<Leading> by_bytes(index.keys.size());
  for (size_t k = 0; k < index.keys.size(); ++k) by_bytes[k] = {LeadingBytes(index.keys[k]), k};
  std::sort(by_bytes.begin(), by_bytes.end(), [&](const Leading& a, const Leading& b) {
    if (a.bytes != b.bytes) return a.bytes < b.bytes;
    return index.keys[a.key] < index.keys[b.key];
  });
  std::vector<size_t> first(index.keys.size());
  size_t position = 0;
  for (const Leading& leading : by_bytes) {
    first[leading.key] = position;
    // Keys counted 2 and then 1 start at positions 0 and 2.
    position += count[leading.key];
  }
  return first;
}

}  // namespace record_sort
}  // namespace quorin
