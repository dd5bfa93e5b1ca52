#ifndef QUORIN_REPORT_TEST_FIELDS_H_
#define QUORIN_REPORT_TEST_FIELDS_H_

#include <string_view>

#include "report/text_store.h"
#include "report/usage_tables.h"

namespace quorin {

// For tests that fill records by hand: `text` kept for the whole run, so
// that a field made from a test's own string outlives that string.
inline Field TestField(std::string_view text) {
  static TextStore* const store = new TextStore;
  return store->Keep(text);
}

}  // namespace quorin

#endif  // QUORIN_REPORT_TEST_FIELDS_H_
