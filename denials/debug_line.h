#ifndef QUORIN_DENIALS_DEBUG_LINE_H_
#define QUORIN_DENIALS_DEBUG_LINE_H_

#include <cstdint>
#include <string_view>

namespace quorin {

// The kinds of licence server debug-log line the denials reader uses.
enum class DebugKind : uint8_t {
  kOther,        // any other shape: skipped
  kOut,          // "OUT:" a seat was granted
  kIn,           // "IN:" a seat was given back
  kDenied,       // "DENIED:" a request was turned away
  kUnsupported,  // "UNSUPPORTED:" a feature the server does not have
  kTimestamp,    // "(lmgrd) TIMESTAMP m/d/yyyy": the date at that time
  kReason,       // "(reason)" alone: a denial's reason wrapped onto its own line
};

// One line, its texts viewing the line it was read from.
struct DebugLine {
  DebugKind kind = DebugKind::kOther;
  int32_t seconds = 0;      // time of day, seconds after midnight
  int64_t date = 0;         // kTimestamp: days since 1970-01-01
  std::string_view feature;  // without its quotes
  std::string_view user;
  std::string_view host;
  std::string_view reason;   // inside the outer parentheses; may be empty
};

// Reads one line of the shape "h:mm:ss (daemon) KIND: feature user@host
// [tag] (reason)", the feature quoted or bare, an UNSUPPORTED line's extra
// parenthesised field before the user passed over; or "h:mm:ss (daemon)
// TIMESTAMP m/d/yyyy"; or a wrapped reason "(...)". Anything else, a line
// of a known kind that lacks its user@host or a TIMESTAMP whose date is no
// date included, is kOther.
DebugLine ReadDebugLine(std::string_view line);

}  // namespace quorin

#endif  // QUORIN_DENIALS_DEBUG_LINE_H_
