#include "report/report_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/fake_platform.h"
#include "text/text.h"

namespace quorin {
namespace {

std::string Checkout(int i) {
  return "    u" + std::to_string(i) + " pc" + std::to_string(i) + " pc" + std::to_string(i) +
         " (v1.0) (srv/27000 " + std::to_string(100 + i) + "), start Tue 5/12 9:0" +
         std::to_string(i % 10);
}

class ReportReaderTest : public ::testing::Test {
 protected:
  ReportReaderTest() { ResetUsageTables(tables_); }

  // Notes `count` checkout lines, then returns `ends_with` from the
  // routing, reading them alongside or after; the records' users and
  // starts as "user start" in table order.
  std::vector<std::string> RouteAndRead(int count, bool alongside, Status ends_with) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += Checkout(i) + "\r\n";
    MakeRoomForRecords(text, alongside, tables_, lines_);
    const CheckoutRecord* const records = tables_.Checkouts.data();
    CheckoutReading reading{platform_, platform_.now, tables_, lines_, {}};
    Status status = RouteAndReadCheckouts(alongside, reading, [&] {
      Status noted;
      ForEachLine(text, [&](std::string_view line) {
        if (noted.ok()) noted = NoteCheckoutLine(line, reading);
      });
      return noted.ok() ? ends_with : noted;
    });
    EXPECT_EQ(status.ok(), ends_with.ok());
    EXPECT_TRUE(reading.handoff.Closed());
    EXPECT_EQ(reading.handoff.Handed(), lines_.size());
    EXPECT_EQ(tables_.Checkouts.data(), records) << "the records moved while being read";
    std::vector<std::string> read;
    for (int i = 1; i <= tables_.CheckoutCount; ++i) {
      read.push_back(std::string(tables_.Checkouts[i].UserName) + " " +
                     std::string(tables_.Checkouts[i].StartTime));
    }
    return read;
  }

  FakePlatform platform_;
  UsageTables tables_;
  std::vector<CheckoutLine> lines_;
};

// Every line noted is read into its own record, on a second thread or
// after the routing, whether the lines fill their last batch or not, and
// whatever the routing returns.
TEST_F(ReportReaderTest, EveryNotedLineIsReadIntoItsRecord) {
  for (int count : {0, 1, static_cast<int>(kLinesHandedTogether) - 1,
                    static_cast<int>(kLinesHandedTogether), 1000}) {
    for (bool alongside : {false, true}) {
      for (bool fails : {false, true}) {
        SCOPED_TRACE(std::to_string(count) + (alongside ? " alongside" : " after") +
                     (fails ? ", routing fails" : ""));
        ResetUsageTables(tables_);
        const std::vector<std::string> read =
            RouteAndRead(count, alongside, fails ? Status::Error("x") : Status::Ok());
        ASSERT_EQ(read.size(), static_cast<size_t>(count));
        for (int i = 1; i <= count; ++i) {
          EXPECT_EQ(read[i - 1], "u" + std::to_string(i) + " 2026-05-12 09:0" +
                                     std::to_string(i % 10));
        }
      }
    }
  }
}

// Lines are handed over a whole batch at a time, never one by one.
TEST_F(ReportReaderTest, LinesAreHandedOverABatchAtATime) {
  CheckoutReading reading{platform_, platform_.now, tables_, lines_, {}};
  std::vector<size_t> handed;
  for (size_t i = 1; i <= 2 * kLinesHandedTogether + 1; ++i) {
    ASSERT_TRUE(NoteCheckoutLine(Checkout(static_cast<int>(i)), reading).ok());
    handed.push_back(reading.handoff.Handed());
  }
  EXPECT_EQ(handed[kLinesHandedTogether - 2], 0u);
  EXPECT_EQ(handed[kLinesHandedTogether - 1], kLinesHandedTogether);
  EXPECT_EQ(handed[2 * kLinesHandedTogether - 1], 2 * kLinesHandedTogether);
  EXPECT_EQ(handed.back(), 2 * kLinesHandedTogether);
  EXPECT_FALSE(reading.handoff.Closed());
}

// Room for a record per line, whatever ends the lines, so that records read
// on a second thread do not move as the tables grow.
TEST_F(ReportReaderTest, RoomForAsManyRecordsAsLinesWhateverEndsThem) {
  for (const char* end : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(end)));
    std::string text;
    for (int i = 0; i < 300; ++i) text += std::string("a") + end;
    UsageTables tables;
    ResetUsageTables(tables);
    std::vector<CheckoutLine> lines;
    MakeRoomForRecords(text, /*reading_alongside=*/true, tables, lines);
    EXPECT_GE(tables.Checkouts.capacity(), 301u);
    EXPECT_GE(tables.Features.capacity(), 301u);
    EXPECT_GE(lines.capacity(), 301u);
  }
}

// Each distinct date goes to the platform once; times every time.
// A reader with nothing to read sleeps until the router hands more over or
// closes. The router hands over one line at a time and waits until it is
// read, so the reader has gone to sleep before most handovers: one lost
// wake-up hangs the test.
TEST(CheckoutHandoff, AReaderThatSleepsIsWokenByEachHandOverAndByTheClose) {
  constexpr size_t kHandovers = 2000;
  CheckoutHandoff handoff;
  std::atomic<size_t> read{0};
  std::atomic<bool> ended{false};
  std::thread reader([&] {
    for (;;) {
      const bool closed = handoff.Closed();
      if (handoff.Handed() > read) {
        read = handoff.Handed();
      } else if (closed) {
        break;
      } else {
        handoff.AwaitMoreThan(read);
      }
    }
    ended = true;
  });
  for (size_t lines = 1; lines <= kHandovers; ++lines) {
    handoff.HandOver(lines);
    while (read < lines) std::this_thread::yield();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // asleep again
  EXPECT_FALSE(ended);
  handoff.Close();
  reader.join();
  EXPECT_EQ(read, kHandovers);
}

TEST(CheckoutHandoff, AWaitReturnsAtOnceWhenLinesAreThereOrItIsClosed) {
  CheckoutHandoff handoff;
  handoff.HandOver(5);
  handoff.AwaitMoreThan(4);  // would sleep for ever if it did not look first
  handoff.Close();
  handoff.AwaitMoreThan(5);
  EXPECT_TRUE(handoff.Closed());
}

TEST(ShortDateCache, FormatsEachDistinctDateOnce) {
  struct Counting : DateFormatter {
    mutable int dates = 0, times = 0;
    std::string ShortDate(const DateTime& when) const override {
      ++dates;
      return std::to_string(when.day) + "." + std::to_string(when.month);
    }
    std::string LongTime(const DateTime& when) const override {
      ++times;
      return std::to_string(when.hour);
    }
  } counting;
  const ShortDateCache cache(counting);
  DateTime may12{2026, 5, 12, 9, 5, 0}, may13{2026, 5, 13, 9, 5, 0}, later{2026, 5, 12, 17, 0, 0};
  EXPECT_EQ(cache.ShortDate(may12), "12.5");
  EXPECT_EQ(cache.ShortDate(may13), "13.5");
  EXPECT_EQ(cache.ShortDate(later), "12.5");
  EXPECT_EQ(counting.dates, 2);
  EXPECT_EQ(cache.LongTime(may12), "9");
  EXPECT_EQ(cache.LongTime(may12), "9");
  EXPECT_EQ(counting.times, 2);
}

}  // namespace
}  // namespace quorin
