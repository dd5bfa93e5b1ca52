#ifndef QUORIN_REPORT_TEST_FIELDS_H_
#define QUORIN_REPORT_TEST_FIELDS_H_

#include <string>
#include <string_view>
#include <vector>

#include "report/text_store.h"
#include "report/usage_tables.h"

namespace quorin {

// For tests that fill records by hand: `text` kept for the whole run, so
// that a field made from a test's own string outlives that string.
inline Field TestField(std::string_view text) {
  static TextStore* const store = new TextStore;
  return store->Keep(text);
}

// `line` itself, then `line` with one byte changed, put in or taken out at
// each place, and cut short after each place: whatever a report does to a
// line.
inline std::vector<std::string> OneByteChanges(const std::string& line) {
  std::vector<std::string> variants = {line};
  for (size_t at = 0; at <= line.size(); ++at) {
    variants.push_back(line.substr(0, at));
    if (at == line.size()) break;
    variants.push_back(line.substr(0, at) + line.substr(at + 1));
    for (int byte = 0; byte < 256; ++byte) {
      std::string changed = line;
      changed[at] = static_cast<char>(byte);
      variants.push_back(changed);
      variants.push_back(line.substr(0, at) + static_cast<char>(byte) + line.substr(at));
    }
  }
  return variants;
}

}  // namespace quorin

#endif  // QUORIN_REPORT_TEST_FIELDS_H_
