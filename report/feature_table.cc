#include "report/feature_table.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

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

constexpr std::string_view kUnknownFeature = "Feature: ";

// The serial of the next table made; 0 is none.
uint64_t NextSerial() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

FeatureTable::FeatureTable() : serial_(NextSerial()) {}

FeatureTable::FeatureTable(std::string_view text) : text_(text), serial_(NextSerial()) {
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
    const std::string_view description = line.substr(semicolon + 1);
    Add(Entry{code, description, !HasMarkup(description)});
  });
}

void FeatureTable::Add(const Entry& entry) {
  // The first entry of a code wins, should the table ever list one twice.
  if (Find(entry.code)) return;
  // At most half the slots are taken, so that a lookup ends soon.
  if (2 * (entries_.size() + 1) > slots_.size()) Reindex(std::max<size_t>(16, 2 * slots_.size()));
  entries_.push_back(entry);
  slots_[FreeSlot(entry.code)] = static_cast<uint32_t>(entries_.size());
}

void FeatureTable::Reindex(size_t slots) {
  slots_.assign(slots, 0);
  for (size_t i = 0; i < entries_.size(); ++i) {
    slots_[FreeSlot(entries_[i].code)] = static_cast<uint32_t>(i + 1);
  }
}

size_t FeatureTable::FreeSlot(std::string_view code) const {
  const size_t mask = slots_.size() - 1;
  size_t slot = TextHash()(code) & mask;
  while (slots_[slot] != 0) slot = (slot + 1) & mask;
  return slot;
}

const FeatureTable::Entry* FeatureTable::Find(std::string_view code) const {
  if (slots_.empty()) return nullptr;  // no entry yet
  const size_t mask = slots_.size() - 1;
  // Ends at an empty slot at the latest: there are more slots than entries.
  for (size_t slot = TextHash()(code) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    const Entry& entry = entries_[slots_[slot] - 1];
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

std::string FeatureTable::Describe(std::string_view code) const {
  const Entry* entry = Find(code);
  if (!entry) return std::string(kUnknownFeature) + std::string(code);
  return std::string(entry->description);
}

FeatureDescription FeatureTable::DescriptionOf(std::string_view code, TextStore& store) const {
  if (const Entry* entry = Find(code)) return {entry->description, entry->plain, true};
  // "Feature: " holds no markup: the code decides.
  return {store.Keep({kUnknownFeature, code}), !HasMarkup(code), false};
}

FeatureDescription DescriptionMemo::DescriptionOf(const FeatureTable& table, size_t place,
                                                  std::string_view code, TextStore& store) {
  if (table_ != table.serial()) {
    table_ = table.serial();
    known_.clear();
  }
  if (place < known_.size()) {
    const Known& known = known_[place];
    if (!known.description.text.empty() && std::string_view(known.code, known.code_size) == code) {
      return known.description;
    }
  }
  const FeatureDescription description = table.DescriptionOf(code, store);
  // Only a listed description lasts beyond this report; its text is the
  // table's own.
  if (description.listed && !description.text.empty() && code.size() <= kCodeBytes) {
    if (place >= known_.size()) known_.resize(place + 1);
    Known& known = known_[place];
    std::copy(code.begin(), code.end(), known.code);
    known.code_size = static_cast<uint8_t>(code.size());
    known.description = description;
  }
  return description;
}

std::string_view EmbeddedFeatureTableText() {
  return std::string_view(kFeatureTableText, kFeatureTableText_size);
}

const FeatureTable& BuiltInFeatureTable() {
  static const FeatureTable* const table = new FeatureTable(EmbeddedFeatureTableText());
  return *table;
}

}  // namespace quorin
