#ifndef QUORIN_REPORT_REPORT_READER_H_
#define QUORIN_REPORT_REPORT_READER_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/side_by_side.h"
#include "platform/status.h"
#include "report/checkout_line.h"
#include "report/usage_tables.h"
#include "text/calendar.h"

namespace quorin {

// Reading a report's checkout lines, nearly all of a large report, apart
// from the rest of it: the thread that routes the report's lines notes each
// checkout line (its record made, its feature known) and hands the lines
// over a batch at a time; a second thread reads the handed lines into their
// records meanwhile. A small report's lines are all read on one thread once
// the routing is done.

// The platform's short dates, each distinct date formatted once a step:
// thousands of checkouts share a few dozen start dates, and the platform
// formats through the locale each time. The thread that routes the report's
// lines and the one that reads its checkout lines share it, and it lets
// one call the platform at a time.
class ShortDateCache : public DateFormatter {
 public:
  explicit ShortDateCache(const DateFormatter& formats) : formats_(formats) {}

  std::string ShortDate(const DateTime& when) const override {
    const int64_t day = DaysFromCivil(when.year, when.month, when.day);
    const std::lock_guard<std::mutex> hold(lock_);
    auto found = dates_.find(day);
    if (found == dates_.end()) found = dates_.emplace(day, formats_.ShortDate(when)).first;
    return found->second;
  }

  std::string LongTime(const DateTime& when) const override {
    const std::lock_guard<std::mutex> hold(lock_);
    return formats_.LongTime(when);
  }

 private:
  const DateFormatter& formats_;
  mutable std::mutex lock_;
  mutable std::unordered_map<int64_t, std::string> dates_;
};

// The checkout lines noted so far, handed from the thread that routes the
// report's lines to the thread that reads them: a count of lines whose
// notes, records and features are whole, raised a batch at a time, and a
// mark once the last line is handed over. A reader with nothing to read
// sleeps until more is handed over or the mark is set; the routing thread
// takes the lock only to wake a reader that sleeps.
class CheckoutHandoff {
 public:
  void HandOver(size_t lines);
  void Close();
  size_t Handed() const { return handed_.load(std::memory_order_acquire); }
  bool Closed() const { return closed_.load(std::memory_order_acquire); }

  // Returns once more than `read` lines are handed over, or the handoff is
  // closed; at once when either holds already.
  void AwaitMoreThan(size_t read);

 private:
  void Wake();

  // Apart from what the routing thread writes, so that its writes do not
  // keep taking the count's cache line from the reading thread.
  alignas(64) std::atomic<size_t> handed_{0};
  std::atomic<bool> closed_{false};
  std::atomic<bool> waiting_{false};  // the reader sleeps, or is about to
  std::mutex lock_;
  std::condition_variable more_;
};

// The lines noted between two handovers: few enough that the reading
// thread is not kept waiting, enough that a handover is rare.
inline constexpr size_t kLinesHandedTogether = 128;

// The report bytes from which its checkout lines are read on a second
// thread while the report is routed on this one: a report of a few
// thousand checkouts. With fewer, the thread's start costs about what it
// saves.
inline constexpr size_t kReportBytesForASecondThread = 512u << 10;

// What the reading of the checkout lines shares with the routing. The
// formats may be called from both threads (a ShortDateCache may).
struct CheckoutReading {
  const DateFormatter& formats;
  DateTime now;
  UsageTables& tables;
  std::vector<CheckoutLine>& checkout_lines;  // read as they are handed over
  CheckoutHandoff handoff;
};

// The most lines `text` can hold, whatever its line ends: each record of a
// table comes from a line of its own, so no table can get more records.
size_t MostLines(std::string_view text);

// Sizes the tables and the checkout lines for the report `text` before it
// is read, so that the first report of a run, or one larger than any
// before, does not grow them step by step, copying megabytes each time:
// room for as many records as the report could hold. Later reports of the
// same size find the room made already. With `reading_alongside`, the
// checkout lines are read on a second thread while the tables grow, so the
// tables they read and fill must not move: they get room for as many
// records as the report has lines (MostLines), or as the tables take.
void MakeRoomForRecords(std::string_view text, bool reading_alongside, UsageTables& tables,
                        std::vector<CheckoutLine>& checkout_lines);

// Notes a checkout line on the routing thread: its record is appended now
// and filled when the line is read; every kLinesHandedTogether lines are
// handed over. Fails only when the checkouts table is full.
Status NoteCheckoutLine(std::string_view line, CheckoutReading& reading);

// Reads the checkout lines as they are handed over until the handoff is
// closed, their texts and starts kept apart from those of the routing. On
// a second thread, the lines noted meanwhile go into room made for them,
// so the lines handed over stay where they are.
void ReadHandedLines(CheckoutReading& context);

// Runs `route`, which returns a Status and notes the report's checkout lines
// through NoteCheckoutLine, and reads every line it notes: with
// `reading_alongside`, on a second thread as they are handed over, else on
// this thread once the routing is done. The last lines are handed over and
// the handoff closed whatever ends the routing. Returns what `route` returns.
template <typename Route>
Status RouteAndReadCheckouts(bool reading_alongside, CheckoutReading& reading,
                             const Route& route) {
  reading.checkout_lines.clear();
  Status status;
  RunSideBySide(
      reading_alongside, [&] { ReadHandedLines(reading); },
      [&] {
        struct CloseWhenDone {
          CheckoutReading& reading;
          ~CloseWhenDone() {
            reading.handoff.HandOver(reading.checkout_lines.size());
            reading.handoff.Close();
          }
        } close_when_done{reading};
        status = route();
      });
  return status;
}

}  // namespace quorin

#endif  // QUORIN_REPORT_REPORT_READER_H_
