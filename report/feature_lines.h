#ifndef QUORIN_REPORT_FEATURE_LINES_H_
#define QUORIN_REPORT_FEATURE_LINES_H_

#include <string_view>

#include "platform/status.h"
#include "report/feature_table.h"
#include "report/usage_tables.h"

namespace quorin {

// "Users of CODE:  (Total of 16 licenses issued;  Total of 1 license in use)":
// appends a feature record named from `features`, tied to the current
// server, and makes it current. A line it cannot read completely becomes
// "Bad Feature". Fails only when the table is full.
Status ParseFeatureUsageLine(std::string_view line, const FeatureTable& features,
                             UsageTables& tables);

// The same, reading the line by its tokens whatever its shape, as
// ParseFeatureUsageLine reads only the lines of an unusual one: the records
// of the two are the same, field for field, which tests hold them to.
Status ParseFeatureUsageLineByTokens(std::string_view line, const FeatureTable& features,
                                     UsageTables& tables);

// A "RESERVATION" line: appends the text before its "(" to the current
// feature's reservations, or sets them to "X" when the line has no usable "(".
void ParseReservationLine(std::string_view line, UsageTables& tables);

}  // namespace quorin

#endif  // QUORIN_REPORT_FEATURE_LINES_H_
