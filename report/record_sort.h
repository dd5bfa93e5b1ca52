#ifndef QUORIN_REPORT_RECORD_SORT_H_
#define QUORIN_REPORT_RECORD_SORT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "report/usage_tables.h"
#include "text/text.h"

namespace quorin {

// Sorts records 1..n of `table` by their text `key`, byte by byte without
// sign as text compares; equal keys keep their order, as a stable sort
// keeps it. Record 0, a table's empty placeholder, stays first. Records are
// moved, never copied: each once, and one more for each cycle of the new
// order; besides that it takes a few words a record. A Record is movable,
// and the bytes of its `key` stay where they are meanwhile.
template <typename Record>
void SortFromOne(std::vector<Record>& table, Field Record::*key);

namespace record_sort {

// The distinct keys of records 1..n, and the index of each place's key.
struct KeyIndex {
  std::vector<std::string_view> keys;  // in order of first appearance
  std::vector<size_t> key_of;          // key_of[place - 1]: index into keys
};

// The keys seen so far, found by their hash: a table of slots, a power of
// two in number and at least twice as many as the keys can be, each empty
// (0) or holding a key's index in `keys` plus one. A key's slot is the
// first empty one from its hash on. One table a sort, instead of a node for
// each key that a map would allocate and free again.
class SeenKeys {
 public:
  explicit SeenKeys(size_t most) {
    size_t size = 16;
    while (size < 2 * most) size *= 2;
    slots_.assign(size, 0);
    mask_ = size - 1;
  }

  // The hash of `key`, its slot asked for from memory meanwhile: the slots
  // of a large report lie over megabytes, and a lookup that waits for its
  // slot costs more than the hashing.
  size_t HashAhead(std::string_view key) const {
    const size_t hash = TextHash()(key);
#if defined(__GNUC__)
    __builtin_prefetch(&slots_[hash & mask_]);
#endif
    return hash;
  }

  // The index of `key`, of hash `hash`, in `keys`, which gets it at its end
  // when it is new.
  size_t IndexOf(std::string_view key, size_t hash, std::vector<std::string_view>& keys) {
    for (size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
      if (slots_[slot] == 0) {
        keys.push_back(key);
        slots_[slot] = keys.size();
        return keys.size() - 1;
      }
      if (keys[slots_[slot] - 1] == key) return slots_[slot] - 1;
    }
  }

 private:
  std::vector<size_t> slots_;
  size_t mask_ = 0;
};

template <typename Record>
KeyIndex IndexKeys(const std::vector<Record>& table, Field Record::*key) {
  KeyIndex index;
  SeenKeys seen(table.size());
  index.key_of.reserve(table.size());
  // Each key is hashed kPrefetchAhead places before it is looked up, and
  // its text asked for as many places before that.
  std::array<size_t, kPrefetchAhead> hashes{};
  const auto hash_ahead = [&](size_t place) {
    if (place + kPrefetchAhead < table.size()) PrefetchTexts(table[place + kPrefetchAhead], key);
    if (place < table.size()) hashes[place % kPrefetchAhead] = seen.HashAhead(table[place].*key);
  };
  for (size_t place = 1; place <= kPrefetchAhead; ++place) hash_ahead(place);
  for (size_t place = 1; place < table.size(); ++place) {
    const size_t hash = hashes[place % kPrefetchAhead];
    hash_ahead(place + kPrefetchAhead);
    index.key_of.push_back(seen.IndexOf(table[place].*key, hash, index.keys));
  }
  return index;
}

// The first eight bytes of `key` as one number, the first byte highest and
// missing bytes zero: two keys whose numbers differ compare as the numbers
// do, byte by byte without sign as text compares; equal numbers leave the
// rest of the keys to decide.
uint64_t LeadingBytes(std::string_view key);

// For each distinct key, the position of its first place in the sorted
// order: the keys by bytes, each followed by as many places as hold it.
// The keys are sorted by their leading bytes first, which spares nearly
// every comparison a look at texts all over the report.
std::vector<size_t> FirstPositions(const KeyIndex& index);

// The places 1..n of `table` in the order of `key`, by bytes, equal keys in
// report order as a stable sort keeps them. Reports repeat their keys (a few
// hundred product names over thousands of features, users with several
// checkouts), so only the distinct keys are sorted and the places are dealt
// out to them in report order. Sorting places instead of records lets
// PermuteFromOne move each record only once.
template <typename Record>
std::vector<size_t> SortedPlaces(const std::vector<Record>& table, Field Record::*key) {
  const KeyIndex index = IndexKeys(table, key);
  std::vector<size_t> next = FirstPositions(index);
  std::vector<size_t> order(index.key_of.size());
  for (size_t place = 1; place <= order.size(); ++place) {
    order[next[index.key_of[place - 1]]++] = place;
  }
  return order;
}

// Asks for the whole of a record from memory.
template <typename Record>
void PrefetchRecord(const Record& record) {
#if defined(__GNUC__)
  const char* const bytes = reinterpret_cast<const char*>(&record);
  for (size_t line = 0; line < sizeof(Record); line += 64) __builtin_prefetch(bytes + line);
#else
  static_cast<void>(record);
#endif
}

// Puts record order[i - 1] at place i, following each cycle of the
// permutation once: every record is moved once (and one more per cycle),
// and no second table is needed. Place 0 is not part of it. The records of
// a cycle lie all over the table, so the one kPrefetchAhead moves along
// the cycle is asked for from memory while the moves before it are made.
template <typename Record>
void PermuteFromOne(std::vector<Record>& table, std::vector<size_t>& order) {
  for (size_t first = 1; first < table.size(); ++first) {
    if (order[first - 1] == first) continue;
    // `ahead` walks the cycle in front of the moves, over places not moved
    // yet, whose entries of `order` still say where their records come
    // from; 0 once it has come round to `first`.
    size_t ahead = first;
    const auto step_ahead = [&] {
      if (ahead == 0) return;
      ahead = order[ahead - 1];
      if (ahead == first) {
        ahead = 0;
      } else {
        PrefetchRecord(table[ahead]);
      }
    };
    for (size_t i = 0; i < kPrefetchAhead; ++i) step_ahead();
    Record held = std::move(table[first]);
    size_t place = first;
    while (order[place - 1] != first) {
      const size_t from = order[place - 1];
      table[place] = std::move(table[from]);
      order[place - 1] = place;  // done
      place = from;
      step_ahead();
    }
    table[place] = std::move(held);
    order[place - 1] = place;
  }
}

}  // namespace record_sort

template <typename Record>
void SortFromOne(std::vector<Record>& table, Field Record::*key) {
  if (table.size() < 2) return;
  std::vector<size_t> order = record_sort::SortedPlaces(table, key);
  record_sort::PermuteFromOne(table, order);
}

}  // namespace quorin

#endif  // QUORIN_REPORT_RECORD_SORT_H_
