#include "report/report_reader.h"

#include <algorithm>
#include <cstring>
#include <thread>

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
  const CheckoutHandoff& handoff = context.handoff;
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
      std::this_thread::yield();
    }
  }
}

}  // namespace quorin
