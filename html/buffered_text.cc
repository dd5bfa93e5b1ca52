#include "html/buffered_text.h"

namespace quorin {
namespace {

// Rows are a hundred or two bytes each, so a buffer holds a few dozen, and
// each append to the text copies one buffer: large enough that appends are
// rare, small enough to stay in the processor's nearest cache.
constexpr size_t kBufferBytes = 4096;

}  // namespace

BufferedText::BufferedText(std::string& text) : text_(text), buffer_(kBufferBytes, '\0') {}

void BufferedText::Flush() {
  text_.append(buffer_.data(), used_);
  used_ = 0;
}

void BufferedText::MakeRoom(size_t bytes) {
  Flush();
  // Only a piece longer than the whole buffer (a row of a very long text,
  // or one that may be escaped) grows it; the buffer stays that large.
  if (buffer_.size() < bytes) buffer_.resize(bytes);
}

}  // namespace quorin
