#ifndef QUORIN_TESTS_BENCH_VAULT_ACTIVITY_H_
#define QUORIN_TESTS_BENCH_VAULT_ACTIVITY_H_

#include <cstdint>
#include <string>
#include <vector>

namespace quorin {
namespace bench {

// The day's activity log of a busy Vault server, line by line: licences
// acquired and released by a pool of users from their workstations, with
// about a hundred to two hundred held at any time. Lines read
//   2026-05-12 08:01:02 Acquired (username=anna4) (license=VLT-0042) (userid=7) (host=10.0.0.8)
//   2026-05-12 08:01:03 Releasing (username=anna4) (license=VLT-0042) (userid=7) (host=10.0.0.8)
// each ending in CR LF. The same seed gives the same lines.
class VaultActivity {
 public:
  VaultActivity(const std::string& date, uint64_t seed);

  // The next `count` lines.
  std::string Lines(int count);
  // The next lines, until they hold at least `bytes` bytes.
  std::string LinesOfAtLeast(size_t bytes);

 private:
  struct Held {
    int license;
    int user;
  };

  std::string NextLine();
  std::string Line(const char* event, const Held& held);
  uint64_t Random();

  std::string date_;
  uint64_t state_;
  int64_t line_number_ = 0;
  std::vector<Held> held_;
  std::vector<bool> license_held_;
};

}  // namespace bench
}  // namespace quorin

#endif  // QUORIN_TESTS_BENCH_VAULT_ACTIVITY_H_
