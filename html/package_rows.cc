#include "html/package_rows.h"

#include <algorithm>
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

  // A holder on `host` with nothing passed yet; its lists keep their room.
  void Reset(std::string_view on) {
    host = on;
    waiting.clear();
    first_waiting = 0;
    free_rows.clear();
  }
};

// The holders of one user's run, one a host (a user works on few). They are
// kept from run to run, lists and all, so that placing a user's packages
// allocates nothing once the first runs have made the lists' room.
class Holders {
 public:
  // Forgets the last run's holders.
  void Clear() { used_ = 0; }

  // The holder on `host`, a new one for a host not met in this run.
  Holder& On(std::string_view host) {
    for (size_t i = 0; i < used_; ++i) {
      if (holders_[i].host == host) return holders_[i];
    }
    if (used_ == holders_.size()) holders_.emplace_back();
    Holder& holder = holders_[used_++];
    holder.Reset(host);
    return holder;
  }

  // This run's holders, in the order their hosts were met.
  Holder* begin() { return holders_.data(); }
  Holder* end() { return holders_.data() + used_; }

 private:
  std::vector<Holder> holders_;  // [0, used_) are this run's
  size_t used_ = 0;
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

// Places the packages among checkouts [first, end), which share one user.
void PlaceRun(const std::vector<CheckoutRecord>& checkouts, size_t first, size_t end,
              Holders& holders, std::vector<UsersRow>& rows) {
  holders.Clear();
  for (size_t i = first; i < end; ++i) {
    Holder& holder = holders.On(checkouts[i].UserHost);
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
  // Compared in place rather than through substr, whose check for a bad
  // position kept the compiler from inlining this into the table walks.
  const Field code = checkout.FeatureName;
  return code.size() >= kPackageSuffix.size() &&
         std::equal(kPackageSuffix.begin(), kPackageSuffix.end(),
                    code.end() - kPackageSuffix.size());
}

std::string PackageName(const CheckoutRecord& package) {
  return std::string(PackageNamer().Name(package));
}

std::string_view PackageNamer::Name(const CheckoutRecord& package) {
  // Removed one word after the other, as a "Package" may only come
  // together once an "Autodesk" inside it is gone.
  without_maker_.clear();
  AppendReplacingAll(package.Description, "Autodesk", "", without_maker_);
  name_.clear();
  AppendReplacingAll(without_maker_, "Package", "", name_);
  return name_;
}

std::vector<UsersRow> PlacePackages(const std::vector<CheckoutRecord>& checkouts) {
  std::vector<UsersRow> rows(checkouts.size());
  Holders holders;
  for (size_t first = 1; first < checkouts.size();) {
    bool has_package = false;
    const size_t end = RunEnd(checkouts, first, has_package);
    // Most users hold no package: their rows stay as they are.
    if (has_package) PlaceRun(checkouts, first, end, holders, rows);
    first = end;
  }
  return rows;
}

}  // namespace quorin
