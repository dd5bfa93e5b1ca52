#ifndef QUORIN_QUERY_QUERY_BATCH_H_
#define QUORIN_QUERY_QUERY_BATCH_H_

#include <cstdint>
#include <optional>
#include <string>

#include "config/config.h"
#include "platform/platform.h"
#include "platform/status.h"

namespace quorin {

// The three lines of Quorin.bat: the quoted utility in `program_directory`
// running "lmstat -a -c" on the server list (blanks removed) into the quoted
// report file the reader reads (ReportFile), "exit", and an empty line. With
// the separator "/" the line is for sh, which gets the server list in single
// quotes, so that the utility receives it whole whatever it holds.
std::string QueryBatchText(const Config& config, const std::string& program_directory,
                           char separator, const std::string& utility,
                           const std::string& line_end);

// Writes Quorin.bat into the HTML directory, replacing it. Fails when it
// cannot be written (the message says when the HTML directory is missing).
Status WriteQueryBatch(Platform& platform, const Config& config);

// Starts the query: beeps when Sound is on, makes the HTML directory current
// and starts Quorin.bat hidden without waiting. Returns the started process,
// or empty when the query had to be skipped this cycle.
std::optional<uint64_t> RunQuery(Platform& platform, const Config& config);

}  // namespace quorin

#endif  // QUORIN_QUERY_QUERY_BATCH_H_
