#include "tests/bench/summary.h"

#include <cstdio>
#include <string>

namespace quorin {
namespace bench {
namespace {

// The targets.
constexpr double kMostTimesFloor = 4;
constexpr double kTypicalMostTimesFloor = 2;
constexpr double kLeastTimesFasterThanLiteral = 100;
constexpr double kMostGrowth = 40;
constexpr double kMetricsMostMs = 2;
constexpr double kVaultMostMs = 5;

std::string Format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// Milliseconds with three significant places or more.
std::string Ms(double ms) {
  return Format(ms < 1 ? "%.3f ms" : ms < 100 ? "%.2f ms" : "%.0f ms", ms);
}

std::string Times(double ratio) { return Format(ratio < 10 ? "%.2fx" : "%.0fx", ratio); }

std::string Padded(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

double Milliseconds(const benchmark::BenchmarkReporter::Run& run) {
  return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
}

bool Verdict(std::ostream& out, const std::string& target, const std::string& measured, bool pass) {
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
  const double floor = FloorMs(*step);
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
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    const bool single = run.run_type == Run::RT_Iteration && run.repetitions == 1;
    if (!median && !single) continue;
    Figure& figure = figures_[name];
    figure.ms = Milliseconds(run);
    figure.repetitions = run.repetitions;
    for (const auto& counter : run.counters) figure.counters[counter.first] = counter.second;
    const auto floor = figure.counters.find("floor_ms");
    GetOutputStream() << "  " << Padded(name, 18) << "  " << Padded(Ms(figure.ms), 10)
                      << (single ? "  (1 run)"
                                 : "  (median of " + std::to_string(run.repetitions) + ")")
                      << (floor == figure.counters.end() ? "" : "; I/O floor " + Ms(floor->second))
                      << std::endl;
  }
}

const SummaryReporter::Figure* SummaryReporter::Find(const std::string& name) const {
  auto found = figures_.find(name);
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
    if (!step || !literal) {
      out << Padded(n, 10) << "  (missing)\n";
      continue;
    }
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
  if (!step || !literal || !thousand || !typical || !metrics || !vault) {
    out << "  FAIL a benchmark gave no figure\n";
    return false;
  }
  bool pass = true;
  out << "\nTargets:\n";
  pass &= FloorVerdict(out, "10,000", Find("report_step/10000"), kMostTimesFloor);
  pass &= FloorVerdict(out, "32,767", step, kMostTimesFloor);
  pass &=
      Verdict(out, "at 32,767 the step at least 100x faster than the literal algorithms",
              Times(literal->ms / step->ms) + " (" + Ms(literal->ms) + " / " + Ms(step->ms) + ")",
              literal->ms >= kLeastTimesFasterThanLiteral * step->ms);
  pass &= Verdict(out, "growth from 1,000 to 32,767 checkouts at most 40-fold",
                  Format("%.1f-fold", step->ms / thousand->ms) + " (" + Ms(thousand->ms) + " -> " +
                      Ms(step->ms) + ")",
                  step->ms <= kMostGrowth * thousand->ms);
  pass &= FloorVerdict(out, "a typical site (200 features, 1,000 checkouts)", typical,
                       kTypicalMostTimesFloor);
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

bool SummaryReporter::Print(std::ostream& out) const {
  PrintTable(out);
  bool pass = PrintTargets(out);
  for (const std::string& error : errors_) out << "  FAIL " << error << "\n";
  return pass && errors_.empty();
}

}  // namespace bench
}  // namespace quorin
