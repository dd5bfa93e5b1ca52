#include "html/page_tables.h"

#include <charconv>

#include "html/usage_log.h"
#include "text/text.h"

namespace quorin {
namespace {

// The Servers and Products header cells close with "</td>", the Users
// header cells with "</th>"; browsers accept both.
constexpr char kServersHeader[] =
    "    <th>Name</td>"
    "    <th>Port</td>"
    "    <th>Lic File</td>";

constexpr char kProductsHeader[] =
    "    <th>Feature</td>"
    "    <th>Number</td>"
    "    <th>Server</td>"
    "    <th>Issued</td>"
    "    <th>Reserved</td>"
    "    <th>In Use</td>"
    "    <th>Product</td>";

constexpr char kUsersHeader[] =
    "    <th>User</th>"
    "    <th>Workstation</th>"
    "    <th>Start</th>"
    "    <th>Borrow</th>"
    "    <th>Server</th>"
    "    <th>Feature</th>"
    "    <th>Product, Package</th>";

std::string Row(const std::string& cells) { return "  <tr>" + cells + "  </tr>"; }

// A number as a plain decimal: no exponent, no ".0" on a whole number, and
// no more digits than it takes to read the same value back.
std::string PlainDecimal(double value) {
  if (value == 0) return "0";  // also -0
  char buffer[400];
  std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}

// The count of reserved licences: the number the first reservation text
// starts with.
std::string ReservedCount(const FeatureRecord& feature) {
  return PlainDecimal(NumericValue(feature.Reservations));
}

std::string ServerRow(const ServerRecord& server) {
  return Row(Cell(server.HostName) + Cell(server.Port) + Cell(server.LicenseFile));
}

std::string ProductRow(const FeatureRecord& feature) {
  return Row(Cell(feature.FeatureName) + Cell(feature.ProductNumber) +
             Cell(feature.ServerName) + Cell(feature.Issued) + Cell(ReservedCount(feature)) +
             Cell(feature.InUse) + Cell(feature.Description + " " + feature.Reservations));
}

// Package features have "_F" in their code; the next row shown carries
// their name.
bool IsPackage(const CheckoutRecord& checkout) { return Contains(checkout.FeatureName, "_F"); }

std::string PackageName(const CheckoutRecord& package) {
  return RemoveAll(RemoveAll(package.Description, "Autodesk"), "Package");
}

std::string UserRow(const CheckoutRecord& checkout, const std::string& package_name) {
  return Row(Cell(checkout.UserName) + Cell(checkout.Display) + Cell(checkout.StartTime) +
             Cell(checkout.Linger) + Cell(checkout.ServerHost) + Cell(checkout.FeatureName) +
             Cell(checkout.Description + "," + package_name)) +
         kCrLf;
}

}  // namespace

std::string Cell(const std::string& value) { return "    <td>" + HtmlEscape(value) + "</td>"; }

std::string TableOpen(const std::string& header_cells) {
  return "<table border=\"1\" >" + Row(header_cells);
}

std::string TableClose() { return std::string("</table><BR>") + kCrLf; }

std::string ServersTable(const UsageTables& tables) {
  std::string table = TableOpen(kServersHeader);
  for (size_t i = 1; i < tables.Servers.size(); ++i) table += ServerRow(tables.Servers[i]);
  return table + TableClose();
}

std::string ProductsTable(const UsageTables& tables) {
  std::string table = TableOpen(kProductsHeader);
  for (size_t i = 1; i < tables.Features.size(); ++i) table += ProductRow(tables.Features[i]);
  return table + TableClose();
}

std::string UsersTableHead() { return TableOpen(kUsersHeader) + kCrLf; }

std::string UsersTableRows(UsageTables& tables, std::string& log_text) {
  log_text.clear();
  std::string rows;
  std::string package_name;
  for (size_t i = 1; i < tables.Checkouts.size(); ++i) {
    CheckoutRecord& checkout = tables.Checkouts[i];
    if (IsPackage(checkout)) {
      package_name = PackageName(checkout);
      continue;
    }
    // Stored in the record, so the usage log shows it as well.
    if (checkout.Linger.empty()) checkout.Linger = "/";
    rows += UserRow(checkout, package_name);
    log_text += LogLine(checkout);
    package_name.clear();
  }
  return rows;
}

}  // namespace quorin
