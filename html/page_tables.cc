#include "html/page_tables.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "html/buffered_text.h"
#include "html/package_rows.h"
#include "html/server_state_cell.h"
#include "html/usage_log.h"
#include "report/feature_expiry.h"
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

constexpr char kExpiresHeader[] = "    <th>Expires</td>";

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

// Room for a number written by PlainDecimal: the largest and the smallest
// doubles take a few hundred digits.
using DecimalText = std::array<char, 400>;

// A number as a plain decimal: no exponent, no ".0" on a whole number, and
// no more digits than it takes to read the same value back. The text is
// written into `room`, or is a literal.
std::string_view PlainDecimal(double value, DecimalText& room) {
  if (value == 0) return "0";  // also -0
  std::to_chars_result result =
      std::to_chars(room.data(), room.data() + room.size(), value, std::chars_format::fixed);
  if (result.ec != std::errc()) return "0";
  return std::string_view(room.data(), static_cast<size_t>(result.ptr - room.data()));
}

// The count of reserved licences: the total of the feature's reservation
// lines, in `room` or a literal.
std::string_view ReservedCount(const FeatureRecord& feature, DecimalText& room) {
  return PlainDecimal(feature.Reserved, room);
}

void AppendServerRow(const ServerRecord& s, bool show_state, std::string& page) {
  if (show_state) {
    AppendRow({{s.HostName}, {s.Port}, {s.LicenseFile}, {ServerStateText(s)}}, page);
  } else {
    AppendRow({{s.HostName}, {s.Port}, {s.LicenseFile}}, page);
  }
}

// The texts of a PRODUCTS or a USERS row: six cells of one text each, then
// the product cell, which runs together the description, a separator and
// what stands beside the product. The two tables are nearly all of their
// pages, so their rows are written by code of their own shape rather than
// through lists of lists of pieces.
struct SevenCellRow {
  std::array<std::string_view, 6> cells;
  std::string_view description;
  char separator;
  std::string_view beside;
};

// The markup of a seven-cell row: the row opens with its first cell, and
// six pieces each close a cell and open the next.
constexpr size_t kSevenCellMarkupBytes =
    kRowStart.size() + 6 * kBetweenCells.size() + kRowEnd.size();

// The bytes of the row's texts, the separator among them.
size_t TextBytes(const SevenCellRow& row) {
  size_t bytes = row.description.size() + 1 + row.beside.size();
  for (std::string_view text : row.cells) bytes += text.size();
  return bytes;
}

// Writes the row from `out` on, each text through `Write` (CopyText, or
// WriteEscaped, which takes up to kMostEscapedBytesPerChar bytes a
// character), and returns its end. The separator needs no escaping.
template <char* (*Write)(std::string_view, char*)>
char* WriteSevenCellRow(const SevenCellRow& row, char* out) {
  out = CopyText(kRowStart, out);
  out = Write(row.cells[0], out);
  // Unrolled: left as a loop by the compiler, its counting and jumping
  // cost nearly a tenth of the row.
#pragma GCC unroll 6
  for (size_t i = 1; i < row.cells.size(); ++i) {
    out = CopyText(kBetweenCells, out);
    out = Write(row.cells[i], out);
  }
  out = CopyText(kBetweenCells, out);
  out = Write(row.description, out);
  *out++ = row.separator;
  out = Write(row.beside, out);
  return CopyText(kRowEnd, out);
}

// Appends the row and `line_end`. With `plain` (no text holds a character
// that needs escaping) the texts are copied as they stand; else each is
// escaped.
void AppendSevenCellRow(const SevenCellRow& row, bool plain, std::string_view line_end,
                        BufferedText& out) {
  const size_t bytes_a_char = plain ? 1 : kMostEscapedBytesPerChar;
  char* at = out.Room(kSevenCellMarkupBytes + TextBytes(row) * bytes_a_char + line_end.size());
  at = plain ? WriteSevenCellRow<CopyText>(row, at) : WriteSevenCellRow<WriteEscaped>(row, at);
  out.Wrote(CopyText(line_end, at));
}

// Plain covers every field but Reservations, which is nearly always empty.
void AppendProductRow(const FeatureRecord& f, BufferedText& rows) {
  const bool plain = f.Plain && (f.Reservations.empty() || !HasMarkup(f.Reservations));
  DecimalText reserved_room;  // holds the Reserved text until the row is written
  const std::string_view reserved = ReservedCount(f, reserved_room);
  AppendSevenCellRow({{f.FeatureName, f.ProductNumber, f.ServerName, f.Issued, reserved, f.InUse},
                      f.Description, ' ', f.Reservations},
                     plain, "", rows);
}

// A row on a line of its own, naming `package` beside its product (none
// when null). Plain covers every field of a record, Linger too (the "/"
// put in place of an empty one needs no escaping), and a package's name is
// a part of its description.
void AppendUserRow(const CheckoutRecord& c, const CheckoutRecord* package, PackageNamer& namer,
                   BufferedText& rows) {
  const bool plain = c.Plain && (package == nullptr || package->Plain);
  const std::string_view package_name = package ? namer.Name(*package) : std::string_view();
  AppendSevenCellRow({{c.UserName, c.Display, c.StartTime, c.Linger, c.ServerHost, c.FeatureName},
                      c.Description, ',', package_name},
                     plain, kCrLf, rows);
}

// The Products table with the Expires column, row by row through AppendRow:
// a site opts into it, and its few hundred features do not need the
// seven-cell writer.
void AppendProductsTableWithExpires(const UsageTables& tables, const ExpiresColumn& expires,
                                    std::string& page);

}  // namespace

void AppendRow(std::initializer_list<CellPieces> cells, std::string& page) {
  // The most the row can take: its markup, and each piece as if every
  // character were escaped. The room is made once and the page cut back
  // to what was written, as appending a dozen pieces one by one costs more.
  size_t most = kRowStart.size() + kBetweenCells.size() * cells.size() + kRowEnd.size();
  for (const CellPieces& cell : cells) {
    for (std::string_view piece : cell) most += piece.size() * kMostEscapedBytesPerChar;
  }
  const size_t start = page.size();
  page.resize(start + most);
  char* out = &page[start];
  std::string_view markup = kRowStart;
  for (const CellPieces& cell : cells) {
    out = CopyText(markup, out);
    for (std::string_view piece : cell) out = WriteEscaped(piece, out);
    markup = kBetweenCells;
  }
  out = CopyText(kRowEnd, out);
  page.resize(static_cast<size_t>(out - page.data()));
}

std::string Cell(std::string_view value) { return "    <td>" + HtmlEscape(value) + "</td>"; }

std::string TableOpen(const std::string& header_cells) {
  return "<table border=\"1\" >" + Row(header_cells);
}

std::string TableClose() { return std::string("</table><BR>") + kCrLf; }

std::string LeftOutLine(int64_t checkouts, int32_t most) {
  return "<P><B>" + std::to_string(checkouts) + (checkouts == 1 ? " checkout" : " checkouts") +
         " of the report not shown: the report holds more than " + std::to_string(most) +
         " records of one kind, and the tables stop there.</B></P>" + kCrLf;
}

void AppendServersTable(const UsageTables& tables, std::string& page, bool show_state) {
  page += TableOpen(show_state ? std::string(kServersHeader) + kStateHeader : kServersHeader);
  for (size_t i = 1; i < tables.Servers.size(); ++i) {
    AppendServerRow(tables.Servers[i], show_state, page);
  }
  // The State column says why a listed server is missing; without it the
  // table lists the report's servers only.
  if (show_state) {
    for (const ServerRecord& server : tables.Unreported) AppendServerRow(server, true, page);
  }
  page += TableClose();
}

std::string ServersTable(const UsageTables& tables, bool show_state) {
  std::string table;
  AppendServersTable(tables, table, show_state);
  return table;
}

std::string ExpiresText(std::string_view expiry, const ExpiresColumn& column) {
  const std::optional<ExpiryDate> date = ReadExpiry(expiry);
  if (!date) return std::string(expiry);
  if (date->permanent) return "permanent";
  std::string text = column.formats.ShortDate(CivilFromDays(date->day));
  const int64_t left = date->day - column.today;
  if (left < 0) return text + " (expired)";
  if (left <= column.warn_days) text += " (in " + std::to_string(left) + (left == 1 ? " day)" : " days)");
  return text;
}

void AppendProductsTable(const UsageTables& tables, std::string& page,
                         const ExpiresColumn* expires) {
  if (expires != nullptr) return AppendProductsTableWithExpires(tables, *expires, page);
  page += TableOpen(kProductsHeader);
  const std::vector<FeatureRecord>& features = tables.Features;
  BufferedText rows(page);
  for (size_t i = 1; i < features.size(); ++i) {
    if (i + kPrefetchAhead < features.size()) {
      PrefetchTexts(features[i + kPrefetchAhead], &FeatureRecord::FeatureName,
                    &FeatureRecord::ServerName, &FeatureRecord::Description);
    }
    AppendProductRow(features[i], rows);
  }
  rows.Flush();
  page += TableClose();
}

namespace {

void AppendProductsTableWithExpires(const UsageTables& tables, const ExpiresColumn& expires,
                                    std::string& page) {
  page += TableOpen(std::string(kProductsHeader) + kExpiresHeader);
  for (size_t i = 1; i < tables.Features.size(); ++i) {
    const FeatureRecord& f = tables.Features[i];
    DecimalText reserved_room;
    const std::string expires_text = ExpiresText(f.Expiry, expires);
    AppendRow({{f.FeatureName}, {f.ProductNumber}, {f.ServerName}, {f.Issued},
               {ReservedCount(f, reserved_room)}, {f.InUse}, {f.Description, " ", f.Reservations},
               {expires_text}},
              page);
  }
  page += TableClose();
}

}  // namespace

std::string ProductsTable(const UsageTables& tables) {
  std::string table;
  AppendProductsTable(tables, table);
  return table;
}

std::string UsersTableHead() { return TableOpen(kUsersHeader) + kCrLf; }

void AppendUsersTableRows(UsageTables& tables, std::string& page, std::string& log_text) {
  log_text.clear();
  std::vector<CheckoutRecord>& checkouts = tables.Checkouts;
  const std::vector<UsersRow> rows = PlacePackages(checkouts);
  BufferedText table_rows(page);
  BufferedText log_lines(log_text);
  PackageNamer packages;
  for (size_t i = 1; i < checkouts.size(); ++i) {
    if (i + kPrefetchAhead < checkouts.size()) {
      PrefetchTexts(checkouts[i + kPrefetchAhead], &CheckoutRecord::UserName,
                    &CheckoutRecord::StartTime, &CheckoutRecord::Description,
                    &CheckoutRecord::FeatureName);
    }
    if (!rows[i].shown) continue;
    CheckoutRecord& checkout = checkouts[i];
    // Stored in the record, so the usage log shows it as well.
    if (checkout.Linger.empty()) checkout.Linger = "/";
    const size_t package = rows[i].package;
    AppendUserRow(checkout, package ? &checkouts[package] : nullptr, packages, table_rows);
    AppendLogLine(checkout, log_lines);
  }
  table_rows.Flush();
  log_lines.Flush();
}

std::string UsersTableRows(UsageTables& tables, std::string& log_text) {
  std::string rows;
  AppendUsersTableRows(tables, rows, log_text);
  return rows;
}

}  // namespace quorin
