#ifndef QUORIN_REPORT_START_TABLE_H_
#define QUORIN_REPORT_START_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/calendar.h"
#include "text/text.h"

namespace quorin {

// A checkout start as read from the lines: its text on the USERS page, the
// moment itself and the moment in serial seconds, as read in the year of
// the clock. Its text is a view, kept where the table's owner keeps it.
struct KnownStart {
  std::string_view Text;
  DateTime Start;
  int64_t Seconds = 0;
  bool Plain = false;        // no character of the text needs escaping
  uint32_t LastReading = 0;  // the clock reading it was last looked up under
};

// The starts read so far by their key, the date and time as the lines write
// them ("5/12 9:05"): every checkout line looks its start up here, so the
// table is open, a power of two of slots at least twice as many as its
// starts, each slot empty (0) or an entry's index plus one, and a key's
// slot is the first one from its hash that holds it or is empty.
class StartTable {
 public:
  // The start of `key`, or null. Valid until the next Add or Clear.
  KnownStart* Find(std::string_view key) {
    if (entries_.empty()) return nullptr;
    const uint32_t index = slots_[SlotOf(key)];
    return index == 0 ? nullptr : &entries_[index - 1].start;
  }

  // Adds `start` under `key`, which the table does not hold; the key's
  // bytes must stay where they are until Clear. The entry added, valid
  // until the next Add or Clear.
  KnownStart& Add(std::string_view key, const KnownStart& start) {
    if (2 * (entries_.size() + 1) > slots_.size()) Grow();
    entries_.push_back(Entry{key, start});
    slots_[SlotOf(key)] = static_cast<uint32_t>(entries_.size());
    return entries_.back().start;
  }

  size_t size() const { return entries_.size(); }

  // Forgets every start; the room stays.
  void Clear() {
    entries_.clear();
    slots_.assign(slots_.size(), 0);
  }

 private:
  struct Entry {
    std::string_view key;
    KnownStart start;
  };

  // The slot that holds `key`, or the empty one where it would go.
  size_t SlotOf(std::string_view key) const {
    const size_t mask = slots_.size() - 1;
    size_t slot = TextHash()(key) & mask;
    while (slots_[slot] != 0 && entries_[slots_[slot] - 1].key != key) slot = (slot + 1) & mask;
    return slot;
  }

  // Doubles the slots and puts every entry back.
  void Grow() {
    slots_.assign(slots_.empty() ? 64 : 2 * slots_.size(), 0);
    for (size_t i = 0; i < entries_.size(); ++i) {
      slots_[SlotOf(entries_[i].key)] = static_cast<uint32_t>(i + 1);
    }
  }

  std::vector<Entry> entries_;
  std::vector<uint32_t> slots_;
};

}  // namespace quorin

#endif  // QUORIN_REPORT_START_TABLE_H_
