#ifndef QUORIN_QUERY_QUERY_MARK_H_
#define QUORIN_QUERY_QUERY_MARK_H_

#include <cstdint>
#include <string>

#include "config/config.h"
#include "platform/platform.h"

namespace quorin {

// The mark file, Quorin.query beside the batch file, names the query that
// runs now (Platform::ProcessMark) from its start until it is seen to end.
// A copy of the program killed meanwhile (or crashed, or its service
// restarted without STOP) leaves it behind, and the next copy started from
// the same configuration ends that query before its own first one, which
// would otherwise write into the same report file at the same time.

// The mark file of the configuration's batch file.
std::string QueryMarkFile(const Config& config);

// Writes the mark of the query just started with `token`. Fails when the
// file cannot be written (only a later copy's clean-up is then lost).
Status MarkQuery(Platform& platform, const std::string& mark_file, uint64_t token);

// Removes the mark of a query that ended.
void UnmarkQuery(Platform& platform, const std::string& mark_file);

// At start-up: ends the query that the mark file names when it still runs
// the batch file `batch_file` (and nothing that has merely been given its
// process id since), then removes the mark. True when a query was ended.
bool EndLeftoverQuery(Platform& platform, const std::string& mark_file,
                      const std::string& batch_file);

}  // namespace quorin

#endif  // QUORIN_QUERY_QUERY_MARK_H_
