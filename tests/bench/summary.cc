/*
 * Collects benchmark results as a console reporter and judges them against fixed targets.
 * ReportRuns runs while the benchmarks run: it echoes each result and stores the median, or the
 * single run, of each benchmark in figures_ by function name, and it records failures in errors_.
 * ReadRunningProgram can optionally load per-run CPU figures of the running program into running_.
 * Print comes last and prints the size table, the benchmark targets, the running-program section
 * and the errors, returning true only when every verdict passed and no benchmark failed. The
 * sections find figures by name, so the names in kRunningReports and in the Find calls must match
 * the registered benchmarks.
 */
#include "tests/bench/summary.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace quorin {
namespace bench {
namespace {

// The targets.
constexpr double kMostTimesFloor = 4;
// A typical site is held to twice its I/O floor, which is tighter than the four times allowed at
// 10,000 and 32,767.
constexpr double kTypicalMostTimesFloor = 2;
constexpr double kLeastTimesFasterThanLiteral = 100;
constexpr double kMostGrowth = 40;
constexpr double kMetricsMostMs = 2;
constexpr double kVaultMostMs = 5;
// Besides its floor bound, the running program's median warm cycle may be at most 1.5 times the
// benchmarked step of the same report.
constexpr double kRunningMostTimesStep = 1.5;
// Idle CPU over the 0.3 s measured: a stray wake-up, not a loop that polls.
constexpr double kIdleMostMs = 1;

// The running program's reports, with the benchmark of the same report and
// the most times the I/O floor a warm cycle may take.
struct RunningReport {
  // Must equal NAME, the first field of a running-program line, because it is the key into
  // running_.
  const char* name;
  const char* where;
  // The key into figures_ of the benchmark whose time and floor_ms counter the running program is
  // measured against.
  const char* step;
  double most_times_floor;
};
constexpr RunningReport kRunningReports[] = {
    {"typical", "a typical site", "typical_site", kTypicalMostTimesFloor},
    {"10000", "10,000", "report_step/10000", kMostTimesFloor},
    {"32767", "32,767", "report_step/32767", kMostTimesFloor},
};

// Takes the element at size/2 after sorting, so an even count gives the upper middle: {4, 1, 3, 2}
// yields 3. The vector must not be empty.
double MedianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Formats one double into a 64-byte buffer; snprintf truncates any longer output instead of
// writing past the buffer.
std::string Format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// Milliseconds with three significant places or more.
std::string Ms(double ms) {
  // Fewer decimals as the value grows: 0.4567 gives "0.457 ms", 12.3456 gives "12.35 ms" and 250.4
  // gives "250 ms".
  return Format(ms < 1 ? "%.3f ms" : ms < 100 ? "%.2f ms" : "%.0f ms", ms);
}

// A ratio of 3.456 gives "3.46x"; from 10 upward there are no decimals, so 123.4 gives "123x".
std::string Times(double ratio) { return Format(ratio < 10 ? "%.2fx" : "%.0fx", ratio); }

// Right-aligns by adding leading spaces; text at or over the width comes back whole and pushes the
// later columns right.
std::string Padded(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

double Milliseconds(const benchmark::BenchmarkReporter::Run& run) {
  // GetAdjustedRealTime gives the per-iteration time in the run's own unit, and dividing by that
  // unit's multiplier gives seconds. For a microsecond run of 2500, 2500 / 1e6 * 1e3 = 2.5 ms.
  return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
}

bool Verdict(std::ostream& out, const std::string& target, const std::string& measured, bool pass) {
  // Returns pass so callers can fold it into a result with &=, which evaluates and prints every
  // verdict even after one has failed.
  out << "  " << (pass ? "PASS " : "FAIL ") << target << ": " << measured << "\n";
  return pass;
}

// The I/O floor timed in turns with the step, in milliseconds.
double FloorMs(const SummaryReporter::Figure& step) { return step.counters.at("floor_ms"); }

// The verdict on the step at `where` against its I/O floor: at most
// `most` times the floor. A missing figure fails.
bool FloorVerdict(std::ostream& out, const std::string& where, const SummaryReporter::Figure* step,
                  double most) {
  const std::string target = "at " + where + " the step at most " + Times(most) + " the I/O floor";
  if (!step) return Verdict(out, target, "no figure", false);
  // A figure that is present must carry the floor_ms counter, since at() throws std::out_of_range
  // otherwise.
  const double floor = FloorMs(*step);
  // Example: a 10 ms step over a 3 ms floor prints 3.33x and passes against a bound of 4.
  return Verdict(out, target,
                 Times(step->ms / floor) + " (" + Ms(step->ms) + " / " + Ms(floor) + ")",
                 step->ms <= most * floor);
}

}  // namespace

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    const std::string name = run.run_name.function_name;
    if (run.error_occurred) {
      errors_.push_back(name + ": " + run.error_message);
      GetOutputStream() << "  " << name << ": FAILED: " << run.error_message << std::endl;
      continue;
    }
    // With repetitions the library reports each repetition and then the aggregates, and only the
    // median aggregate is kept. Without repetitions the lone iteration run stands in for it.
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    const bool single = run.run_type == Run::RT_Iteration && run.repetitions == 1;
    if (!median && !single) continue;
    // Creates the entry the first time a name is seen. A later kept run of the same name
    // overwrites ms and repetitions and replaces counters key by key, leaving any keys it lacks.
    Figure& figure = figures_[name];
    figure.ms = Milliseconds(run);
    figure.repetitions = run.repetitions;
    for (const auto& counter : run.counters) figure.counters[counter.first] = counter.second;
    // Only runs that timed the I/O floor carry floor_ms, so the floor suffix is printed just for
    // those.
    const auto floor = figure.counters.find("floor_ms");
    GetOutputStream() << "  " << Padded(name, 18) << "  " << Padded(Ms(figure.ms), 10)
                      << (single ? "  (1 run)"
                                 : "  (median of " + std::to_string(run.repetitions) + ")")
                      << (floor == figure.counters.end() ? "" : "; I/O floor " + Ms(floor->second))
                      << std::endl;
  }
}

bool SummaryReporter::ReadRunningProgram(const std::string& path) {
  // Set before reading, so an unreadable or empty file still makes Print show the running-program
  // section and fail its targets as missing.
  running_asked_ = true;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string name;
    RunningFigure figure;
    // Only the first five fields are read. A line that does not parse as a name and four numbers
    // is skipped, and anything after IDLE is ignored.
    if (fields >> name >> figure.startup_ms >> figure.first_ms >> figure.warm_ms >> figure.idle_ms) {
      running_[name].push_back(figure);
    }
  }
  // running_ is never cleared, so a later call also returns true if an earlier file supplied runs.
  return !running_.empty();
}

const SummaryReporter::Figure* SummaryReporter::Find(const std::string& name) const {
  auto found = figures_.find(name);
  // Points into the map, whose nodes stay in place while figures_ is not changed; nullptr when the
  // benchmark left no kept figure.
  return found == figures_.end() ? nullptr : &found->second;
}

void SummaryReporter::PrintTable(std::ostream& out) const {
  out << "\nThe report step, report file to the four pages and the usage log, against\n"
         "the I/O floor (the report read, the same page and log bytes written the\n"
         "same way; the two timed in turns, each right after an untimed one)\n"
         "and the literal algorithms (exchange sort, copying concatenation,\n"
         "description search over the whole table text); features = checkouts:\n\n"
      << " checkouts   report  written |       step   I/O floor  step/floor |"
         "    literal  literal/step\n";
  for (int size : kSizes) {
    const std::string n = std::to_string(size);
    const Figure* step = Find("report_step/" + n);
    const Figure* literal = Find("literal/" + n);
    // Both figures are needed for the ratios, so a size missing either one prints a single
    // placeholder row.
    if (!step || !literal) {
      out << Padded(n, 10) << "  (missing)\n";
      continue;
    }
    // The step figure must carry the report_MB, written_MB and floor_ms counters. The last ratio
    // is literal over step, so 400 ms against 2 ms shows 200x.
    out << Padded(n, 10) << Padded(Format("%.2f MB", step->counters.at("report_MB")), 9)
        << Padded(Format("%.2f MB", step->counters.at("written_MB")), 9) << " |"
        << Padded(Ms(step->ms), 11) << Padded(Ms(FloorMs(*step)), 12)
        << Padded(Times(step->ms / FloorMs(*step)), 12) << " |" << Padded(Ms(literal->ms), 11)
        << Padded(Times(literal->ms / step->ms), 14)
        << (literal->repetitions == 1 ? "  (1 run)" : "") << "\n";
  }
}

bool SummaryReporter::PrintTargets(std::ostream& out) const {
  const std::string top = std::to_string(kLargestSize);
  const Figure* step = Find("report_step/" + top);
  const Figure* literal = Find("literal/" + top);
  const Figure* thousand = Find("report_step/1000");
  const Figure* typical = Find("typical_site");
  const Figure* metrics = Find("typical_metrics");
  const Figure* vault = Find("vault_cycle");
  // If any of these six is missing, the whole section fails at once. The 10,000 step is not among
  // them because FloorVerdict fails it on its own.
  if (!step || !literal || !thousand || !typical || !metrics || !vault) {
    out << "  FAIL a benchmark gave no figure\n";
    return false;
  }
  bool pass = true;
  out << "\nTargets:\n";
  pass &= FloorVerdict(out, "10,000", Find("report_step/10000"), kMostTimesFloor);
  pass &= FloorVerdict(out, "32,767", step, kMostTimesFloor);
  // The target texts spell out their bounds and do not follow the constants, so changing a
  // constant means changing its text too.
  pass &=
      Verdict(out, "at 32,767 the step at least 100x faster than the literal algorithms",
              Times(literal->ms / step->ms) + " (" + Ms(literal->ms) + " / " + Ms(step->ms) + ")",
              literal->ms >= kLeastTimesFasterThanLiteral * step->ms);
  // For 0.5 ms at 1,000 and 15 ms at 32,767 the growth is 30.0-fold, which is within 40.
  pass &= Verdict(out, "growth from 1,000 to 32,767 checkouts at most 40-fold",
                  Format("%.1f-fold", step->ms / thousand->ms) + " (" + Ms(thousand->ms) + " -> " +
                      Ms(step->ms) + ")",
                  step->ms <= kMostGrowth * thousand->ms);
  pass &= FloorVerdict(out, "a typical site (200 features, 1,000 checkouts)", typical,
                       kTypicalMostTimesFloor);
  // The metrics and Vault bounds are strict, while the floor and growth bounds above allow
  // equality.
  const double metrics_ms = metrics->counters.at("metrics_ms");
  pass &= Verdict(out, "metrics file at a 1,000-checkout site under 2 ms a cycle",
                  Ms(metrics_ms) + " (" + Format("%.0f KB", metrics->counters.at("metrics_KB")) +
                      "; the step with it " + Ms(metrics->ms) + ")",
                  metrics_ms < kMetricsMostMs);
  pass &= Verdict(out, "Vault reader, real file system: 1,000 new lines on a 50 MB log under 5 ms",
                  Ms(vault->ms) + " (first read of the whole log " +
                      Ms(vault->counters.at("first_read_ms")) + ", " +
                      Format("%.0f", vault->counters.at("held")) + " licences held)",
                  vault->ms < kVaultMostMs);
  return pass;
}

// The running program's warm cycle beside the step and the I/O floor of
// the same report; a verdict on the median of the runs.
bool SummaryReporter::PrintRunningProgram(std::ostream& out) const {
  // Without a ReadRunningProgram call the section is left out and counts as passed.
  if (!running_asked_) return true;
  out << "\nThe running program (Linux, Interval 1, the stand-in utility printing two\n"
         "reports of the size in turns): CPU time of its process, user and system,\n"
         "per warm cycle, the median of the runs and their spread, beside the step\n"
         "and the I/O floor of the same report:\n\n"
      << "   report |  warm cycle               (spread) |  first cycle  start-up |       step"
         "   I/O floor\n";
  bool pass = true;
  // Verdicts are written to strings first, so the whole table prints before the targets heading
  // and their lines.
  std::vector<std::string> verdicts;
  for (const RunningReport& report : kRunningReports) {
    const auto runs = running_.find(report.name);
    const Figure* step = Find(report.step);
    const std::string target = "at " + std::string(report.where) + " the running program at most " +
                               Times(report.most_times_floor) + " the I/O floor and " +
                               Times(kRunningMostTimesStep) + " the step";
    // A report with no runs or no matching step figure gets a missing row and a failing verdict.
    if (runs == running_.end() || !step) {
      out << Padded(report.name, 9) << "  (missing)\n";
      std::ostringstream verdict;
      pass &= Verdict(verdict, target, "no figure", false);
      verdicts.push_back(verdict.str());
      continue;
    }
    std::vector<double> warm, first, startup;
    for (const RunningFigure& run : runs->second) {
      warm.push_back(run.warm_ms);
      first.push_back(run.first_ms);
      startup.push_back(run.startup_ms);
    }
    // Example for typical: a floor of 1 ms, a step of 1.2 ms and a median warm cycle of 1.7 ms
    // give 1.70x the floor (within 2) and 1.42x the step (within 1.5), so it passes.
    const double median = MedianOf(warm), floor = FloorMs(*step);
    const auto [least, most] = std::minmax_element(warm.begin(), warm.end());
    out << Padded(report.name, 9) << " |" << Padded(Ms(median), 12)
        << Padded("(" + Ms(*least) + " - " + Ms(*most) + ")", 24) << " |"
        << Padded(Ms(MedianOf(first)), 13) << Padded(Ms(MedianOf(startup)), 10) << " |"
        << Padded(Ms(step->ms), 11) << Padded(Ms(floor), 12) << "\n";
    std::ostringstream verdict;
    pass &= Verdict(verdict, target,
                    Times(median / floor) + " the floor, " + Times(median / step->ms) +
                        " the step (" + Ms(median) + ")",
                    median <= report.most_times_floor * floor &&
                        median <= kRunningMostTimesStep * step->ms);
    verdicts.push_back(verdict.str());
  }
  // Idle is the maximum over every run of every name read, including names not in kRunningReports.
  // With no runs it stays 0 and passes.
  double idle = 0;
  for (const auto& runs : running_) {
    for (const RunningFigure& run : runs.second) idle = std::max(idle, run.idle_ms);
  }
  out << "\nTargets of the running program:\n";
  for (const std::string& verdict : verdicts) out << verdict;
  pass &= Verdict(out, "between cycles the program waits without CPU (0.3 s after a query started)",
                  "at most " + Ms(idle) + " in any run", idle <= kIdleMostMs);
  return pass;
}

bool SummaryReporter::Print(std::ostream& out) const {
  // The three parts run in turn with no early exit, so every table and verdict is printed.
  // Benchmark errors come last and fail the result even when every target passed.
  PrintTable(out);
  bool pass = PrintTargets(out);
  pass &= PrintRunningProgram(out);
  for (const std::string& error : errors_) out << "  FAIL " << error << "\n";
  return pass && errors_.empty();
}

}  // namespace bench
}  // namespace quorin
