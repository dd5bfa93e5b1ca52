#ifndef QUORIN_TESTS_BENCH_SUMMARY_H_
#define QUORIN_TESTS_BENCH_SUMMARY_H_

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace quorin {
namespace bench {

// The sizes measured: checkouts, with as many features.
inline constexpr int kSizes[] = {100, 1000, 10000, 32767};
inline constexpr int kLargestSize = 32767;
// A typical site.
inline constexpr int kTypicalCheckouts = 1000;
inline constexpr int kTypicalFeatures = 200;

// Shows one line per benchmark as it ends, keeps each one's median (or its
// single run), and at the end sets them side by side and against the
// targets.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  // One benchmark's median (or single run) in milliseconds, with its counters.
  struct Figure {
    double ms = 0;
    int64_t repetitions = 0;
    std::map<std::string, double> counters;
  };

  void ReportRuns(const std::vector<Run>& runs) override;

  // Reads the running program's figures that tests/bench/run.sh measured,
  // one run a line: "NAME STARTUP FIRST WARM IDLE CYCLES", NAME "typical"
  // or a size, the times in milliseconds of CPU. False when the file cannot
  // be read or holds no run.
  bool ReadRunningProgram(const std::string& path);

  // Prints the table and the targets. False when a target is missed or a
  // benchmark failed.
  bool Print(std::ostream& out) const;

 private:
  const Figure* Find(const std::string& name) const;
  void PrintTable(std::ostream& out) const;
  bool PrintTargets(std::ostream& out) const;
  bool PrintRunningProgram(std::ostream& out) const;

  // One run of the running program on one report.
  struct RunningFigure {
    double startup_ms = 0, first_ms = 0, warm_ms = 0, idle_ms = 0;
  };

  std::map<std::string, Figure> figures_;
  std::vector<std::string> errors_;
  // By report: "typical" or a size.
  std::map<std::string, std::vector<RunningFigure>> running_;
  bool running_asked_ = false;
};

}  // namespace bench
}  // namespace quorin

#endif  // QUORIN_TESTS_BENCH_SUMMARY_H_
