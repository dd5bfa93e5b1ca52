#include "report/report_reader.h"

#include <algorithm>
#include <cstring>

namespace quorin {
namespace {

// The shortest line a record can come from: a checkout line with one-letter
// names and figures is about this long.
constexpr size_t kShortestRecordLine = 32;

// How many times `c` occurs in `text`; memchr finds it many bytes at a time.
size_t Occurrences(std::string_view text, char c) {
  size_t count = 0;
  const char* at = text.data();
  const char* const end = at + text.size();
  while ((at = static_cast<const char*>(std::memchr(at, c, static_cast<size_t>(end - at))))) {
    ++count;
    ++at;
  }
  return count;
}

}  // namespace

// The reader's mark and the router's count are both sequentially
// consistent, so either the router sees the mark and wakes the reader, or
// the reader sees the new count before it sleeps. Wake takes the lock, so a
// reader that has set its mark but not yet gone to sleep is asleep by the
// time it is woken.
void CheckoutHandoff::HandOver(size_t lines) {
  handed_.store(lines);
  if (waiting_.load()) Wake();
}

void CheckoutHandoff::Close() {
  closed_.store(true);
  Wake();
}

void CheckoutHandoff::AwaitMoreThan(size_t read) {
  std::unique_lock<std::mutex> hold(lock_);
  waiting_.store(true);
  more_.wait(hold, [&] { return handed_.load() > read || closed_.load(); });
  waiting_.store(false);
}

void CheckoutHandoff::Wake() {
  { const std::lock_guard<std::mutex> hold(lock_); }
  more_.notify_one();
}

size_t MostLines(std::string_view text) {
  return Occurrences(text, '\n') + Occurrences(text, '\r') + 1;
}

void MakeRoomForRecords(std::string_view text, bool reading_alongside, UsageTables& tables,
                        std::vector<CheckoutLine>& checkout_lines) {
  const size_t bytes = text.size();
  const size_t most = static_cast<size_t>(tables.MaxRecords);
  const size_t records =
      std::min(reading_alongside ? MostLines(text) : bytes / kShortestRecordLine, most) + 1;
  tables.Features.reserve(records);
  tables.Checkouts.reserve(records);
  checkout_lines.reserve(records);
}

Status NoteCheckoutLine(std::string_view line, CheckoutReading& reading) {
  std::vector<CheckoutLine>& lines = reading.checkout_lines;
  Status status = AppendCheckoutLine(line, reading.tables, lines);
  if (lines.size() % kLinesHandedTogether == 0) reading.handoff.HandOver(lines.size());
  return status;
}

void ReadHandedLines(CheckoutReading& context) {
  UsageTables& tables = context.tables;
  CheckoutHandoff& handoff = context.handoff;
  const CheckoutLine* const lines = context.checkout_lines.data();
  size_t read = 0;
  for (;;) {
    // The mark is looked at first: once it is set, the count is final.
    const bool closed = handoff.Closed();
    const size_t handed = handoff.Handed();
    if (handed > read) {
      ReadCheckoutLines(lines + read, lines + handed, context.now, context.formats,
                        tables.SecondTexts, tables.SecondStarts, tables);
      read = handed;
    } else if (closed) {
      return;
    } else {
      handoff.AwaitMoreThan(read);
    }
  }
}

}  // namespace quorin
