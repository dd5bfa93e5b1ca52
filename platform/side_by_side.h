#ifndef QUORIN_PLATFORM_SIDE_BY_SIDE_H_
#define QUORIN_PLATFORM_SIDE_BY_SIDE_H_

#include <future>
#include <system_error>

namespace quorin {

// Does `beside` and `here`, and returns once both are done: with
// `two_threads`, `beside` on a second thread while this one does `here`;
// otherwise, or when no thread can be started, both here, `here` first.
// The second thread is waited for whatever ends `here`.
//
// The two must not wait for each other unless `two_threads` holds and a
// thread could be started: run here, `here` finishes before `beside`
// starts. An exception thrown by `beside` on the second thread reaches the
// caller once `here` is done.
template <typename Beside, typename Here>
void RunSideBySide(bool two_threads, const Beside& beside, const Here& here) {
  std::future<void> started;
  if (two_threads) {
    try {
      started = std::async(std::launch::async, beside);
    } catch (const std::system_error&) {
    }
  }
  here();
  if (started.valid()) {
    started.get();
  } else {
    beside();
  }
}

}  // namespace quorin

#endif  // QUORIN_PLATFORM_SIDE_BY_SIDE_H_
