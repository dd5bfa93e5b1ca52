#include "app/program.h"

#include <string>

#include "app/messages.h"
#include "app/support_files.h"
#include "query/query_batch.h"
#include "query/query_mark.h"
#include "text/text.h"

namespace quorin {
namespace {

// Milliseconds as seconds for a message: "300", or "2.5" for a fraction;
// a negative time (a negative Timeout, which ends every query at its first
// look) shows as "0".
std::string SecondsText(int32_t ms) {
  if (ms < 0) ms = 0;
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 == 0) return text;
  std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
  while (fraction.back() == '0') fraction.pop_back();
  return text + "." + fraction;
}

// While an unattended start waits for its HTML directory, the message log
// gets the first failure and then at most one line an hour.
constexpr int64_t kHtmlWaitToldEveryMs = 3600 * 1000;

}  // namespace

int Program::Run() {
  if (std::optional<int> exit_code = StartUp()) return *exit_code;
  platform_.RunMessageLoop();
  EndQuery();
  ShutDown();
  return exit_code_;
}

void Program::ShutDown() {
  Status status = SaveWaitingSnapshots(platform_, config_, report_.log);
  if (!status.ok()) platform_.LogProblem("waiting usage log snapshots lost: " + status.message());
  // The history page waits while only today's figures move: its last state
  // is written now.
  if (config_.History > 0) {
    Status history = WriteWaitingHistory(platform_, config_, report_.history);
    if (!history.ok()) platform_.LogProblem("history not written at the end: " + history.message());
  }
}

void Program::ResumeLog() {
  Status status = ResumeUsageLog(platform_, config_, report_.log);
  if (!status.ok()) {
    platform_.LogProblem("usage log not written, kept for the next cycle: " + status.message());
  }
}

std::optional<int> Program::StartUp() {
  // "stop", "-stop", "/Stop" and longer words holding it all count.
  if (Contains(ToUpper(platform_.CommandLine()), "STOP")) {
    platform_.StopOtherCopies();
    Tell(platform_, "Quorin Ended");
    return 0;
  }
  if (!platform_.AcquireSingleInstance()) {
    Tell(platform_, "Quorin already running");
    return 1;
  }
  Status status = StartCycle();
  if (!status.ok() && WaitsForHtmlDirectory()) {
    WaitForHtmlDirectory(status);
    return std::nullopt;
  }
  if (!status.ok()) {
    Tell(platform_, "Quorin cannot start: " + status.message());
    return 1;
  }
  FinishStart();
  return std::nullopt;
}

void Program::FinishStart() {
  // From here on nothing stops the start: the cycle is armed.
  EndLeftoverQueryOfAnEarlierCopy();
  WarnAboutOpenHtmlDirectory();
  ResumeLog();
  CopyInitialUsersPage(platform_, config_);
  CopySupportFiles(platform_, config_, report_.support_files);
  platform_.ProcessMessages();
  // A browser that nobody can see would only hold memory.
  if (platform_.Interactive()) platform_.OpenDocument(config_.UsersPage);
  platform_.ProcessMessages();
}

// At boot a network share may come some time after the program: with nobody
// there to read why the start failed, waiting for it is the only useful
// thing to do. A configuration that was never read whole (its IniFile
// unset) or a one-cycle run ends as before.
bool Program::WaitsForHtmlDirectory() {
  return !platform_.Interactive() && !config_.IniFile.empty() && config_.IntervalMs > 0 &&
         !platform_.DirectoryExists(config_.HtmlPath);
}

void Program::WaitForHtmlDirectory(const Status& status) {
  const int64_t now = platform_.MonotonicMs();
  if (!html_wait_told_ms_ || now - *html_wait_told_ms_ >= kHtmlWaitToldEveryMs) {
    AppendToMessageLog(platform_, "Quorin cannot start yet: " + status.message() +
                                      "; trying again every " +
                                      SecondsText(config_.IntervalMs) + " s");
    html_wait_told_ms_ = now;
  }
  timer_id_ = platform_.SetTimer(config_.IntervalMs, [this] { OnHtmlWaitTimer(); });
}

void Program::OnHtmlWaitTimer() {
  StopTimer();
  Status status = StartCycle();
  if (status.ok()) {
    AppendToMessageLog(platform_, "Quorin started: " + config_.HtmlPath + " can be reached");
    FinishStart();
  } else if (WaitsForHtmlDirectory()) {
    WaitForHtmlDirectory(status);
  } else {
    Tell(platform_, "Quorin cannot start: " + status.message());
    exit_code_ = 1;
    platform_.CloseHiddenWindow();
  }
}

Status Program::StartCycle(bool make_html_directory) {
  Status status = ReadConfig(platform_, config_);
  if (status.ok() && make_html_directory) status = EnsureDirectory(platform_, config_.HtmlPath);
  if (status.ok()) status = WriteQueryBatch(platform_, config_);
  if (!status.ok()) return status;
  metrics_file_ = config_.MetricsFile;
  ArmQueryTimer(1000);
  return status;
}

void Program::OnQueryTimer() {
  // A query still running from the last cycle is left to finish; a second
  // one would write into the same report file. (The report timer waits for
  // a query or ends it, so this is only a guard.)
  if (!QueryRunning()) StartQuery();
  // Only a report this copy's query wrote is read: without one, whatever
  // lies in the report file is not this cycle's.
  cycle_has_query_ = query_.has_value();
  StopTimer();
  ArmReportTimer(config_.DelayMs);
}

void Program::OnReportTimer() {
  // Stopped first, so a slow report step can never be entered twice.
  StopTimer();
  // A report the utility is still writing is half a report: wait for it,
  // up to the timeout, rather than read it.
  if (QueryRunning() && !QueryOverdue()) {
    ArmReportTimer(1000);
    return;
  }
  if (QueryRunning()) {
    EndOverdueQuery();
    SkipReportStep();
  } else if (cycle_has_query_) {
    RunReportStep();
  } else {
    SkipReportStep();
  }
  ArmRestartOrEnd();
}

void Program::OnRestartTimer() {
  StopTimer();
  // A cycle that cannot start (configuration missing or broken, batch file
  // not writable) is tried again an interval later, rather than leaving the
  // pages stale for ever. A configuration that cannot be read whole leaves
  // the last good one in force, its Interval included, so a half-made edit
  // never ends the program. An HTML directory deleted while the program
  // runs is made again, as the report step would.
  Status status = StartCycle(/*make_html_directory=*/true);
  if (status.ok()) return;
  platform_.LogProblem("restart failed: " + status.message() +
                       "; the last good configuration is kept, next try in " +
                       SecondsText(config_.IntervalMs) + " s");
  SkipReportStep();
  ArmRestartOrEnd();
}

bool Program::QueryOverdue() {
  return platform_.MonotonicMs() - query_started_ms_ >= config_.TimeoutMs;
}

void Program::StartQuery() {
  query_ = RunQuery(platform_, config_);
  query_started_ms_ = platform_.MonotonicMs();
  if (!query_) {
    platform_.LogProblem("query not started: cannot run " + config_.BatchFile);
    return;
  }
  query_mark_file_ = QueryMarkFile(config_);
  (void)MarkQuery(platform_, query_mark_file_, *query_);
}

void Program::EndQuery() {
  if (!QueryRunning()) return;
  platform_.EndProcessTree(*query_);
  query_.reset();
  UnmarkQuery(platform_, query_mark_file_);
}

void Program::EndLeftoverQueryOfAnEarlierCopy() {
  if (!EndLeftoverQuery(platform_, QueryMarkFile(config_), config_.BatchFile)) return;
  platform_.LogProblem("ended the query that an earlier Quorin left running, before the first "
                       "query of this one");
}

void Program::EndOverdueQuery() {
  EndQuery();
  platform_.LogProblem("report skipped: " + platform_.UtilityName() + " still running after " +
                       SecondsText(config_.TimeoutMs) + " s, ended");
}

void Program::RunReportStep() {
  Status status = ProcessReport(platform_, config_, report_);
  step_failed_ = !status.ok();
  if (!status.ok()) platform_.LogProblem(status.message());
}

void Program::SkipReportStep() {
  step_failed_ = true;
  Status status = WriteSkippedStepMetrics(platform_, metrics_file_, report_);
  if (!status.ok()) platform_.LogProblem("metrics file not written: " + status.message());
}

void Program::WarnAboutOpenHtmlDirectory() {
  if (!platform_.WritableByOthers(config_.HtmlPath)) return;
  platform_.LogProblem("warning: the HTML directory " + config_.HtmlPath +
                       " is writable by group or others, who can then change what runs as "
                       "Quorin (Quorin.bat is written and run there)");
}

void Program::ArmRestartOrEnd() {
  if (config_.IntervalMs > 0) {
    ArmRestartTimer(config_.IntervalMs);
  } else {
    // A one-cycle run tells a script whether its one cycle completed.
    exit_code_ = step_failed_ ? 1 : 0;
    platform_.CloseHiddenWindow();
  }
}

bool Program::QueryRunning() {
  if (query_ && !platform_.IsRunning(*query_)) {
    query_.reset();
    UnmarkQuery(platform_, query_mark_file_);
  }
  return query_.has_value();
}

void Program::ArmQueryTimer(int32_t interval_ms) {
  timer_id_ = platform_.SetTimer(interval_ms, [this] { OnQueryTimer(); });
}

void Program::ArmReportTimer(int32_t interval_ms) {
  timer_id_ = platform_.SetTimer(interval_ms, [this] { OnReportTimer(); });
}

void Program::ArmRestartTimer(int32_t interval_ms) {
  timer_id_ = platform_.SetTimer(interval_ms, [this] { OnRestartTimer(); });
}

void Program::StopTimer() { platform_.KillTimer(timer_id_); }

}  // namespace quorin
