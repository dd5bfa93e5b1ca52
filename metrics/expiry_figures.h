#ifndef QUORIN_METRICS_EXPIRY_FIGURES_H_
#define QUORIN_METRICS_EXPIRY_FIGURES_H_

#include <string>

#include "metrics/exposition.h"
#include "report/usage_tables.h"

namespace quorin {

// Appends quorin_feature_expiry_timestamp_seconds{server,feature}: the Unix
// time of the start (UTC) of the day each feature's licence expires, for
// the features whose detail line gives a date; a permanent one, or one the
// report does not detail, has no sample. A feature listed twice on a server
// gets its latest date.
void AppendExpiryFigures(const UsageTables& tables, const ToUtf8& to_utf8, std::string& figures);

}  // namespace quorin

#endif  // QUORIN_METRICS_EXPIRY_FIGURES_H_
