#ifndef QUORIN_TESTS_BENCH_TIMING_H_
#define QUORIN_TESTS_BENCH_TIMING_H_

// The clock, the figures and the verdicts of the benchmarks that time
// steps themselves rather than through the benchmark library.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

namespace quorin {
namespace bench {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The peak resident memory of this process so far, in kilobytes.
inline long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Prints "PASS what: figure unit (target under target)", or FAIL; true
// when the figure is under the target.
inline bool Verdict(const std::string& what, double figure, const char* unit, double target) {
  const bool pass = figure < target;
  std::cout << "  " << (pass ? "PASS " : "FAIL ") << what << ": " << figure << " " << unit
            << " (target under " << target << ")\n";
  return pass;
}

}  // namespace bench
}  // namespace quorin

#endif  // QUORIN_TESTS_BENCH_TIMING_H_
