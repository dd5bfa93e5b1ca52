#ifndef QUORIN_REPORT_CHECKOUT_LINE_H_
#define QUORIN_REPORT_CHECKOUT_LINE_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "report/usage_tables.h"
#include "text/calendar.h"

namespace quorin {

// "user host display (v1.0) (server/27000 301), start Mon 5/12 9:05": appends
// a checkout record tied to the current feature. A line with one, two, or
// four and more names before the version ("user11 server19 (v61.3) ...")
// is split into user, host and display by their count. `now` is the local
// clock (its year completes the start date); `formats` gives the short date.
// A line ending in "(linger: N)" shows the day its borrow ends, any other
// linger part the period.
// Fails when the line cannot be read; the record appended stays with the
// fields set before the failure.
Status ParseCheckoutLine(std::string_view line, const DateTime& now,
                         const DateFormatter& formats, UsageTables& tables);

// ParseCheckoutLine reading every line through its token list, which it
// otherwise leaves to lines of other than the usual shape: for tests that
// compare the two readings.
Status ParseCheckoutLineByTokens(std::string_view line, const DateTime& now,
                                 const DateFormatter& formats, UsageTables& tables);

// "user host display (v1.0) (server/27000 301) queued for 2 licenses": a
// request waiting for a licence of the current feature. Appends a record to
// `tables.Queued` (the names, version, server and handle read as a checkout
// line's, Licences the count asked for, no start) and adds the count to the
// feature's Queued. Fails, appending nothing, when the line cannot be read.
Status ParseQueuedLine(std::string_view line, UsageTables& tables);

// A checkout line of a report whose record is appended as the report is
// routed and filled apart from it, so that the lines of a large report can
// be read on a second thread while the rest of the report is routed. As
// ParseCheckoutLine reads it, but for the failure, which only leaves the
// fields read before it.
struct CheckoutLine {
  std::string_view text;  // the line, kept in the tables' store
  int32_t record = 0;     // its record in the checkouts table
  int32_t feature = 0;    // the feature read last before it
};

// Appends an empty record for `line` and notes the line at the end of
// `lines`. Fails only when the checkouts table is full.
Status AppendCheckoutLine(std::string_view line, UsageTables& tables,
                          std::vector<CheckoutLine>& lines);

// Fills the records of the lines [first, last) of AppendCheckoutLine, their
// new texts kept in `store` and their starts looked up in `starts`. The
// tables may grow meanwhile only into room they have, so that no record
// moves: another thread may go on appending records and features, or read
// other lines, with a store and starts of its own and one `formats` that
// may be called from both.
void ReadCheckoutLines(const CheckoutLine* first, const CheckoutLine* last, const DateTime& now,
                       const DateFormatter& formats, TextStore& store, StartCache& starts,
                       UsageTables& tables);

}  // namespace quorin

#endif  // QUORIN_REPORT_CHECKOUT_LINE_H_
