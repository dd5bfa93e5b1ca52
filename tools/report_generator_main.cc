// Writes a generated status report, for benchmarks and for trying the
// program on a large site:
//   report_generator [--checkouts N] [--features N] [--seed N] [--output FILE]
// Without --output the report goes to standard output.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "report/feature_table.h"
#include "tools/report_generator.h"

namespace {

constexpr char kUsage[] =
    "usage: report_generator [--checkouts N] [--features N] [--seed N] [--output FILE]\n";

struct Options {
  quorin::ReportShape shape;
  std::string output;
};

// Reads "--name value" pairs; false on an unknown name or a missing value.
bool ReadOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; i += 2) {
    const std::string name = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[i + 1];
    if (name == "--checkouts") {
      options.shape.checkouts = std::atoi(value);
    } else if (name == "--features") {
      options.shape.features = std::atoi(value);
    } else if (name == "--seed") {
      options.shape.seed = std::strtoull(value, nullptr, 10);
    } else if (name == "--output") {
      options.output = value;
    } else {
      return false;
    }
  }
  return true;
}

bool Write(const std::string& report, const std::string& output) {
  if (output.empty()) {
    return std::fwrite(report.data(), 1, report.size(), stdout) == report.size();
  }
  std::ofstream file(output, std::ios::binary);
  file.write(report.data(), static_cast<std::streamsize>(report.size()));
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ReadOptions(argc, argv, options)) {
    std::cerr << kUsage;
    return 2;
  }
  std::optional<std::string> report =
      quorin::GenerateReport(options.shape, quorin::EmbeddedFeatureTableText());
  if (!report) {
    std::cerr << "report_generator: no report of that shape (counts, or no feature codes)\n";
    return 1;
  }
  if (!Write(*report, options.output)) {
    std::cerr << "report_generator: cannot write " << options.output << "\n";
    return 1;
  }
  return 0;
}
