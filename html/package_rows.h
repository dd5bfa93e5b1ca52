#ifndef QUORIN_HTML_PACKAGE_ROWS_H_
#define QUORIN_HTML_PACKAGE_ROWS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "report/usage_tables.h"

namespace quorin {

// A package is a licence that stands for a suite of products ("AEC
// Collection"); its feature code ends in "_F". On the Users page it is named
// beside a product its holder uses, not shown as a checkout of its own.
bool IsPackage(const CheckoutRecord& checkout);

// The name a package carries on the Users page: its description without the
// words "Autodesk" and "Package" (the blanks around them stay).
std::string PackageName(const CheckoutRecord& package);

// PackageName for a table of rows: the name is made in texts kept from one
// package to the next, so that naming one costs no allocation.
class PackageNamer {
 public:
  // The package's name, valid until the next call.
  std::string_view Name(const CheckoutRecord& package);

 private:
  std::string without_maker_;  // the description without "Autodesk"
  std::string name_;           // that without "Package"
};

// How one checkout appears in the Users table.
struct UsersRow {
  bool shown = true;   // false for a package named on another row
  size_t package = 0;  // index of the package checkout this row names; 0 for none
};

// Places every package checkout of `checkouts` (index 0 the placeholder,
// the rest in the order the table shows them, sorted by user so that each
// user's checkouts stand together) beside a row of the same user on the
// same host (UserName and UserHost equal): the first such row after it that
// names no package yet, else the last such row before it. A package with no
// such row is shown as a row of its own. The result has one entry a
// checkout, index for index.
std::vector<UsersRow> PlacePackages(const std::vector<CheckoutRecord>& checkouts);

}  // namespace quorin

#endif  // QUORIN_HTML_PACKAGE_ROWS_H_
