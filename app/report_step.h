#ifndef QUORIN_APP_REPORT_STEP_H_
#define QUORIN_APP_REPORT_STEP_H_

#include <array>
#include <string>
#include <vector>

#include "app/support_files.h"
#include "config/config.h"
#include "denials/denial_days.h"
#include "denials/denial_step.h"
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
  DenialsState denials;
  DenialDays denial_days;  // the denials by day, for the history
};

// One report step: reads the status report into the usage tables and writes
// the four pages and the usage log. The pages are written only at the very
// end, so a step that fails leaves the previous pages in place. A report in
// which no line is one the step reads (an empty file, the shell's message
// that the utility was not found) is skipped the same way: pages, log and
// history stay as they were. The servers of the server list that the report
// does not show are found (tables.Unreported) and named in one problem line.
// With "History:" above 0 the usage history follows the pages; a history
// file that cannot be read or written is reported (LogProblem) and does not
// fail the step, whose status is that of the report and pages. With a
// metrics file set, the step then writes it, completed or not; a step that
// completed but cannot write the file fails. A failure's message is the
// whole line to report: "report skipped: nothing readable in ..." or
// "report failed: ...".
Status ProcessReport(Platform& platform, Config& config, ReportState& state);

// Writes the metrics file `path`, unless it is empty, for a cycle whose
// report step did not run (a query ended at its timeout, a cycle that could
// not start): quorin_report_success 0, the time of the last completed step,
// and no figure, since none is of the current state. Fails when it cannot
// be written; the old file then stays.
Status WriteSkippedStepMetrics(Platform& platform, const std::string& path, ReportState& state);

}  // namespace quorin

#endif  // QUORIN_APP_REPORT_STEP_H_
