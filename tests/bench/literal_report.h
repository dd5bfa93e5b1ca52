#ifndef QUORIN_TESTS_BENCH_LITERAL_REPORT_H_
#define QUORIN_TESTS_BENCH_LITERAL_REPORT_H_

#include "config/config.h"
#include "platform/platform.h"
#include "platform/status.h"
#include "app/report_step.h"

namespace quorin {
namespace bench {

// The report step as the first version built it, kept only to show what
// the program saves: the same parsers, pages and log, but
//  - each feature's description found by a search for its code over the
//    whole table text, the table text taken afresh on every step;
//  - the features and checkouts ordered by the exchange sort (neighbours
//    swapped, pass after pass, until a pass swaps none);
//  - every page text and the log text grown row by row as text = text +
//    row, which copies all that came before each time.
// Its pages match the program's, except where a code is found inside an
// earlier table line.
Status LiteralProcessReport(Platform& platform, Config& config, ReportState& state);

}  // namespace bench
}  // namespace quorin

#endif  // QUORIN_TESTS_BENCH_LITERAL_REPORT_H_
