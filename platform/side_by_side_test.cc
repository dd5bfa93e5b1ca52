// RunSideBySide: two pieces of work on two threads, or one after the other.

#include "platform/side_by_side.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

namespace quorin {
namespace {

// With two threads, `beside` runs while `here` runs: `here` waits for a
// sign from `beside`, which one thread could never give it in time.
// Without, both run here, `here` first.
TEST(RunSideBySide, RunsBesideOnASecondThreadOnlyWhenAsked) {
  for (bool two_threads : {false, true}) {
    SCOPED_TRACE(two_threads ? "two threads" : "one thread");
    const std::thread::id caller = std::this_thread::get_id();
    std::promise<void> beside_started;
    std::future<void> started = beside_started.get_future();
    std::thread::id beside_thread;
    bool seen_meanwhile = false;
    RunSideBySide(
        two_threads,
        [&] {
          beside_thread = std::this_thread::get_id();
          beside_started.set_value();
        },
        [&] {
          // A guard against hanging, not a measure: a second thread starts
          // in far less.
          seen_meanwhile =
              started.wait_for(std::chrono::seconds(two_threads ? 30 : 0)) ==
              std::future_status::ready;
        });
    EXPECT_TRUE(started.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    EXPECT_EQ(seen_meanwhile, two_threads);
    EXPECT_EQ(beside_thread != caller, two_threads);
  }
}

// Whatever ends `here`, `beside` has finished when the call is left, so
// that nothing it touches goes away under it.
TEST(RunSideBySide, AnExceptionFromHereStillWaitsForBeside) {
  for (bool two_threads : {false, true}) {
    SCOPED_TRACE(two_threads ? "two threads" : "one thread");
    std::atomic<bool> beside_done{false};
    EXPECT_THROW(RunSideBySide(
                     two_threads,
                     [&] {
                       std::this_thread::sleep_for(std::chrono::milliseconds(20));
                       beside_done = true;
                     },
                     [&] { throw std::runtime_error("here failed"); }),
                 std::runtime_error);
    // Run on one thread, `beside` never starts once `here` has thrown.
    EXPECT_EQ(beside_done.load(), two_threads);
  }
}

}  // namespace
}  // namespace quorin
