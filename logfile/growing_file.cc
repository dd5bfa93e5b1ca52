#include "logfile/growing_file.h"

#include <algorithm>

namespace quorin {
namespace {

// How many bytes before the read offset are read again to recognise a
// rewritten log: a few lines, costing nothing but their bytes in the read
// that fetches the new ones. A rewrite that left exactly these bytes in
// place would pass for growth; a log rewritten with other content does not.
constexpr size_t kTailBytes = 4096;

// Keeps the last kTailBytes of the bytes read so far, `read` being the
// newest of them.
void KeepTail(std::string_view read, std::string& tail) {
  if (read.size() >= kTailBytes) {
    tail.assign(read.substr(read.size() - kTailBytes));
    return;
  }
  tail.append(read);
  if (tail.size() > kTailBytes) tail.erase(0, tail.size() - kTailBytes);
}

// The bytes from `file.offset` on, or empty when they cannot be read or the
// bytes before the offset are no longer those read (`rewritten` is then set).
std::optional<std::string> ReadAfterTail(Platform& platform, const GrowingFile& file,
                                         size_t most, bool& rewritten) {
  const std::string& tail = file.tail;
  const uint64_t from = file.offset - tail.size();
  std::optional<std::string> bytes = most == SIZE_MAX
                                         ? platform.ReadFileFrom(file.path, from)
                                         : platform.ReadFilePart(file.path, from, tail.size() + most);
  rewritten = bytes && bytes->compare(0, tail.size(), tail) != 0;
  if (!bytes || rewritten) return std::nullopt;
  bytes->erase(0, tail.size());
  return bytes;
}

void StartOver(const std::string& path, GrowingFile& file) {
  file = GrowingFile();
  file.path = path;
}

}  // namespace

Growth ReadAddedBytes(Platform& platform, const std::string& path, GrowingFile& file,
                      std::string& bytes, size_t most) {
  std::optional<uint64_t> size = platform.FileSize(path);
  bool restart = false;
  if (!size || path != file.path || *size < file.size) {
    restart = !file.path.empty() || file.size != 0;
    StartOver(path, file);
  }
  std::optional<std::string> added;
  if (size) {
    bool rewritten = false;
    added = ReadAfterTail(platform, file, most, rewritten);
    if (rewritten) {
      restart = true;
      StartOver(path, file);
      added = ReadAfterTail(platform, file, most, rewritten);
    }
  }
  if (!added) {
    file = GrowingFile();
    return Growth::kMissing;
  }
  file.size = std::max(file.size, file.offset + added->size());
  bytes = std::move(*added);
  return restart ? Growth::kRestart : Growth::kGrown;
}

size_t CompleteLength(std::string_view text) {
  size_t last = text.find_last_of("\r\n");
  return last == std::string_view::npos ? 0 : last + 1;
}

void ConsumeAll(std::string_view added, GrowingFile& file) {
  file.offset += added.size();
  KeepTail(added, file.tail);
}

size_t ConsumeCompleteLines(std::string_view added, GrowingFile& file) {
  const size_t complete = CompleteLength(added);
  file.offset += complete;
  KeepTail(added.substr(0, complete), file.tail);
  return complete;
}

}  // namespace quorin
