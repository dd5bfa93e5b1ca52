/*
 * Builds a synthetic lmstat-style licence report that always comes out the same for a given seed
 * and feature table. GenerateReport reads the codes from the table, makes the servers, deals the
 * features out among them, shares the checkouts over the features and makes a pool of users. It
 * then writes each server's head and one block per feature through FeatureWriter. Every random
 * choice comes from one Random stream passed through these steps in a fixed order, so adding,
 * dropping or reordering any draw changes every later byte for the same seed. Features point at
 * servers and sessions at users, so those vectors must not change once made.
 */
#include "tools/report_generator.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "text/calendar.h"
#include "text/text.h"

namespace quorin {
namespace {

constexpr char kEol[] = "\r\n";

// The moment of the report's banner; every checkout starts before it.
constexpr int kYear = 2026;
constexpr int kMonth = 12;
constexpr int kDay = 11;
constexpr int kHour = 9;
constexpr int kMinute = 41;
// Spelled out by hand, so it must name the same moment as kYear through kMinute; nothing derives
// one from the other.
constexpr char kBanner[] = "Flexible License Manager status on Fri 12/11/2026 09:41";

// With MakeServers: two servers, plus one for each full 1,500 features, e.g. 3,000 features give
// four servers.
constexpr int kFeaturesPerExtraServer = 1500;
// Ports cycle over three values: servers 1, 4, 7 and so on use 27000, servers 2, 5, 8 use 27001,
// servers 3, 6, 9 use 27002.
constexpr int kBasePort = 27000;

// splitmix64: small, and the same numbers on every platform and compiler,
// which the standard library's distributions do not promise.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A whole number from 0 to n - 1; n must be positive.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  // Percent(0) is never true and Percent(100) always is, since Below(100) lies in 0 to 99.
  bool Percent(int p) { return Below(100) < p; }

  template <typename T>
  void Shuffle(std::vector<T>& items) {
    // Walks from the back, swapping each item with one at or before it, so any order can come out
    // and the vector's size is unchanged.
    for (size_t i = items.size(); i > 1; --i) {
      std::swap(items[i - 1], items[Below(static_cast<int>(i))]);
    }
  }

 private:
  uint64_t state_;
};

struct Codes {
  std::vector<std::string> products;
  // The rest go to products, in table order, without duplicates.
  std::vector<std::string> packages;  // codes ending in "_F"
};

struct Server {
  std::string host;
  int port;
};

struct Feature {
  std::string code;
  // Points into the vector made by MakeServers, which must outlive the features and not grow.
  const Server* server;
  // Set by ShareOutCheckouts; the number of checkout lines FeatureWriter writes for this feature.
  int checkouts = 0;
  bool package = false;
};

struct User {
  std::string name;
  std::vector<std::string> hosts;
};

// One licence held: who holds it, where, and since when.
struct Session {
  // Points into the users vector, which must outlive every session.
  const User* user;
  std::string host;
  std::string display;
  std::string start;  // "Fri 12/11 8:50"
};

bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The entry codes of the table; the heading and the separator lines (an
// empty code or one of dashes only) are none.
Codes ReadCodes(std::string_view table) {
  std::set<std::string> seen;
  Codes codes;
  bool heading = true;
  ForEachLine(table, [&](std::string_view line) {
    size_t semicolon = line.find(';');
    // std::exchange runs first, so the first line is taken as the heading whether or not it holds
    // a semicolon; later lines without one are skipped.
    if (std::exchange(heading, false) || semicolon == std::string_view::npos) return;
    std::string code(line.substr(0, semicolon));
    // An empty code also passes the dash test, since find_first_not_of on it finds nothing; a code
    // seen before is dropped.
    if (code.find_first_not_of('-') == std::string::npos || !seen.insert(code).second) return;
    (EndsWith(code, "_F") ? codes.packages : codes.products).push_back(code);
  });
  return codes;
}

std::vector<Server> MakeServers(int features) {
  // Never more servers than features and never fewer than one: 0 features give one server, 1
  // feature one, 200 features two.
  const int count = std::max(1, std::min(features, 2 + features / kFeaturesPerExtraServer));
  std::vector<Server> servers;
  for (int i = 1; i <= count; ++i) {
    servers.push_back(
        {"licsrv" + std::string(i < 10 ? "0" : "") + std::to_string(i), kBasePort + (i - 1) % 3});
  }
  return servers;
}

// The codes of one server's features, every tenth a package; a server with
// more features than the table has codes lists some twice.
std::vector<Feature> ServerFeatures(const Codes& codes, const Server& server, int count,
                                    Random& random) {
  // Copies, so each server shuffles its own order; an empty list falls back on the other, and
  // ReadCodes leaves at least one non-empty when GenerateReport goes on.
  std::vector<std::string> products = codes.products.empty() ? codes.packages : codes.products;
  std::vector<std::string> packages = codes.packages.empty() ? products : codes.packages;
  random.Shuffle(products);
  random.Shuffle(packages);
  std::vector<Feature> features;
  size_t next_product = 0, next_package = 0;
  for (int k = 0; k < count; ++k) {
    // The 10th, 20th, 30th features and so on are packages.
    bool package = k % 10 == 9;
    const std::string& code = package ? packages[next_package++ % packages.size()]
                                      : products[next_product++ % products.size()];
    features.push_back({code, &server, 0, package});
  }
  return features;
}

std::vector<Feature> MakeFeatures(const Codes& codes, const std::vector<Server>& servers, int count,
                                  Random& random) {
  std::vector<Feature> features;
  // The remainder goes one each to the first servers: 7 features on 2 servers give 4 and 3.
  const int per_server = count / static_cast<int>(servers.size());
  const int rest = count % static_cast<int>(servers.size());
  for (size_t s = 0; s < servers.size(); ++s) {
    int own = per_server + (static_cast<int>(s) < rest ? 1 : 0);
    for (Feature& f : ServerFeatures(codes, servers[s], own, random)) features.push_back(f);
  }
  return features;
}

// Seven checkouts in ten go to the popular fifth of the features.
void ShareOutCheckouts(int checkouts, std::vector<Feature>& features, Random& random) {
  if (features.empty()) return;
  std::vector<int> order(features.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  random.Shuffle(order);
  // E.g. 200 features give 40 popular ones, the first 40 of the shuffled order.
  const int popular = std::max(1, static_cast<int>(features.size()) / 5);
  for (int c = 0; c < checkouts; ++c) {
    int index = random.Percent(70) ? order[random.Below(popular)]
                                   : random.Below(static_cast<int>(features.size()));
    ++features[index].checkouts;
  }
}

std::string UserName(Random& random, const std::set<std::string>& taken) {
  static const char* const kSyllables[] = {"an", "be", "ca", "di", "el", "fa", "go", "hu",
                                           "il", "jo", "ka", "li", "mo", "na", "ol", "pe",
                                           "ri", "sa", "ta", "ul", "vi", "wo", "ya", "zo"};
  std::string name;
  // Two or three syllables of the 24.
  for (int i = 0, n = 2 + random.Below(2); i < n; ++i) name += kSyllables[random.Below(24)];
  while (taken.count(name)) name += static_cast<char>('0' + random.Below(10));
  return name;
}

std::string WorkstationName(const std::string& user, int index, Random& random) {
  // The second host of a user gets "-2", so a user's two "PC-" names differ.
  if (random.Percent(60)) return "PC-" + ToUpper(user) + (index > 0 ? "-2" : "");
  // Four digits, from 1000 to 9999.
  return (random.Percent(30) ? "LT" : "WS") + std::to_string(1000 + random.Below(9000));
}

std::vector<User> MakeUsers(int count, Random& random) {
  std::set<std::string> taken;
  std::vector<User> users;
  for (int i = 0; i < count; ++i) {
    User user{UserName(random, taken), {}};
    taken.insert(user.name);
    // About one user in five works at two workstations.
    const int hosts = random.Percent(20) ? 2 : 1;
    for (int h = 0; h < hosts; ++h) user.hosts.push_back(WorkstationName(user.name, h, random));
    users.push_back(std::move(user));
  }
  return users;
}

// "Fri 12/11 8:50": half the checkouts started today, the others on one of
// the thirteen days before, during working hours.
std::string StartText(Random& random) {
  static const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const int days_back = random.Percent(50) ? 0 : 1 + random.Below(13);
  // Today the start stays before the banner: Below(221) gives 0 to 220 minutes after 6:00, so 6:00
  // to 9:40; earlier days give 6:00 to 17:59 from Below(720).
  const int minutes =
      days_back == 0 ? random.Below((kHour - 6) * 60 + kMinute) : random.Below(12 * 60);
  const int64_t days = DaysFromCivil(kYear, kMonth, kDay) - days_back;
  const DateTime date = CivilFromDays(days);
  const int minute = minutes % 60;
  // The hour has no leading zero, as in "Fri 12/11 8:50", while the minute is padded to two
  // digits.
  return std::string(kWeekdays[(days + 4) % 7]) + " " + std::to_string(date.month) + "/" +
         std::to_string(date.day) + " " + std::to_string(6 + minutes / 60) + ":" +
         (minute < 10 ? "0" : "") + std::to_string(minute);
}

Session NewSession(const std::vector<User>& users, Random& random) {
  const User& user = users[random.Below(static_cast<int>(users.size()))];
  std::string host = user.hosts[random.Below(static_cast<int>(user.hosts.size()))];
  // About three sessions in a hundred show "/dev/tty" as their display instead of the host.
  std::string display = random.Percent(3) ? "/dev/tty" : host;
  return {&user, host, display, StartText(random)};
}

// What follows the start time: mostly nothing; else a linger period, as
// "(linger: N)" or, after two blanks, "(linger: N / M)"; or a licence count.
std::string LineTail(Random& random) {
  // 0 to 5 give the single linger form, 6 to 11 the two-number form, 12 to 14 the licence count,
  // and 15 to 99 nothing.
  const int kind = random.Below(100);
  // Drawn on every call, used or not: whole hours from 1 to 336, in seconds.
  const int seconds = 3600 * (1 + random.Below(24 * 14));
  if (kind < 6) return " (linger: " + std::to_string(seconds) + ")";
  if (kind < 12) {
    return "  (linger: " + std::to_string(seconds) + " / " +
           std::to_string(seconds + random.Below(seconds)) + ")";
  }
  if (kind < 15) return ", 2 licenses";
  return "";
}

std::string CheckoutLine(const Session& session, const Server& server, Random& random) {
  return "    " + session.user->name + " " + session.host + " " + session.display + " (v1.0) (" +
         server.host + "/" + std::to_string(server.port) + " " +
         std::to_string(100 + random.Below(40000)) + "), start " + session.start +
         LineTail(random) + kEol;
}

std::string ReservationLine(const Feature& feature, const std::vector<User>& users,
                            Random& random) {
  static const char* const kGroups[] = {"DESIGN", "CIVIL", "MECH", "ARCH", "PLANT"};
  const User& user = users[random.Below(static_cast<int>(users.size()))];
  std::string whom;
  int count = 1;
  switch (random.Below(3)) {
    case 0:
      // A group reservation holds 2 to 9 licences; host and user ones hold one.
      count = 2 + random.Below(8);
      whom = std::string("GROUP ") + kGroups[random.Below(5)];
      break;
    case 1:
      whom = "HOST " + user.hosts.front();
      break;
    default:
      whom = "USER " + user.name;
      break;
  }
  return "    " + std::to_string(count) + (count > 1 ? " RESERVATIONs" : " RESERVATION") + " for " +
         whom + " (" + feature.server->host + "/" + std::to_string(feature.server->port) + ")" +
         kEol;
}

std::string Licenses(int n) { return std::to_string(n) + (n == 1 ? " license" : " licenses"); }

std::string UsersOfLine(const Feature& feature, int in_use, Random& random) {
  // Never below the licences in use nor below one: 6 in use give 6 plus Below(13), so 6 to 18
  // issued.
  const int issued = std::max(1, in_use) + random.Below(in_use / 2 + 10);
  return "Users of " + feature.code + ":  (Total of " + Licenses(issued) + " issued;  Total of " +
         Licenses(in_use) + " in use)" + kEol;
}

// Everything a report says about one licence server before its features.
std::string ServerHead(const Server& server, bool first) {
  // Only the first server's head comes without the 76-dash separator line.
  std::string text = first ? "" : std::string(76, '-') + kEol;
  text += "License server status: " + std::to_string(server.port) + "@" + server.host + kEol;
  text += "    License file(s) on " + server.host + ": C:\\Autodesk\\Network License Manager\\" +
          server.host + ".lic:" + kEol + kEol;
  text += "   " + server.host + ": license server UP (MASTER) v11.16.2" + kEol + kEol;
  text += "Vendor daemon status (on " + server.host + "):" + kEol + kEol;
  text += std::string("   adskflex: UP v11.16.2") + kEol + kEol;
  return text + "Feature usage info:" + kEol + kEol;
}

// The features' checkouts and sessions of one report: a package's
// checkouts repeat the user, workstation and start of a product checkout.
class FeatureWriter {
 public:
  FeatureWriter(const std::vector<User>& users, Random& random) : users_(users), random_(random) {}

  std::string Block(const Feature& feature) {
    // Reservations are drawn before the checkouts, and their lines come first in the block.
    std::string lines = Reservations(feature);
    int in_use = 0;
    for (int i = 0; i < feature.checkouts; ++i) {
      std::string line = CheckoutLine(SessionFor(feature), *feature.server, random_);
      // A checkout whose tail says ", 2 licenses" counts twice toward the total in use.
      in_use += Contains(line, ", 2 licenses") ? 2 : 1;
      lines += line;
    }
    std::string text = UsersOfLine(feature, in_use, random_) + kEol;
    // A feature without reservations or checkouts gets only its "Users of" line and a blank line.
    if (lines.empty()) return text;
    text += "  \"" + feature.code + "\" v1.000, vendor: adskflex, expiry: 31-dec-2027" + kEol;
    text += std::string("  vendor_string: commercial:permanent") + kEol;
    text += std::string("  floating license") + kEol + kEol;
    return text + lines + kEol;
  }

 private:
  std::string Reservations(const Feature& feature) {
    std::string lines;
    if (!random_.Percent(4)) return lines;
    for (int i = 0, n = 1 + random_.Below(2); i < n; ++i) {
      lines += ReservationLine(feature, users_, random_);
    }
    return lines;
  }

  Session SessionFor(const Feature& feature) {
    // A package reuses a random product session written earlier by this writer, on any server;
    // before the first one exists it gets a fresh session that is not kept.
    if (feature.package && !products_.empty()) {
      return products_[random_.Below(static_cast<int>(products_.size()))];
    }
    Session session = NewSession(users_, random_);
    if (!feature.package) products_.push_back(session);
    return session;
  }

  const std::vector<User>& users_;
  Random& random_;
  // Grows over the whole report, one entry per product checkout, for packages to repeat.
  std::vector<Session> products_;
};

}  // namespace

std::optional<std::string> GenerateReport(const ReportShape& shape,
                                          std::string_view feature_table_text) {
  if (shape.checkouts < 0 || shape.features < 0) return std::nullopt;
  // Checkouts need a feature to land on; no checkouts and no features still give a report.
  if (shape.checkouts > 0 && shape.features == 0) return std::nullopt;
  const Codes codes = ReadCodes(feature_table_text);
  if (codes.products.empty() && codes.packages.empty()) return std::nullopt;
  Random random(shape.seed);
  const std::vector<Server> servers = MakeServers(shape.features);
  std::vector<Feature> features = MakeFeatures(codes, servers, shape.features, random);
  ShareOutCheckouts(shape.checkouts, features, random);
  // At least ten users, else about a third of the checkouts: 1,000 checkouts give 333 users.
  const std::vector<User> users = MakeUsers(std::max(10, shape.checkouts / 3), random);
  std::string report = "lmutil - Copyright (c) 1989-2019 Flexera. All Rights Reserved.";
  report += kEol + std::string(kBanner) + kEol + kEol + "[Detecting lmgrd processes...]" + kEol;
  // Only a capacity guess; the bytes do not depend on it.
  report.reserve(static_cast<size_t>(shape.features) * 200 + shape.checkouts * 110);
  FeatureWriter writer(users, random);
  const Server* server = nullptr;
  for (const Feature& feature : features) {
    // MakeFeatures keeps each server's features together, so each server's head is written once,
    // before its first feature.
    if (feature.server != server) report += ServerHead(*feature.server, server == nullptr);
    server = feature.server;
    report += writer.Block(feature);
  }
  // MakeServers always makes at least one server, so with no features the report still has one
  // head.
  if (features.empty()) report += ServerHead(servers.front(), true);
  return report;
}

}  // namespace quorin
