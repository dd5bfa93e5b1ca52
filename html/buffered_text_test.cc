#include "html/buffered_text.h"

#include <cstring>
#include <string>

#include "gtest/gtest.h"

namespace quorin {
namespace {

// Writes `piece` as a row writer does: room for the most it may take, then
// only what it took.
void Write(const std::string& piece, size_t room, BufferedText& out) {
  char* at = out.Room(room);
  std::memcpy(at, piece.data(), piece.size());
  out.Wrote(at + piece.size());
}

// Pieces of every length around the buffer's few kilobytes, some far
// shorter than the room asked for them, one far longer than the buffer:
// they reach the text whole, in order, after what it held.
TEST(BufferedText, PiecesReachTheTextWholeAndInOrder) {
  std::string text = "head|";
  std::string expected = text;
  BufferedText out(text);
  for (size_t i = 0; i < 3000; ++i) {
    std::string piece = std::to_string(i) + std::string(i % 97, static_cast<char>('a' + i % 26));
    if (i == 1500) piece = std::string(50000, 'L');
    if (i % 500 == 7) piece.clear();
    const size_t room = piece.size() * (i % 3 == 0 ? 6 : 1);
    Write(piece, room, out);
    expected += piece;
  }
  out.Flush();
  EXPECT_EQ(text, expected);
  // The buffer, emptied by Flush, goes on from where the text ends.
  Write("tail", 4, out);
  out.Flush();
  EXPECT_EQ(text, expected + "tail");
}

}  // namespace
}  // namespace quorin
