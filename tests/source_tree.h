#ifndef QUORIN_TESTS_SOURCE_TREE_H_
#define QUORIN_TESTS_SOURCE_TREE_H_

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace quorin {

// For tests that read files of the source tree (fixtures, golden pages, the
// published samples beside the repository): its root, found from this
// file's own path.
inline std::filesystem::path SourceRoot() {
  std::string file = __FILE__;
#ifdef _WIN32
  // Built on Linux and run under Wine: "/" is Wine's drive Z:.
  if (!file.empty() && file[0] == '/') file = "Z:" + file;
#endif
  return std::filesystem::path(file).parent_path().parent_path();
}

// The bytes of a file; empty when it cannot be read.
inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The published lmstat captures beside the repository
// (../shared/samples/lmstat), in name order; none when they are not there.
inline std::vector<std::filesystem::path> SampleReports() {
  const std::filesystem::path folder = SourceRoot() / ".." / "shared" / "samples" / "lmstat";
  std::vector<std::filesystem::path> reports;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return reports;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".txt") reports.push_back(entry.path());
  }
  std::sort(reports.begin(), reports.end());
  return reports;
}

}  // namespace quorin

#endif  // QUORIN_TESTS_SOURCE_TREE_H_
