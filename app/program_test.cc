#include "app/program.h"

#include <gtest/gtest.h>

#include "platform/fake_platform.h"

namespace quorin {
namespace {

const char kIni[] = "C:\\Quorin\\Quorin.ini";
const char kSupport[][16] = {"mnu_arrow.gif", "mnu_blank.gif",   "mnu_radaz.css",
                             "Quorin_Help.htm", "sl01.png", "sl02.png"};

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    platform_.MakeDirectories("C:\\Web");
    platform_.files[kIni] = "Delay: 2\r\nInterval: 60\r\nSound: 0\r\nHtmlPath: C:\\Web\r\n";
    platform_.files["C:\\Quorin\\Quorin-Users.htm"] = "waiting";
    for (const char* name : kSupport) platform_.files[std::string("C:\\Quorin\\") + name] = name;
    // What the utility leaves behind; the fake runs no batch file.
    platform_.files["C:\\Web\\Quorin.txt"] = "License server status: 27000@licsrv1\r\n";
  }

  // Fires the armed timer and checks that exactly one timer is armed after
  // it, the one TimerId names (unless the program ended).
  void Fire() {
    ASSERT_EQ(platform_.ArmedTimers(), 1u);
    ASSERT_TRUE(platform_.FireNextTimer());
    if (!platform_.window_closed) {
      ASSERT_EQ(platform_.ArmedTimers(), 1u);
      EXPECT_EQ(platform_.timers.begin()->first, program_.TimerId());
    }
  }

  // The query process of the last start ends.
  void QueryEnds() { platform_.running.clear(); }

  FakePlatform platform_;
  Program program_{platform_};
};

TEST_F(ProgramTest, AnyCommandLineHoldingStopStopsTheOtherCopies) {
  for (const char* line : {"stop", "-stop", "/Stop", "nonstopper", "a STOP b"}) {
    SCOPED_TRACE(line);
    FakePlatform platform;
    platform.command_line = line;
    platform.another_copy_running = true;  // STOP is tested first
    Program program(platform);
    EXPECT_EQ(program.StartUp(), 0);
    EXPECT_EQ(platform.stop_requests, 1);
    EXPECT_EQ(platform.messages, std::vector<std::string>{"Quorin Ended"});
    EXPECT_EQ(platform.ArmedTimers(), 0u);
  }
}

TEST_F(ProgramTest, ASecondCopyIsRefusedAndLeavesTheFirstAlone) {
  platform_.another_copy_running = true;
  EXPECT_EQ(program_.StartUp(), 1);
  EXPECT_EQ(platform_.messages, std::vector<std::string>{"Quorin already running"});
  EXPECT_EQ(platform_.stop_requests, 0);
  EXPECT_EQ(platform_.ArmedTimers(), 0u);
}

TEST_F(ProgramTest, AStartThatCannotBeginItsCycleEndsWithAMessageNamingTheProblem) {
  struct Case {
    const char* ini;  // nullptr: no file
    const char* named;
  } cases[] = {{nullptr, "Quorin.ini was not found"},
               {"HtmlPath: C:\\Missing\r\n", "HTML directory C:\\Missing\\ does not exist"},
               {"Interval: 99999999\r\n", "\"Interval:\" is out of range"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    FakePlatform platform;
    if (c.ini) platform.files[kIni] = c.ini;
    Program program(platform);
    EXPECT_EQ(program.StartUp(), 1);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].find(c.named), std::string::npos) << platform.messages[0];
    EXPECT_EQ(platform.ArmedTimers(), 0u);
    EXPECT_TRUE(platform.opened.empty());
  }
}

TEST_F(ProgramTest, AStartCopiesTheSupportFilesAndOpensTheUsersPage) {
  EXPECT_FALSE(program_.StartUp().has_value());
  EXPECT_EQ(platform_.files["C:\\Web\\Quorin-Users.htm"], "waiting");
  for (const char* name : kSupport) EXPECT_EQ(platform_.files[std::string("C:\\Web\\") + name], name);
  EXPECT_EQ(platform_.opened, std::vector<std::string>{"C:\\Web\\Quorin-Users.htm"});
  EXPECT_EQ(platform_.timer_intervals, std::vector<int32_t>{1000});
  EXPECT_EQ(platform_.files["C:\\Web\\Quorin.bat"].substr(0, 24), "\"C:\\Quorin\\lmutil.exe\" l");
}

TEST_F(ProgramTest, MissingSupportFilesDoNotStopTheStart) {
  platform_.files.erase("C:\\Quorin\\Quorin-Users.htm");
  platform_.files.erase("C:\\Quorin\\mnu_arrow.gif");
  EXPECT_FALSE(program_.StartUp().has_value());
  EXPECT_EQ(platform_.files.count("C:\\Web\\sl02.png"), 1u);
  EXPECT_EQ(platform_.opened, std::vector<std::string>{"C:\\Web\\Quorin-Users.htm"});
}

TEST_F(ProgramTest, TheCycleRunsQueryReportRestartWithOneTimerArmedAtATime) {
  ASSERT_FALSE(program_.StartUp().has_value());
  Fire();  // query
  EXPECT_EQ(platform_.started, std::vector<std::string>{"C:\\Web\\Quorin.bat"});
  QueryEnds();
  Fire();  // report
  EXPECT_EQ(platform_.files.count("C:\\Web\\Quorin-Servers.htm"), 1u);
  Fire();  // restart
  Fire();  // query again
  EXPECT_EQ(platform_.started.size(), 2u);
  EXPECT_EQ(platform_.timer_intervals, (std::vector<int32_t>{1000, 2000, 60000, 1000, 2000}));
}

TEST_F(ProgramTest, AnIntervalOfZeroRunsOneCycleAndEnds) {
  platform_.files[kIni] = "Delay: 1\r\nInterval: 0\r\nHtmlPath: C:\\Web\r\n";
  ASSERT_FALSE(program_.StartUp().has_value());
  Fire();
  QueryEnds();
  Fire();
  EXPECT_TRUE(platform_.window_closed);
  EXPECT_EQ(platform_.ArmedTimers(), 0u);
  EXPECT_NE(platform_.files["C:\\Web\\Quorin-Servers.htm"].find("LICSRV1"), std::string::npos);
}

TEST_F(ProgramTest, AChangedDelayTakesEffectAtTheNextCycle) {
  ASSERT_FALSE(program_.StartUp().has_value());
  Fire();
  platform_.files[kIni] = "Delay: 5\r\nInterval: 60\r\nHtmlPath: C:\\Web\r\n";
  QueryEnds();
  Fire();
  Fire();
  Fire();
  EXPECT_EQ(platform_.timer_intervals, (std::vector<int32_t>{1000, 2000, 60000, 1000, 5000}));
}

// A bad edit while the program runs (a value left empty, a word for a
// number, the file gone) leaves the last good configuration in force whole:
// the restart is tried again after its interval, one line each time, and
// the program never ends for it.
TEST_F(ProgramTest, AFailedRestartKeepsTheLastGoodConfigurationWhole) {
  ASSERT_FALSE(program_.StartUp().has_value());
  Fire();
  QueryEnds();
  Fire();
  const char* bad[] = {"Delay: 9\r\nInterval:\r\n", "Delay: 9\r\nInterval: soon\r\n",
                       "Delay: 9\r\nInterval: 0\r\nSound: 7 \r\nInterval: 1e10\r\n", nullptr};
  for (const char* ini : bad) {
    SCOPED_TRACE(ini ? ini : "no file");
    if (ini) {
      platform_.files[kIni] = ini;
    } else {
      platform_.files.erase(kIni);
    }
    platform_.problems.clear();
    Fire();  // the restart fails: tried again an interval later
    EXPECT_FALSE(platform_.window_closed);
    EXPECT_EQ(platform_.timer_intervals.back(), 60000);
    EXPECT_EQ(program_.config().DelayMs, 2000);
    EXPECT_EQ(program_.config().IntervalMs, 60000);
    ASSERT_EQ(platform_.problems.size(), 1u);
    EXPECT_NE(platform_.problems[0].find("the last good configuration is kept"), std::string::npos)
        << platform_.problems[0];
  }
  platform_.files[kIni] = "Delay: 3\r\nInterval: 60\r\nSound: 0\r\nHtmlPath: C:\\Web\r\n";
  Fire();  // the mended file is read
  Fire();
  EXPECT_EQ(platform_.timer_intervals.back(), 3000);
}

// "HtmlPath:" removed while the program runs: the batch file, the report it
// writes and the report the step reads move together to the program
// directory.
TEST_F(ProgramTest, ACycleWritesAndReadsTheReportOfOneConfiguration) {
  ASSERT_FALSE(program_.StartUp().has_value());
  Fire();
  QueryEnds();
  Fire();
  platform_.files[kIni] = "Delay: 2\r\nInterval: 60\r\nSound: 0\r\n";
  platform_.files["C:\\Quorin\\Quorin.txt"] = "License server status: 27000@moved\r\n";
  Fire();  // restart
  const std::string& batch = platform_.files["C:\\Quorin\\Quorin.bat"];
  EXPECT_NE(batch.find("> \"C:\\Quorin\\Quorin.txt\""), std::string::npos) << batch;
  Fire();  // query
  EXPECT_EQ(platform_.started.back(), "C:\\Quorin\\Quorin.bat");
  EXPECT_EQ(platform_.current_directory, "C:\\Quorin\\");
  QueryEnds();
  Fire();  // report
  EXPECT_NE(platform_.files["C:\\Quorin\\Quorin-Servers.htm"].find("MOVED"), std::string::npos);
}

TEST_F(ProgramTest, ARestoredConfigurationResumesTheCycle) {
  ASSERT_FALSE(program_.StartUp().has_value());
  Fire();
  QueryEnds();
  Fire();
  std::string ini = platform_.files[kIni];
  platform_.files.erase(kIni);
  Fire();
  platform_.files[kIni] = ini;
  Fire();  // restart succeeds
  Fire();  // and the query runs
  EXPECT_EQ(platform_.started.size(), 2u);
}

TEST_F(ProgramTest, AnHtmlDirectoryDeletedWhileRunningIsMadeAgainAtTheRestart) {
  ASSERT_FALSE(program_.StartUp().has_value());
  Fire();
  QueryEnds();
  Fire();
  platform_.directories.erase("C:\\Web");
  for (auto it = platform_.files.begin(); it != platform_.files.end();) {
    it = it->first.rfind("C:\\Web\\", 0) == 0 ? platform_.files.erase(it) : std::next(it);
  }
  Fire();  // restart
  EXPECT_TRUE(platform_.DirectoryExists("C:\\Web"));
  EXPECT_EQ(platform_.files.count("C:\\Web\\Quorin.bat"), 1u);
  Fire();  // and the query runs again
  EXPECT_EQ(platform_.started.size(), 2u);
}

// A utility slower than Delay (a licence server down, a slow link): the
// report timer checks every second and reads the report once it has ended.
TEST_F(ProgramTest, AReportStillBeingWrittenIsReadOnceTheQueryEnds) {
  ASSERT_FALSE(program_.StartUp().has_value());
  Fire();  // the query starts and is still running at report time
  for (int second = 0; second < 5; ++second) {
    Fire();
    EXPECT_EQ(platform_.files.count("C:\\Web\\Quorin-Servers.htm"), 0u);
    EXPECT_EQ(platform_.timer_intervals.back(), 1000);
  }
  QueryEnds();
  Fire();
  EXPECT_EQ(platform_.files.count("C:\\Web\\Quorin-Servers.htm"), 1u);
  EXPECT_EQ(platform_.timer_intervals.back(), 60000);  // the cycle goes on
  EXPECT_EQ(platform_.started.size(), 1u);
  EXPECT_TRUE(platform_.ended_trees.empty());
  EXPECT_TRUE(platform_.problems.empty());
}

// The timeout counts from the query's start, Delay included.
TEST_F(ProgramTest, AQueryRunningPastTheTimeoutIsEndedAndItsStepSkipped) {
  platform_.files[kIni] += "Timeout: 10.25\r\n";
  ASSERT_FALSE(program_.StartUp().has_value());
  Fire();  // the query starts
  const int64_t started = platform_.clock_ms;
  while (platform_.ended_trees.empty()) Fire();
  EXPECT_EQ(platform_.clock_ms - started, 11000);  // the first look at or after 10.25 s
  EXPECT_EQ(platform_.ended_trees, std::vector<uint64_t>{1});
  EXPECT_EQ(platform_.files.count("C:\\Web\\Quorin-Servers.htm"), 0u);
  const std::string said = "report skipped: lmutil.exe still running after 10.25 s, ended";
  EXPECT_EQ(platform_.problems, std::vector<std::string>{said});
  EXPECT_EQ(platform_.timer_intervals.back(), 60000);
  Fire();
  Fire();  // the next cycle starts a fresh query, which ends in time
  EXPECT_EQ(platform_.started.size(), 2u);
  QueryEnds();
  Fire();
  EXPECT_EQ(platform_.files.count("C:\\Web\\Quorin-Servers.htm"), 1u);
}

TEST_F(ProgramTest, WithIntervalZeroTheOneCycleWaitsForTheQueryOrItsTimeout) {
  for (bool ends_in_time : {true, false}) {
    SCOPED_TRACE(ends_in_time ? "ends in time" : "hangs");
    FakePlatform platform;
    platform.MakeDirectories("C:\\Web");
    platform.files[kIni] = "Delay: 2\r\nInterval: 0\r\nTimeout: 30\r\nHtmlPath: C:\\Web\r\n";
    platform.files["C:\\Web\\Quorin.txt"] = "License server status: 27000@licsrv1\r\n";
    Program program(platform);
    ASSERT_FALSE(program.StartUp().has_value());
    platform.FireNextTimer();  // the query starts
    for (int i = 0; i < 20; ++i) platform.FireNextTimer();
    if (ends_in_time) platform.running.clear();
    platform.RunMessageLoop();
    EXPECT_TRUE(platform.window_closed);
    EXPECT_EQ(platform.files.count("C:\\Web\\Quorin-Servers.htm"), ends_in_time ? 1u : 0u);
    EXPECT_EQ(platform.ended_trees.size(), ends_in_time ? 0u : 1u);
    EXPECT_EQ(platform.clock_ms, ends_in_time ? 1000 + 22000 : 1000 + 30000);
  }
}

TEST_F(ProgramTest, AQueryThatCannotStartIsSkippedAndTheCycleGoesOn) {
  platform_.start_fails = true;
  ASSERT_FALSE(program_.StartUp().has_value());
  Fire();
  EXPECT_EQ(platform_.timer_intervals.back(), 2000);
  EXPECT_EQ(platform_.problems,
            std::vector<std::string>{"query not started: cannot run C:\\Web\\Quorin.bat"});
  Fire();
  EXPECT_EQ(platform_.timer_intervals.back(), 60000);
  // The report file is not this cycle's: it is left unread.
  EXPECT_EQ(platform_.files.count("C:\\Web\\Quorin-Servers.htm"), 0u);
  EXPECT_EQ(platform_.files.count("C:\\Web\\Quorin.query"), 0u);
}

const char kMark[] = "C:\\Web\\Quorin.query";

// The running query's mark lies beside the batch file from its start until
// it is seen to end, or is ended at its timeout.
TEST_F(ProgramTest, TheRunningQueryIsMarkedBesideTheBatchFileUntilItEnds) {
  platform_.files[kIni] += "Timeout: 10\r\n";
  ASSERT_FALSE(program_.StartUp().has_value());
  EXPECT_EQ(platform_.files.count(kMark), 0u);
  Fire();  // the query starts
  EXPECT_EQ(platform_.files[kMark], "query 1\r\n");
  Fire();  // still running at report time
  EXPECT_EQ(platform_.files.count(kMark), 1u);
  QueryEnds();
  Fire();
  EXPECT_EQ(platform_.files.count(kMark), 0u);
  Fire();
  Fire();  // the next query hangs
  EXPECT_EQ(platform_.files[kMark], "query 2\r\n");
  while (platform_.ended_trees.empty()) Fire();
  EXPECT_EQ(platform_.files.count(kMark), 0u);
}

// STOP closes the program while its query runs: the query goes with it.
class StopWhileTheQueryRuns : public FakePlatform {
 public:
  std::optional<uint64_t> StartBatchFile(const std::string& path) override {
    std::optional<uint64_t> token = FakePlatform::StartBatchFile(path);
    CloseHiddenWindow();
    return token;
  }
};

TEST_F(ProgramTest, ClosingTheProgramEndsTheQueryItStarted) {
  StopWhileTheQueryRuns platform;
  platform.MakeDirectories("C:\\Web");
  platform.files[kIni] = platform_.files[kIni];
  Program program(platform);
  EXPECT_EQ(program.Run(), 0);
  EXPECT_EQ(platform.started.size(), 1u);
  EXPECT_EQ(platform.ended_trees, std::vector<uint64_t>{1});
  EXPECT_TRUE(platform.running.empty());
  EXPECT_EQ(platform.files.count(kMark), 0u);
}

// A copy killed while its query ran left the query and its mark behind: the
// next copy ends that query before its own first one starts. A mark that no
// longer names a running query of this batch file ends nothing.
TEST_F(ProgramTest, AQueryLeftRunningByAnEarlierCopyIsEndedBeforeTheFirstQuery) {
  struct Case {
    const char* what;
    const char* mark_file;           // nullptr: none
    const char* running_batch_file;  // what "query 7" runs; nullptr: it ended
    bool ended;
  } cases[] = {
      {"left running", "query 7\r\n", "C:\\Web\\Quorin.bat", true},
      {"ended meanwhile", "query 7\r\n", nullptr, false},
      {"another directory's", "query 7\r\n", "C:\\Other\\Quorin.bat", false},
      {"an empty mark", "", "C:\\Web\\Quorin.bat", false},
      {"no mark", nullptr, "C:\\Web\\Quorin.bat", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform platform;
    platform.MakeDirectories("C:\\Web");
    platform.files[kIni] = platform_.files[kIni];
    if (c.mark_file) platform.files[kMark] = c.mark_file;
    if (c.running_batch_file) platform.marked_running["query 7"] = c.running_batch_file;
    Program program(platform);
    ASSERT_FALSE(program.StartUp().has_value());
    EXPECT_TRUE(platform.started.empty());
    EXPECT_EQ(platform.ended_marks,
              c.ended ? std::vector<std::string>{"query 7"} : std::vector<std::string>{});
    EXPECT_EQ(platform.files.count(kMark), 0u);
    EXPECT_EQ(platform.problems.size(), c.ended ? 1u : 0u);
    if (c.ended) {
      EXPECT_EQ(platform.problems[0],
                "ended the query that an earlier Quorin left running, before the first query "
                "of this one");
    }
    platform.FireNextTimer();  // this copy's first query
    EXPECT_EQ(platform.started.size(), 1u);
    EXPECT_EQ(platform.files[kMark], "query 1\r\n");
  }
}

// Each failed step says why in one line; a normal cycle says nothing.
TEST_F(ProgramTest, AFailedReportOrRestartSaysWhyInOneLine) {
  ASSERT_FALSE(program_.StartUp().has_value());
  Fire();
  QueryEnds();
  Fire();
  EXPECT_TRUE(platform_.problems.empty());
  platform_.files.erase(kIni);
  Fire();  // the restart cannot read the configuration
  ASSERT_EQ(platform_.problems.size(), 1u);
  EXPECT_EQ(platform_.problems[0].rfind("restart failed: ", 0), 0u) << platform_.problems[0];
  EXPECT_NE(platform_.problems[0].find("Quorin.ini"), std::string::npos) << platform_.problems[0];
  platform_.files[kIni] = "Delay: 2\r\nInterval: 60\r\nSound: 0\r\nHtmlPath: C:\\Web\r\n";
  platform_.files.erase("C:\\Web\\Quorin.txt");
  Fire();
  Fire();
  QueryEnds();
  Fire();  // the report is missing
  ASSERT_EQ(platform_.problems.size(), 2u);
  EXPECT_EQ(platform_.problems[1],
            "report failed: cannot read the status report C:\\Web\\Quorin.txt");
}

// The fake platform with queries that end at once, or never.
class QueryPlatform : public FakePlatform {
 public:
  explicit QueryPlatform(bool hangs) : hangs_(hangs) {}
  bool IsRunning(uint64_t token) override { return hangs_ && FakePlatform::IsRunning(token); }

 private:
  bool hangs_;
};

// A one-cycle run (Interval 0) tells a script how its cycle ended.
TEST_F(ProgramTest, AOneCycleRunExitsNonZeroWhenItsCycleDidNotComplete) {
  struct Case {
    const char* what;
    const char* report;  // nullptr: none
    bool hangs;
    int exit_code;
    const char* said;
  } cases[] = {
      {"a report read", "License server status: 27000@licsrv1\r\n", false, 0, nullptr},
      {"the query timed out", "License server status: 27000@licsrv1\r\n", true, 1,
       "report skipped: lmutil.exe still running after 30 s, ended"},
      {"nothing readable", "", false, 1,
       "report skipped: nothing readable in C:\\Web\\Quorin.txt; is lmutil.exe in C:\\Quorin?"},
      {"no report", nullptr, false, 1,
       "report failed: cannot read the status report C:\\Web\\Quorin.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QueryPlatform platform(c.hangs);
    platform.MakeDirectories("C:\\Web");
    for (const char* name : kSupport) platform.files[std::string("C:\\Quorin\\") + name] = name;
    platform.files[kIni] = "Delay: 2\r\nInterval: 0\r\nTimeout: 30\r\nHtmlPath: C:\\Web\r\n";
    if (c.report) platform.files["C:\\Web\\Quorin.txt"] = c.report;
    Program program(platform);
    EXPECT_EQ(program.Run(), c.exit_code);
    EXPECT_TRUE(platform.window_closed);
    EXPECT_EQ(platform.problems,
              c.said ? std::vector<std::string>{c.said} : std::vector<std::string>{});
  }
}

// A query ended at its timeout and a cycle that cannot start leave no
// metrics file saying success with the figures of an older report.
TEST_F(ProgramTest, ASkippedStepOrAFailedRestartRewritesTheMetricsAsFailed) {
  platform_.files[kIni] += "Timeout: 10\r\nMetrics: C:\\Web\\quorin.prom\r\n";
  const std::string ini = platform_.files[kIni];
  ASSERT_FALSE(program_.StartUp().has_value());
  Fire();
  QueryEnds();
  Fire();  // a report read
  const auto metrics = [this] { return platform_.files["C:\\Web\\quorin.prom"]; };
  EXPECT_NE(metrics().find("\nquorin_report_success 1\n"), std::string::npos) << metrics();
  EXPECT_NE(metrics().find("quorin_server_up"), std::string::npos) << metrics();
  const int64_t last_success = program_.report_state().metrics.last_success;
  Fire();
  Fire();  // the next query hangs
  while (platform_.ended_trees.empty()) Fire();
  EXPECT_EQ(metrics(), MetricsText(false, last_success, ""));
  platform_.files["C:\\Web\\quorin.prom"] = "stale";
  platform_.files.erase(kIni);
  Fire();  // the restart cannot read the configuration
  EXPECT_EQ(metrics(), MetricsText(false, last_success, ""));
  platform_.files[kIni] = ini;
  Fire();
  Fire();
  QueryEnds();
  Fire();
  EXPECT_NE(metrics().find("\nquorin_report_success 1\n"), std::string::npos) << metrics();
}

TEST_F(ProgramTest, AStartWarnsWhenOthersMayWriteTheHtmlDirectory) {
  platform_.open_to_others.insert("C:\\Web\\");
  ASSERT_FALSE(program_.StartUp().has_value());
  ASSERT_EQ(platform_.problems.size(), 1u);
  EXPECT_EQ(platform_.problems[0].rfind("warning: the HTML directory C:\\Web\\ is writable", 0), 0u)
      << platform_.problems[0];
  EXPECT_EQ(platform_.ArmedTimers(), 1u);  // a warning, not a refusal
}

TEST_F(ProgramTest, SoundBeepsOnceAtTheQueryAndOnceAtTheReport) {
  platform_.files[kIni] = "Delay: 1\r\nInterval: 60\r\nSound: 1\r\nHtmlPath: C:\\Web\r\n";
  ASSERT_FALSE(program_.StartUp().has_value());
  Fire();
  EXPECT_EQ(platform_.beeps, 1);
  QueryEnds();
  Fire();
  EXPECT_EQ(platform_.beeps, 2);
}

}  // namespace
}  // namespace quorin
