#include "denials/denial_summary.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "denials/denial_log.h"
#include "platform/fake_platform.h"
#include "report/feature_table.h"
#include "text/calendar.h"

namespace quorin {
namespace {

// Every count of every feature and every row of today, as text.
std::string Shown(const DenialsSummary& summary) {
  std::string text = std::to_string(summary.undated) + ";";
  for (const FeatureDenials& f : summary.features) {
    text += f.feature + "(" + f.product + "):" + std::to_string(f.since_start);
    for (size_t span = 0; span < 3; ++span) {
      text += "," + std::to_string(f.true_denials[span]) + "/" + std::to_string(f.users[span]) +
              "/" + std::to_string(f.raw[span]);
    }
    text += ";";
  }
  for (const DenialRow& row : summary.today) {
    text += std::to_string(row.seconds) + " " + row.user + "@" + row.host + " " + row.feature +
            " " + row.product + " " + row.reason + ";";
  }
  return text;
}

// The summary as its rules say, counted plainly from every denial.
DenialsSummary Reference(const std::vector<const DenialLog*>& logs, int64_t today, int64_t start) {
  const FeatureTable& table = BuiltInFeatureTable();
  const int64_t oldest = std::min<int64_t>(today - 29, start / 86400);
  std::map<std::string, FeatureDenials> features;
  std::map<std::string, std::array<std::set<std::string>, 3>> users;
  DenialsSummary summary;
  for (const DenialLog* log : logs) {
    for (size_t i = log->denials.size(); i-- > 0;) {
      const Denial& d = log->denials[i];
      summary.undated += !log->day_shift;
      if (!d.dated || d.day < oldest) continue;
      const std::string& name = log->names[d.feature];
      FeatureDenials& f = features[name];
      for (size_t span = 0; span < 3; ++span) {
        if (d.day > today || d.day <= today - kDenialSpans[span]) continue;
        ++f.raw[span];
        f.true_denials[span] += d.true_denial;
        if (d.true_denial) users[name][span].insert(log->names[d.user]);
      }
      f.since_start += d.true_denial && d.day * 86400 + d.seconds >= start;
      if (d.true_denial && d.day == today) {
        summary.today.push_back({d.seconds, log->names[d.user], log->names[d.host], name,
                                 table.Describe(name), log->names[d.reason]});
      }
    }
  }
  for (auto& [name, f] : features) {
    f.feature = name;
    f.product = table.Describe(name);
    for (size_t span = 0; span < 3; ++span) f.users[span] = users[name][span].size();
    summary.features.push_back(f);
  }
  std::stable_sort(summary.features.begin(), summary.features.end(),
                   [](const FeatureDenials& a, const FeatureDenials& b) {
                     return a.product != b.product ? a.product < b.product : a.feature < b.feature;
                   });
  std::stable_sort(summary.today.begin(), summary.today.end(),
                   [](const DenialRow& a, const DenialRow& b) { return a.seconds > b.seconds; });
  return summary;
}

// Lines of a server's debug log over the days from 2026-03-01: two
// features, users that the other server also turns away, a seat near some
// denials, a TIMESTAMP now and then: first of all when `stamped`, else
// none before the first few lines, so that those stay undated for a while.
class ServerLog {
 public:
  ServerLog(unsigned seed, bool stamped) : random_(seed), lines_(stamped ? 4 : 0) {
    if (stamped) stamp_ = "00:00:00 (lmgrd) TIMESTAMP 3/1/2026\r\n";
  }

  std::string Line() {
    if (!stamp_.empty()) return std::move(stamp_);
    const int32_t last = clock_;
    clock_ = (clock_ + static_cast<int32_t>(random_() % 9000)) % 86400;
    if (clock_ < last) ++day_;
    char at[16];
    std::snprintf(at, sizeof at, "%02d:%02d:%02d", clock_ / 3600, clock_ / 60 % 60, clock_ % 60);
    const std::string who = "u" + std::to_string(random_() % 4) + "@ws" + std::to_string(random_() % 2);
    const std::string feature = random_() % 2 ? "\"87545ACD_2024_0F\" " : "\"64300ACD_F\" ";
    switch (random_() % 6) {
      case 0: return std::string(at) + " (adskflex) OUT: " + feature + who + "\r\n";
      case 1:
        if (++lines_ < 4) return std::string(at) + " (adskflex) IN: " + feature + who + "\r\n";
        return std::string(at) + " (lmgrd) TIMESTAMP 3/" + std::to_string(day_) + "/2026\r\n";
      default:
        ++lines_;
        return std::string(at) + " (adskflex) DENIED: " + feature + who + "  (Licensed number of users already reached.)\r\n";
    }
  }

  int day() const { return day_; }

 private:
  std::mt19937 random_;
  int32_t clock_ = 0;
  int day_ = 1;
  int lines_;
  std::string stamp_;
};

// Two logs that grow by random pieces (cut lines included), now and then
// rewritten, over days that pass: after every step the summary that keeps
// its counts, and one made from scratch of the logs read whole, equal the
// plain count.
TEST(DenialSummariser, KeptCountsOverRandomGrowthEqualASummaryFromScratch) {
  const std::string paths[] = {"/logs/a.log", "/logs/b.log"};
  const int64_t first_day = DaysFromCivil(2026, 3, 1);
  const int64_t start = (first_day + 2) * 86400 + 12 * 3600;
  std::mt19937 random(27);
  FakePlatform platform;
  std::vector<ServerLog> servers = {ServerLog(1, false), ServerLog(2, true)};
  std::string whole[2];
  DenialLog logs[2];
  DenialSummariser summariser;
  for (int step = 0; step < 600; ++step) {
    const size_t which = random() % 2;
    if (random() % 80 == 0) {  // rotated or rewritten: another server's log
      servers[which] = ServerLog(1000 + step, random() % 2);
      const size_t size = whole[which].size() / 2 + random() % (whole[which].size() + 1);
      whole[which].clear();
      while (whole[which].size() < size) whole[which] += servers[which].Line();
    }
    for (int n = random() % 12; n > 0; --n) whole[which] += servers[which].Line();
    const size_t cut = whole[which].size() - std::min<size_t>(whole[which].size(), random() % 30);
    platform.PutFile(paths[which], whole[which].substr(0, cut));
    for (size_t i = 0; i < 2; ++i) ReadDebugLog(platform, paths[i], logs[i]);
    // Today moves on with the first server's days, and now and then stands
    // a day behind them.
    const int64_t today = first_day + servers[0].day() - 1 - (step % 7 == 0);
    DenialLog whole_logs[2];
    for (size_t i = 0; i < 2; ++i) {
      const std::string& text = platform.files[paths[i]];
      whole_logs[i].ReadText(text.substr(0, CompleteLength(text)));
    }
    const std::string expected = Shown(Reference({&whole_logs[0], &whole_logs[1]}, today, start));
    ASSERT_EQ(Shown(summariser.Summarise({&logs[0], &logs[1]}, today, start,
                                         BuiltInFeatureTable())),
              expected)
        << "step " << step;
    ASSERT_EQ(Shown(SummariseDenials({&whole_logs[0], &whole_logs[1]}, today, start,
                                     BuiltInFeatureTable())),
              expected)
        << "step " << step;
  }
}

}  // namespace
}  // namespace quorin
