#ifndef QUORIN_METRICS_METRICS_FILE_H_
#define QUORIN_METRICS_METRICS_FILE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "metrics/exposition.h"
#include "platform/platform.h"
#include "platform/status.h"
#include "report/usage_tables.h"

namespace quorin {

// The metrics file: what one report step found, in the Prometheus text
// exposition format, for a textfile collector (node_exporter's on Linux,
// windows_exporter's on Windows) to publish. Every family is a gauge with
// its HELP and TYPE lines.

// What the metrics file keeps from one report step to the next.
struct MetricsState {
  int64_t last_success = 0;  // Unix time of the last completed step; 0: none yet
  std::string figures;       // this step's figures, from AppendReportFigures on
};

// Appends the families of the report's figures to `figures`:
// quorin_server_up{server,port} for every host of every server (1 when its
// own state line says UP), the listed servers the report does not show
// (tables.Unreported) included, as 0; quorin_vendor_daemon_up{server,vendor};
// quorin_feature_issued, quorin_feature_in_use and quorin_feature_reserved
// {server,feature,product} (a count only where the report gives a number,
// so an uncounted feature has no issued sample), and beside the reserved
// count quorin_feature_queued, the licences its queued requests ask for (0
// when none wait); and quorin_checkouts{server,feature,user,host}, the
// licences held: each checkout line's Licences, summed.
// Names go into the labels through `to_utf8` (see AppendLabelValue).
// Reads the checkouts, so it must come before the Vault table takes over
// that table.
void AppendReportFigures(const UsageTables& tables, const ToUtf8& to_utf8,
                         std::string& figures);

// Appends quorin_vault_licences: one sample of `held`, or the family's head
// alone when the count is unknown (the Vault log could not be read).
void AppendVaultFigures(std::optional<size_t> held, std::string& figures);

// The whole file: quorin_report_success (1 when the step completed, else 0)
// and quorin_last_report_timestamp_seconds (`last_success`), then, only
// when the step completed, `figures`.
std::string MetricsText(bool completed, int64_t last_success, std::string_view figures);

// Writes the file for a step that `completed` or not: a completed step
// takes the clock's Unix time as the last success. The file is replaced
// whole through a temporary file beside it, whose name does not end in
// ".prom", so a collector never reads half a file. Fails when it cannot be
// written; the old file then stays.
Status WriteMetricsFile(Platform& platform, const std::string& path, bool completed,
                        MetricsState& state);

}  // namespace quorin

#endif  // QUORIN_METRICS_METRICS_FILE_H_
