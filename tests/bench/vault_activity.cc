/*
 * Produces a repeatable Vault activity log from a splitmix64 stream seeded by the caller. NextLine
 * chooses between acquiring a free licence and releasing a held one, keeping held_ and the
 * license_held_ flags in step. Line turns that choice into one text line whose time comes from the
 * count of lines so far. Lines and LinesOfAtLeast only concatenate NextLine output, so successive
 * calls continue the same log.
 */
#include "tests/bench/vault_activity.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace quorin {
namespace bench {
namespace {

constexpr int kUsers = 300;
constexpr int kLicenses = 400;
constexpr size_t kFewHeld = 100;
constexpr size_t kManyHeld = 200;
constexpr int kFirstSecond = 6 * 3600;
constexpr int kLastSecond = 24 * 3600 - 1;

const char* const kNames[] = {"anna",  "boris", "carla", "dmitri", "erik", "fiona",
                              "goran", "hana",  "ivo",   "jana",   "kai",  "lena"};

std::string ClockText(int64_t second) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(second / 3600),
                static_cast<int>(second / 60 % 60), static_cast<int>(second % 60));
  return text;
}

}  // namespace

// One flag per licence number from 1 to 400, with index 0 unused, so a licence number indexes its
// flag directly.
VaultActivity::VaultActivity(const std::string& date, uint64_t seed)
    : date_(date), state_(seed), license_held_(kLicenses + 1, false) {}

uint64_t VaultActivity::Random() {  // splitmix64
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::string VaultActivity::Line(const char* event, const Held& held) {
  // Half a million lines fill the working day, about eight a second.
  const int64_t second = std::min<int64_t>(kFirstSecond + line_number_++ / 8, kLastSecond);
  char license[16];
  std::snprintf(license, sizeof license, "VLT-%04d", held.license);
  // User 29 prints as fiona2, with userid 30 and host 10.0.0.30.
  return date_ + " " + ClockText(second) + " " + event + " (username=" + kNames[held.user % 12] +
         std::to_string(held.user / 12) + ") (license=" + license +
         ") (userid=" + std::to_string(held.user + 1) + ") (host=10.0." +
         std::to_string(held.user / 250) + "." + std::to_string(held.user % 250 + 1) + ")\r\n";
}

std::string VaultActivity::NextLine() {
  // Under 100 held the next line always acquires, at 200 it always releases, and in between it is
  // a coin flip. After the first 100 lines, between 100 and 200 licences are held.
  const bool acquire = held_.size() < kFewHeld || (held_.size() < kManyHeld && Random() % 2 == 0);
  if (acquire) {
    int license = 1 + static_cast<int>(Random() % kLicenses);
    while (license_held_[license]) license = license % kLicenses + 1;
    license_held_[license] = true;
    held_.push_back({license, static_cast<int>(Random() % kUsers)});
    return Line("Acquired", held_.back());
  }
  const size_t index = Random() % held_.size();
  // Moves the last entry into the freed slot, which removes in constant time but gives up the
  // order of held_.
  const Held released = held_[index];
  held_[index] = held_.back();
  held_.pop_back();
  license_held_[released.license] = false;
  return Line("Releasing", released);
}

std::string VaultActivity::Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += NextLine();
  return text;
}

std::string VaultActivity::LinesOfAtLeast(size_t bytes) {
  std::string text;
  text.reserve(bytes + 256);
  while (text.size() < bytes) text += NextLine();
  return text;
}

}  // namespace bench
}  // namespace quorin
