#ifndef QUORIN_TESTS_BENCH_BENCH_SITE_H_
#define QUORIN_TESTS_BENCH_BENCH_SITE_H_

#include <string>

#include "config/config.h"
#include "platform/platform.h"

namespace quorin {
namespace bench {

// A fresh directory of its own under the system's temporary directory
// ("quorin-bench-NAME." and a unique ending), removed with everything in it
// when the object goes.
class TempDirectory {
 public:
  explicit TempDirectory(const std::string& name);
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  // Without a trailing separator.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A site laid out as the program finds it, in a temporary directory:
// "program/" with the support files of the source tree, "html/" for the
// pages, the report and the usage log.
class BenchSite {
 public:
  BenchSite(Platform& platform, const std::string& name);

  // The settings a Quorin.ini with Sound 0, Logging 1, no Vault server and
  // this HTML directory gives, derived as the program derives them.
  const Config& config() const { return config_; }

  // Makes `report` the status report the next step reads.
  void PutReport(const std::string& report) const;

  // Removes the day's usage log, so the next step writes it anew.
  void RemoveLog() const;

  const std::string& root() const { return directory_.path(); }

 private:
  TempDirectory directory_;
  Config config_;
};

// Size of a file in bytes, 0 when it is missing.
size_t FileBytes(const std::string& path);

}  // namespace bench
}  // namespace quorin

#endif  // QUORIN_TESTS_BENCH_BENCH_SITE_H_
