#ifndef QUORIN_TOOLS_REPORT_GENERATOR_H_
#define QUORIN_TOOLS_REPORT_GENERATOR_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorin {

// What a generated status report holds.
struct ReportShape {
  int checkouts = 1000;  // checkout lines in the whole report
  int features = 200;    // "Users of" lines in the whole report
  uint64_t seed = 1;     // the same shape and seed give the same bytes
};

// A status report of the shape lmstat prints for a site of Autodesk licence
// servers, dated Fri 12/11/2026 09:41, with CR LF line ends:
//  - several servers (two, and one more for every 1,500 features), each
//    with its status and licence-file lines;
//  - the features shared out among them, named with codes of the feature
//    table `feature_table_text` ("code;description" lines under a heading),
//    about one in ten a package (a code ending in "_F");
//  - reservations on a few features;
//  - the checkouts spread over the features (a fifth of them popular) and
//    over a pool of users about a third as large, each user at one or two
//    workstations; some with a linger period in either of lmstat's two
//    forms, a package checkout repeating a product checkout's user.
// Empty when a count is negative, when there are checkouts but no
// features, or when the table names no feature code.
std::optional<std::string> GenerateReport(const ReportShape& shape,
                                          std::string_view feature_table_text);

}  // namespace quorin

#endif  // QUORIN_TOOLS_REPORT_GENERATOR_H_
