#ifndef QUORIN_LOGFILE_GROWING_FILE_H_
#define QUORIN_LOGFILE_GROWING_FILE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace quorin {

// How far a reader got in a log that a server keeps appending to, kept
// between cycles so that each cycle reads only the bytes added since.
struct GrowingFile {
  std::string path;   // the file read last; empty: nothing kept
  uint64_t size = 0;  // its size when it was read last
  uint64_t offset = 0;  // just after its last complete line
  std::string tail;     // the bytes just before `offset` (a few KiB)
};

// What ReadAddedBytes found.
enum class Growth {
  kGrown,    // `bytes` follow what was read before (or the file is new)
  kRestart,  // the file shrank, was rewritten or is another one: `bytes`
             // are the whole file, and what was read before must be dropped
  kMissing,  // the file cannot be read; `file` is cleared
};

// The bytes of the file at `path` that follow its last complete line read
// so far, the unfinished last line included. A file that is not the one in
// `file`, that shrank, or whose last few KiB already read changed (read
// again in the same read as the new bytes) is read from its start: the
// result is then kRestart and `file` starts over. `file` is not moved on:
// ConsumeCompleteLines does that.
// With `most`, at most that many bytes after the last complete line are
// read, so that a large file is read a piece at a time.
Growth ReadAddedBytes(Platform& platform, const std::string& path, GrowingFile& file,
                      std::string& bytes, size_t most = SIZE_MAX);

// Length of the complete lines at the start of `text`: up to and including
// its last CR or LF.
size_t CompleteLength(std::string_view text);

// Moves `file` past the complete lines of `added` (the bytes ReadAddedBytes
// gave) and returns their length; the rest, an unfinished line, is read
// again by the next call. A CR LF split between two reads leaves an empty
// line at the start of the next piece, which line readers pass over.
size_t ConsumeCompleteLines(std::string_view added, GrowingFile& file);

// Moves `file` past all of `added`, a line too long to be kept whole.
void ConsumeAll(std::string_view added, GrowingFile& file);

}  // namespace quorin

#endif  // QUORIN_LOGFILE_GROWING_FILE_H_
