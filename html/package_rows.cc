#include "html/package_rows.h"

#include <deque>
#include <map>
#include <string_view>
#include <utility>

#include "text/text.h"

namespace quorin {
namespace {

constexpr std::string_view kPackageSuffix = "_F";

// The checkouts of one user on one host, as the table is walked in order.
struct Holder {
  std::deque<size_t> waiting;      // packages still looking for a row after them
  std::vector<size_t> free_rows;   // rows passed while no package was waiting
};

using HolderKey = std::pair<std::string_view, std::string_view>;

// A row takes the earliest package still waiting, else stays free for a
// package that comes after it.
void PlaceRow(size_t row, Holder& holder, std::vector<UsersRow>& rows) {
  if (holder.waiting.empty()) {
    holder.free_rows.push_back(row);
    return;
  }
  rows[row].package = holder.waiting.front();
  holder.waiting.pop_front();
}

// Packages that no row followed take the free rows before them, the nearest
// first; every free row lies before every package left waiting. A package
// left over gets a row of its own.
void PlaceLeftovers(Holder& holder, std::vector<UsersRow>& rows) {
  for (size_t package : holder.waiting) {
    if (holder.free_rows.empty()) {
      rows[package].shown = true;
      continue;
    }
    rows[holder.free_rows.back()].package = package;
    holder.free_rows.pop_back();
  }
}

}  // namespace

bool IsPackage(const CheckoutRecord& checkout) {
  const std::string& code = checkout.FeatureName;
  return code.size() >= kPackageSuffix.size() &&
         std::string_view(code).substr(code.size() - kPackageSuffix.size()) == kPackageSuffix;
}

std::string PackageName(const CheckoutRecord& package) {
  return RemoveAll(RemoveAll(package.Description, "Autodesk"), "Package");
}

std::vector<UsersRow> PlacePackages(const std::vector<CheckoutRecord>& checkouts) {
  std::vector<UsersRow> rows(checkouts.size());
  std::map<HolderKey, Holder> holders;
  for (size_t i = 1; i < checkouts.size(); ++i) {
    const CheckoutRecord& checkout = checkouts[i];
    Holder& holder = holders[{checkout.UserName, checkout.UserHost}];
    if (IsPackage(checkout)) {
      rows[i].shown = false;
      holder.waiting.push_back(i);
    } else {
      PlaceRow(i, holder, rows);
    }
  }
  for (auto& [key, holder] : holders) PlaceLeftovers(holder, rows);
  return rows;
}

}  // namespace quorin
