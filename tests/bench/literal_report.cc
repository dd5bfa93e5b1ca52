/*
 * Runs the report step with quadratic algorithms: it reads the status report file, routes each
 * line by the substrings it contains to the parsers that fill the usage tables, and then builds
 * the servers, products, users and vault page texts and writes them. A ReadContext bundles what
 * the read loop shares: the platform, the embedded table text, an empty feature table, one fixed
 * time, the tables and the four page texts. Each feature's description is taken from a plain
 * search of the table text. Features and checkouts are ordered by an exchange sort, and every text
 * grows by copying concatenation. The order is fixed: reset the tables, prepare the directory and
 * support files, read, build, write the usage log, then write the pages.
 */
#include "tests/bench/literal_report.h"

#include <array>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "app/support_files.h"
#include "html/page_frame.h"
#include "html/page_tables.h"
#include "app/vault_table.h"
#include "report/checkout_line.h"
#include "report/feature_lines.h"
#include "report/feature_table.h"
#include "report/server_lines.h"
#include "text/text.h"

namespace quorin {
namespace bench {
namespace {

using PageTexts = std::array<std::string, 4>;

// text = text + piece: a new text each time, with all that came before
// copied into it.
void Grow(std::string& text, const std::string& piece) { text = text + piece; }

// ---- The description search over the whole table text ----

// The text between the ";" after the first occurrence of `code` anywhere in
// the table and the next CR; "Feature: " and the code when it occurs nowhere.
std::string SearchDescription(const std::string& table_text, std::string_view code) {
  // The first match may sit inside another line's text, so a code that occurs in an earlier line
  // takes that line's description.
  size_t at = table_text.find(code);
  if (at == std::string::npos) return "Feature: " + std::string(code);
  size_t start = table_text.find(';', at);
  // With no ';' after the match, the text starts at the table's beginning and runs to the first
  // CR.
  start = start == std::string::npos ? 0 : start + 1;
  size_t end = table_text.find('\r', start);
  if (end == std::string::npos) end = table_text.size();
  return table_text.substr(start, end - start);
}

// ---- The exchange sort ----

template <typename Record>
void ExchangeSort(std::vector<Record>& table, Field Record::*key) {
  // Passes repeat until one swaps nothing, and equal keys are never swapped, so their order is
  // kept. For example, [3,1,2] becomes [1,3,2] and then [1,2,3] in the first pass, and the second
  // pass swaps nothing and ends.
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    // Writing i + 1 < size rather than i < size - 1 keeps an empty table from wrapping the
    // unsigned bound.
    for (size_t i = 0; i + 1 < table.size(); ++i) {
      if (table[i].*key > table[i + 1].*key) {
        std::swap(table[i], table[i + 1]);
        exchanged = true;
      }
    }
  }
}

// ---- The read loop, as the program routes lines ----

struct ReadContext {
  Platform& platform;
  const std::string& table_text;
  const FeatureTable& no_features;  // the parser's own lookup finds nothing
  DateTime now;
  UsageTables& tables;
  PageTexts& pages;
};

void AddPageHeads(std::string_view banner, ReadContext& context) {
  // Page numbers kServersPage through kVaultPage land in slots page - 1. A page gets a head line
  // only when PageHead returns one.
  for (int16_t page = kServersPage; page <= kVaultPage; ++page) {
    std::optional<std::string> head = PageHead(banner, page, context.platform);
    if (head) Grow(context.pages[page - 1], *head + kCrLf);
  }
}

bool NamesAServer(std::string_view line) {
  size_t colon = Find(line, ":");
  // A status line names a server only when Find gives a nonzero position and the text from there
  // on has a positive numeric value.
  return colon > 0 && NumericValue(line.substr(colon)) > 0;
}

Status ReadFeatureLine(std::string_view line, ReadContext& context) {
  Status status = ParseFeatureUsageLine(line, context.no_features, context.tables);
  FeatureRecord& feature = context.tables.CurrentFeature();
  // CurrentFeature is read after the parse. Its description is searched only on success and never
  // for the "Bad Feature" placeholder.
  if (status.ok() && feature.FeatureName != "Bad Feature") {
    feature.Description =
        context.tables.Texts.Keep(SearchDescription(context.table_text, feature.FeatureName));
  }
  return status;
}

Status ReadCheckoutLine(std::string_view line, ReadContext& context) {
  int16_t before = context.tables.CheckoutCount;
  Status status = ParseCheckoutLine(line, context.now, context.platform, context.tables);
  // A failed parse that still added a checkout is treated as success. The error is returned only
  // when the count did not grow.
  if (!status.ok() && context.tables.CheckoutCount == before) return status;
  return Status::Ok();
}

Status RouteLine(std::string_view line, ReadContext& context) {
  UsageTables& tables = context.tables;
  // The tests are independent, so one line can feed several parsers. The checkout test comes last
  // because it returns.
  if (Contains(line, "Flexible License")) AddPageHeads(line, context);
  if (Contains(line, "License server status:") && NamesAServer(line)) {
    Status status = ParseServerStatusLine(line, tables);
    if (!status.ok()) return status;
  }
  if (Contains(line, "License file(s) on")) ParseLicenseFileLine(line, tables);
  if (Contains(line, "Users of") && !Contains(line, "Error:")) {
    Status status = ReadFeatureLine(line, context);
    if (!status.ok()) return status;
  }
  if (Contains(line, "RESERVATION")) ParseReservationLine(line, tables);
  if (Contains(line, ", start ")) return ReadCheckoutLine(line, context);
  return Status::Ok();
}

Status ReadReport(const Config& config, ReadContext& context) {
  std::optional<std::string> report = context.platform.ReadFile(config.ReportFile);
  if (!report) return Status::Error("cannot read the status report " + config.ReportFile);
  Status status;
  ForEachLine(*report, [&](std::string_view line) {
    // After the first error, later lines are skipped, and that error is the one returned.
    if (status.ok()) status = RouteLine(line, context);
  });
  return status;
}

// ---- The page tables, row by row ----

std::string Row(const std::string& cells) { return "  <tr>" + cells + "  </tr>"; }

// A table's opening as the program writes it: its text for no records,
// less the closing.
std::string Opening(const std::string& empty_table) {
  // Drops as many trailing characters as TableClose has, leaving the empty table's text without
  // its closing.
  return empty_table.substr(0, empty_table.size() - TableClose().size());
}

std::string PlainDecimal(double value) {
  // Zero and a conversion failure both give "0". Fixed notation never uses an exponent, so 1e20
  // gives twenty-one digits, and the buffer leaves room for the largest doubles.
  if (value == 0) return "0";
  char buffer[400];
  std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}

std::string ServersText(const UsageTables& tables) {
  std::string text = Opening(ServersTable(UsageTables()));
  // Rows start at index 1, so slot 0 is never written.
  for (size_t i = 1; i < tables.Servers.size(); ++i) {
    const ServerRecord& s = tables.Servers[i];
    Grow(text, Row(Cell(s.HostName) + Cell(s.Port) + Cell(s.LicenseFile)));
  }
  Grow(text, TableClose());
  return text;
}

std::string ProductsText(const UsageTables& tables) {
  std::string text = Opening(ProductsTable(UsageTables()));
  for (size_t i = 1; i < tables.Features.size(); ++i) {
    const FeatureRecord& f = tables.Features[i];
    // The reservations cell shows the numeric value as plain decimal, while the last cell joins
    // the description, a space and the raw reservations text.
    Grow(text, Row(Cell(f.FeatureName) + Cell(f.ProductNumber) + Cell(f.ServerName) +
                   Cell(f.Issued) + Cell(PlainDecimal(NumericValue(f.Reservations))) +
                   Cell(f.InUse) + Cell(std::string(f.Description) + " " + f.Reservations)));
  }
  Grow(text, TableClose());
  return text;
}

std::string UserRow(const CheckoutRecord& c, const std::string& package_name) {
  return Row(Cell(c.UserName) + Cell(c.Display) + Cell(c.StartTime) + Cell(c.Linger) +
             Cell(c.ServerHost) + Cell(c.FeatureName) + Cell(std::string(c.Description) + "," + package_name)) +
         kCrLf;
}

std::string UsersRows(UsageTables& tables, std::string& log_text) {
  log_text.clear();
  std::string rows;
  std::string package_name;
  for (size_t i = 1; i < tables.Checkouts.size(); ++i) {
    CheckoutRecord& checkout = tables.Checkouts[i];
    // An "_F" row is not written. Its description, with the two words removed, becomes the package
    // name appended to the next written row only, because it is cleared after that row.
    if (Contains(checkout.FeatureName, "_F")) {
      package_name = RemoveAll(RemoveAll(checkout.Description, "Autodesk"), "Package");
      continue;
    }
    // Writes "/" back into the stored record, not only into the row.
    if (checkout.Linger.empty()) checkout.Linger = "/";
    Grow(rows, UserRow(checkout, package_name));
    Grow(log_text, LogLine(checkout));
    package_name.clear();
  }
  return rows;
}

// ---- The step ----

Status BuildTables(Platform& platform, Config& config, ReportState& state, PageTexts& pages) {
  UsageTables& tables = state.tables;
  Grow(pages[0], ServersText(tables));
  // The servers page is built unsorted. Features are sorted by description and checkouts by user
  // name just before their pages are built.
  ExchangeSort(tables.Features, &FeatureRecord::Description);
  Grow(pages[1], ProductsText(tables));
  ExchangeSort(tables.Checkouts, &CheckoutRecord::UserName);
  Grow(pages[2], UsersTableHead());
  Grow(pages[2], UsersRows(tables, state.log.LogText));
  // The log is written before the users table is closed. On failure, the step returns with no page
  // written.
  Status status = WriteUsageLog(platform, config, state.log);
  if (!status.ok()) return status;
  Grow(pages[2], TableClose());
  Grow(pages[3], VaultTable(platform, config, state.vault, tables));
  return Status::Ok();
}

Status WritePages(Platform& platform, const Config& config, PageTexts& pages) {
  const std::array<const std::string*, 4> paths = {&config.ServersPage, &config.ProductsPage,
                                                   &config.UsersPage, &config.VaultPage};
  for (std::string& page : pages) Grow(page, PageFoot() + kCrLf);
  for (size_t i = 0; i < pages.size(); ++i) {
    // Stops at the first failed write, so pages already replaced stay replaced.
    Status status = platform.ReplaceFile(*paths[i], pages[i] + kCrLf);
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

}  // namespace

Status LiteralProcessReport(Platform& platform, Config& config, ReportState& state) {
  // Cleared first so a repeated call starts from empty tables.
  ResetUsageTables(state.tables);
  Status status = EnsureDirectory(platform, config.HtmlPath);
  if (status.ok()) status = CopySupportFiles(platform, config, state.support_files);
  if (!status.ok()) return status;
  const std::string table_text(EmbeddedFeatureTableText());
  const FeatureTable no_features;
  if (config.Sound > 0) platform.Beep();
  PageTexts pages;
  // The time is read once, so every checkout line is parsed against the same moment.
  ReadContext context{platform, table_text, no_features, platform.Now(), state.tables, pages};
  status = ReadReport(config, context);
  if (status.ok()) status = BuildTables(platform, config, state, pages);
  if (!status.ok()) return status;
  return WritePages(platform, config, pages);
}

}  // namespace bench
}  // namespace quorin
