#include "html/package_rows.h"

#include <string_view>

#include "text/text.h"

namespace quorin {
namespace {

constexpr std::string_view kPackageSuffix = "_F";

// The checkouts of one user on one host, as the table is walked in order.
struct Holder {
  std::string_view host;
  std::vector<size_t> waiting;    // packages looking for a row after them
  size_t first_waiting = 0;       // waiting[first_waiting..] still look
  std::vector<size_t> free_rows;  // rows passed while no package was waiting
};

// A row takes the earliest package still waiting, else stays free for a
// package that comes after it.
void PlaceRow(size_t row, Holder& holder, std::vector<UsersRow>& rows) {
  if (holder.first_waiting == holder.waiting.size()) {
    holder.free_rows.push_back(row);
    return;
  }
  rows[row].package = holder.waiting[holder.first_waiting++];
}

// Packages that no row followed take the free rows before them, the nearest
// first; every free row lies before every package left waiting. A package
// left over gets a row of its own.
void PlaceLeftovers(Holder& holder, std::vector<UsersRow>& rows) {
  for (size_t i = holder.first_waiting; i < holder.waiting.size(); ++i) {
    const size_t package = holder.waiting[i];
    if (holder.free_rows.empty()) {
      rows[package].shown = true;
      continue;
    }
    rows[holder.free_rows.back()].package = package;
    holder.free_rows.pop_back();
  }
}

Holder& HolderOn(std::string_view host, std::vector<Holder>& holders) {
  for (Holder& holder : holders) {
    if (holder.host == host) return holder;
  }
  holders.push_back(Holder{host, {}, 0, {}});
  return holders.back();
}

// Places the packages among checkouts [first, end), which share one user.
void PlaceRun(const std::vector<CheckoutRecord>& checkouts, size_t first, size_t end,
              std::vector<UsersRow>& rows) {
  std::vector<Holder> holders;  // one a host; a user works on few
  for (size_t i = first; i < end; ++i) {
    Holder& holder = HolderOn(checkouts[i].UserHost, holders);
    if (IsPackage(checkouts[i])) {
      rows[i].shown = false;
      holder.waiting.push_back(i);
    } else {
      PlaceRow(i, holder, rows);
    }
  }
  for (Holder& holder : holders) PlaceLeftovers(holder, rows);
}

// The end of the run of checkouts from `first` on that share its user, and
// whether the run holds a package.
size_t RunEnd(const std::vector<CheckoutRecord>& checkouts, size_t first, bool& has_package) {
  size_t end = first;
  has_package = false;
  while (end < checkouts.size() && checkouts[end].UserName == checkouts[first].UserName) {
    if (end + kPrefetchAhead < checkouts.size()) {
      PrefetchTexts(checkouts[end + kPrefetchAhead], &CheckoutRecord::UserName,
                    &CheckoutRecord::FeatureName);
    }
    has_package = has_package || IsPackage(checkouts[end]);
    ++end;
  }
  return end;
}

}  // namespace

bool IsPackage(const CheckoutRecord& checkout) {
  const Field code = checkout.FeatureName;
  return code.size() >= kPackageSuffix.size() &&
         code.substr(code.size() - kPackageSuffix.size()) == kPackageSuffix;
}

std::string PackageName(const CheckoutRecord& package) {
  return RemoveAll(RemoveAll(package.Description, "Autodesk"), "Package");
}

std::vector<UsersRow> PlacePackages(const std::vector<CheckoutRecord>& checkouts) {
  std::vector<UsersRow> rows(checkouts.size());
  for (size_t first = 1; first < checkouts.size();) {
    bool has_package = false;
    const size_t end = RunEnd(checkouts, first, has_package);
    // Most users hold no package: their rows stay as they are.
    if (has_package) PlaceRun(checkouts, first, end, rows);
    first = end;
  }
  return rows;
}

}  // namespace quorin
