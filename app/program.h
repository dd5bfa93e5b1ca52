#ifndef QUORIN_APP_PROGRAM_H_
#define QUORIN_APP_PROGRAM_H_

#include <cstdint>
#include <optional>
#include <string>

#include "config/config.h"
#include "platform/platform.h"
#include "platform/status.h"
#include "app/report_step.h"

namespace quorin {

// The running program (the main module, Quorin_300): start-up, the stop command, the single-instance rule
// and the polling cycle of three timers, exactly one of which is armed at a
// time:
//
//                                                     +--1000 ms--+
//                                                     v           | query
//   StartCycle --1000 ms--> OnQueryTimer --DelayMs--> OnReportTimer  still
//        ^                                                 |       running
//        +---------------- OnRestartTimer <--IntervalMs----+
//
// The report timer waits for the query: while it still runs, the report
// timer re-arms itself every second and reads the report once the query has
// ended. A query still running TimeoutMs after it started is ended, process
// tree and all, and that cycle's report step is skipped, so the pages keep
// the last complete report; the metrics file then says that no report
// completed, as after a cycle that could not start. With an Interval of 0
// or less the report timer ends the program instead of arming the restart,
// and the program's exit code says whether that one cycle completed.
//
// The query is the program's own: when the program ends (STOP, or the end
// of a one-cycle run) a query still running is ended with it, and at
// start-up a query that an earlier copy, killed while it ran, left behind is
// ended before the first query starts.
//
// When nobody can see a message (Platform::Interactive), each message goes
// to the message log instead of a box, and a start whose HTML directory is
// not there yet (a network share at boot) does not end the program: one
// more timer, OnHtmlWaitTimer, tries the start again every IntervalMs until
// the directory can be reached, and then the cycle above begins.
class Program {
 public:
  explicit Program(Platform& platform) : platform_(platform) {}

  // Starts the program and runs it until it is closed. Returns the exit code:
  // 0, or 1 when the start failed or a one-cycle run (Interval 0) ended
  // without a completed report step (query ended at its timeout, report
  // skipped or failed). A run ended by STOP returns 0.
  int Run();

  // The start routine. Returns the exit code when the process is to end now
  // (STOP given, another copy running, or the first cycle could not start);
  // empty when the cycle is armed and the message loop should run.
  std::optional<int> StartUp();

  // Re-reads the configuration, rewrites the batch file and arms the query
  // timer. Fails, arming nothing, when either step fails. With
  // `make_html_directory` a missing HTML directory is made first (while the
  // program runs; at start-up a missing one is an error to report).
  Status StartCycle(bool make_html_directory = false);

  // What the program does once its message loop has ended (STOP, the end
  // of a one-cycle run): the usage log's snapshots that still cannot be
  // appended are kept in the waiting file for the next start.
  void ShutDown();

  void OnQueryTimer();
  void OnReportTimer();
  void OnRestartTimer();
  // Tries the waiting start again (see the class comment).
  void OnHtmlWaitTimer();

  const Config& config() const { return config_; }
  const ReportState& report_state() const { return report_; }
  uint32_t TimerId() const { return timer_id_; }

 private:
  void ArmQueryTimer(int32_t interval_ms);
  void ArmReportTimer(int32_t interval_ms);
  void ArmRestartTimer(int32_t interval_ms);
  void StopTimer();
  bool QueryRunning();
  // Starts this cycle's query and marks it (see query_mark.h).
  void StartQuery();
  // Ends the running query, if any, with everything it started.
  void EndQuery();
  // Ends the query an earlier copy, killed while it ran, left running.
  void EndLeftoverQueryOfAnEarlierCopy();
  // True when the running query started TimeoutMs ago or longer.
  bool QueryOverdue();
  // Ends the overdue query and says so.
  void EndOverdueQuery();
  // Runs the report step, saying why when it fails.
  void RunReportStep();
  // Marks the cycle's report step as not run and writes the metrics file of
  // a step that did not complete.
  void SkipReportStep();
  // Warns when others may write into the HTML directory, where the batch
  // file that the program runs is written.
  void WarnAboutOpenHtmlDirectory();
  // Appends the snapshots the last run left waiting, and takes the day's
  // log as it ends as the last snapshot logged.
  void ResumeLog();
  // Arms the next restart, or ends the program when the interval is 0 or less.
  void ArmRestartOrEnd();
  // The rest of a start once its first cycle is armed: the pages' support
  // files, and the USERS page opened for whoever is there to see it.
  void FinishStart();
  // True when a start that failed is to wait for its HTML directory.
  bool WaitsForHtmlDirectory();
  // Notes the failure in the message log (the first, then one an hour) and
  // arms the next try an interval later.
  void WaitForHtmlDirectory(const Status& status);

  Platform& platform_;
  Config config_;
  ReportState report_;
  uint32_t timer_id_ = 0;
  std::optional<uint64_t> query_;  // the last query started, until it ends
  int64_t query_started_ms_ = 0;   // MonotonicMs when it started
  std::string query_mark_file_;    // where its mark was written
  bool cycle_has_query_ = false;   // the current cycle started or kept a query
  bool step_failed_ = false;       // the last cycle's report step did not complete
  // The metrics file of the last cycle that started: a configuration that
  // cannot be read names none, and the file must still say the step failed.
  std::string metrics_file_;
  int exit_code_ = 0;              // of a run that ended itself
  // MonotonicMs of the last line about a start waiting for its HTML
  // directory; empty until the first.
  std::optional<int64_t> html_wait_told_ms_;
};

}  // namespace quorin

#endif  // QUORIN_APP_PROGRAM_H_
