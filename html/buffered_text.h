#ifndef QUORIN_HTML_BUFFERED_TEXT_H_
#define QUORIN_HTML_BUFFERED_TEXT_H_

#include <cstddef>
#include <string>

namespace quorin {

// Appends many short pieces (the rows of a table, the lines of the usage
// log) to the end of a large text through a buffer of its own, a few
// kilobytes at a time.
//
// A std::string cannot grow without filling its new room, so making room
// for each row at the end of the page filled as many bytes as the row took
// before writing them, and cut the page back afterwards. The buffer is
// filled once, rows are written into it, and it goes onto the text whenever
// it is full.
//
// What was written is part of the text only after Flush: call it before
// anything else reads the text or appends to it.
class BufferedText {
 public:
  explicit BufferedText(std::string& text);
  BufferedText(const BufferedText&) = delete;
  BufferedText& operator=(const BufferedText&) = delete;

  // Where to write at most `bytes` bytes next. The room is the buffer's, so
  // the pointer is valid only until the next Room or Flush.
  char* Room(size_t bytes) {
    if (buffer_.size() - used_ < bytes) MakeRoom(bytes);
    return &buffer_[used_];
  }

  // Keeps what was written into the last Room, from its start up to `end`.
  void Wrote(const char* end) { used_ = static_cast<size_t>(end - buffer_.data()); }

  // Appends what was written to the text, and empties the buffer.
  void Flush();

 private:
  // Flushes, and grows the buffer for a piece longer than it.
  void MakeRoom(size_t bytes);

  std::string& text_;
  std::string buffer_;  // its whole size is room: [0, used_) is written
  size_t used_ = 0;
};

}  // namespace quorin

#endif  // QUORIN_HTML_BUFFERED_TEXT_H_
