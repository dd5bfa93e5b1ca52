#include "html/page_tables.h"

#include <algorithm>
#include <charconv>

#include "html/package_rows.h"
#include "html/server_state_cell.h"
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

// The fourth Servers header cell, on a page that shows each server's state.
constexpr char kStateHeader[] = "    <th>State</td>";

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

// The count of reserved licences: the total of the feature's reservation
// lines.
std::string ReservedCount(const FeatureRecord& feature) { return PlainDecimal(feature.Reserved); }

void AppendServerRow(const ServerRecord& s, bool show_state, std::string& page) {
  if (show_state) {
    AppendRow({{s.HostName}, {s.Port}, {s.LicenseFile}, {ServerStateText(s)}}, page);
  } else {
    AppendRow({{s.HostName}, {s.Port}, {s.LicenseFile}}, page);
  }
}

// A record whose line held no markup character is copied as it stands;
// any other is escaped piece by piece.
void AppendProductRow(const FeatureRecord& f, std::string& page) {
  const bool plain = f.Plain && !HasMarkup(f.Reservations);
  (plain ? AppendPlainRow : AppendRow)({{f.FeatureName}, {f.ProductNumber}, {f.ServerName},
                                        {f.Issued}, {ReservedCount(f)}, {f.InUse},
                                        {f.Description, " ", f.Reservations}},
                                       page);
}

void AppendUserRow(const CheckoutRecord& c, const std::string& package_name, std::string& page) {
  const bool plain = c.Plain && !HasMarkup(c.Linger) && !HasMarkup(package_name);
  (plain ? AppendPlainRow : AppendRow)({{c.UserName}, {c.Display}, {c.StartTime}, {c.Linger},
                                        {c.ServerHost}, {c.FeatureName},
                                        {c.Description, ",", package_name}},
                                       page);
  page += kCrLf;
}

// The bytes a row of these cells takes: its markup and its pieces, each
// piece `per_char` bytes a character.
size_t RowBytes(std::initializer_list<CellPieces> cells, size_t per_char) {
  size_t bytes = kRowStart.size() + kBetweenCells.size() * cells.size() + kRowEnd.size();
  for (const CellPieces& cell : cells) {
    for (std::string_view piece : cell) bytes += piece.size() * per_char;
  }
  return bytes;
}

// Writes the row into room made for it at the end of the page, each piece
// through `write`, and cuts the page back to what was written: a row is a
// dozen pieces, and appending each one on its own costs more than the copy.
template <typename Write>
void WriteRow(std::initializer_list<CellPieces> cells, size_t per_char, std::string& page,
              Write&& write) {
  const size_t start = page.size();
  page.resize(start + RowBytes(cells, per_char));
  char* out = &page[start];
  std::string_view markup = kRowStart;
  for (const CellPieces& cell : cells) {
    out = CopyText(markup, out);
    for (std::string_view piece : cell) out = write(piece, out);
    markup = kBetweenCells;
  }
  out = CopyText(kRowEnd, out);
  page.resize(static_cast<size_t>(out - page.data()));
}

}  // namespace

void AppendRow(std::initializer_list<CellPieces> cells, std::string& page) {
  WriteRow(cells, kMostEscapedBytesPerChar, page, WriteEscaped);
}

void AppendPlainRow(std::initializer_list<CellPieces> cells, std::string& page) {
  WriteRow(cells, 1, page, CopyText);
}

std::string Cell(std::string_view value) { return "    <td>" + HtmlEscape(value) + "</td>"; }

std::string TableOpen(const std::string& header_cells) {
  return "<table border=\"1\" >" + Row(header_cells);
}

std::string TableClose() { return std::string("</table><BR>") + kCrLf; }

void AppendServersTable(const UsageTables& tables, std::string& page, bool show_state) {
  page += TableOpen(show_state ? std::string(kServersHeader) + kStateHeader : kServersHeader);
  for (size_t i = 1; i < tables.Servers.size(); ++i) {
    AppendServerRow(tables.Servers[i], show_state, page);
  }
  page += TableClose();
}

std::string ServersTable(const UsageTables& tables, bool show_state) {
  std::string table;
  AppendServersTable(tables, table, show_state);
  return table;
}

void AppendProductsTable(const UsageTables& tables, std::string& page) {
  page += TableOpen(kProductsHeader);
  const std::vector<FeatureRecord>& features = tables.Features;
  for (size_t i = 1; i < features.size(); ++i) {
    if (i + kPrefetchAhead < features.size()) {
      PrefetchTexts(features[i + kPrefetchAhead], &FeatureRecord::FeatureName,
                    &FeatureRecord::ServerName, &FeatureRecord::Description);
    }
    AppendProductRow(features[i], page);
  }
  page += TableClose();
}

std::string ProductsTable(const UsageTables& tables) {
  std::string table;
  AppendProductsTable(tables, table);
  return table;
}

std::string UsersTableHead() { return TableOpen(kUsersHeader) + kCrLf; }

void AppendUsersTableRows(UsageTables& tables, std::string& page, std::string& log_text) {
  log_text.clear();
  const std::vector<UsersRow> rows = PlacePackages(tables.Checkouts);
  for (size_t i = 1; i < tables.Checkouts.size(); ++i) {
    if (i + kPrefetchAhead < tables.Checkouts.size()) {
      PrefetchTexts(tables.Checkouts[i + kPrefetchAhead], &CheckoutRecord::UserName,
                    &CheckoutRecord::StartTime, &CheckoutRecord::Description);
    }
    if (!rows[i].shown) continue;
    CheckoutRecord& checkout = tables.Checkouts[i];
    // Stored in the record, so the usage log shows it as well.
    if (checkout.Linger.empty()) checkout.Linger = "/";
    const size_t package = rows[i].package;
    AppendUserRow(checkout, package ? PackageName(tables.Checkouts[package]) : "", page);
    AppendLogLine(checkout, log_text);
  }
}

std::string UsersTableRows(UsageTables& tables, std::string& log_text) {
  std::string rows;
  AppendUsersTableRows(tables, rows, log_text);
  return rows;
}

}  // namespace quorin
