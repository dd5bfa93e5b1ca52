#include "report/report_reader.h"

// Stub: replaced by the real implementation.
namespace quorin {
Status ProcessReport(Platform&, Config&, ReportState&) { return Status::Ok(); }
}  // namespace quorin
