#ifndef QUORIN_APP_REPORT_STEP_H_
#define QUORIN_APP_REPORT_STEP_H_

#include <array>
#include <string>
#include <vector>

#include "app/support_files.h"
#include "config/config.h"
#include "history/history_step.h"
#include "html/usage_log.h"
#include "metrics/metrics_file.h"
#include "platform/platform.h"
#include "platform/status.h"
#include "report/checkout_line.h"
#include "report/usage_tables.h"
#include "vault/vault_reader.h"

namespace quorin {

// Everything the report step keeps between cycles.
struct ReportState {
  UsageTables tables;
  UsageLog log;
  VaultState vault;
  HistoryState history;
  // The page texts of the last step, in page order: SERVERS, PRODUCTS,
  // USERS, VAULT. Kept so that each step builds its pages in buffers grown
  // already, instead of growing megabytes of new ones.
  std::array<std::string, 4> pages;
  MetricsState metrics;
  SupportFileStamps support_files;
  // The checkout lines of the last report, kept for their room.
  std::vector<CheckoutLine> checkout_lines;
};

// One report step: reads the status report into the usage tables and writes
// the four pages and the usage log. The pages are written only at the very
// end, so a step that fails leaves the previous pages in place. With
// "History:" above 0 the usage history follows the pages; a history file
// that cannot be read or written is reported (LogProblem) and does not fail
// the step, whose status is that of the report and pages. With a metrics
// file set, the step then writes it, completed or not; a step that
// completed but cannot write the file fails.
Status ProcessReport(Platform& platform, Config& config, ReportState& state);

}  // namespace quorin

#endif  // QUORIN_APP_REPORT_STEP_H_
