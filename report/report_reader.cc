#include "report/report_reader.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/support_files.h"
#include "html/page_frame.h"
#include "html/page_tables.h"
#include "html/vault_page.h"
#include "report/checkout_line.h"
#include "report/feature_lines.h"
#include "report/feature_table.h"
#include "report/server_lines.h"
#include "text/text.h"

namespace quorin {
namespace {

// The page texts of one run, in page order: SERVERS, PRODUCTS, USERS, VAULT.
using PageTexts = std::array<std::string, 4>;

// What the read loop needs besides the tables.
struct ReadContext {
  Platform& platform;
  const FeatureTable& features;
  DateTime now;
  UsageTables& tables;
  PageTexts& pages;
};

// The banner line starts every page with its head.
void AddPageHeads(std::string_view banner, ReadContext& context) {
  for (int16_t page = kServersPage; page <= kVaultPage; ++page) {
    std::optional<std::string> head = PageHead(banner, page, context.platform);
    if (head) context.pages[page - 1] += *head + kCrLf;
  }
}

// A status line names a server only when a positive port follows its colon.
bool NamesAServer(std::string_view line) {
  size_t colon = Find(line, ":");
  return colon > 0 && NumericValue(line.substr(colon)) > 0;
}

// A checkout line the parser cannot read keeps the fields read so far and
// the run goes on; only a full table ends the run.
Status ReadCheckoutLine(std::string_view line, ReadContext& context) {
  int16_t before = context.tables.CheckoutCount;
  Status status = ParseCheckoutLine(line, context.now, context.platform, context.tables);
  if (!status.ok() && context.tables.CheckoutCount == before) return status;
  return Status::Ok();
}

// Hands one report line to every parser whose text it holds, in a fixed
// order; a line may go to several.
Status RouteLine(std::string_view line, ReadContext& context) {
  UsageTables& tables = context.tables;
  if (Contains(line, "Flexible License")) AddPageHeads(line, context);
  if (Contains(line, "License server status:") && NamesAServer(line)) {
    Status status = ParseServerStatusLine(line, tables);
    if (!status.ok()) return status;
  }
  // A licence-file line it cannot read leaves its server as it was.
  if (Contains(line, "License file(s) on")) ParseLicenseFileLine(line, tables);
  if (Contains(line, "Users of") && !Contains(line, "Error:")) {
    Status status = ParseFeatureUsageLine(line, context.features, tables);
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
    if (status.ok()) status = RouteLine(line, context);
  });
  return status;
}

// Stable and by bytes, so records with equal keys keep their report order.
// Record 0, the empty placeholder, stays first.
template <typename Record>
void SortFromOne(std::vector<Record>& table, std::string Record::*key) {
  if (table.size() < 2) return;
  std::stable_sort(table.begin() + 1, table.end(), [key](const Record& a, const Record& b) {
    return a.*key < b.*key;
  });
}

// Steps 1 to 5 of the run: everything before the report is read.
Status Prepare(Platform& platform, const Config& config, UsageTables& tables) {
  ResetUsageTables(tables);
  Status status = EnsureDirectory(platform, config.HtmlPath);
  if (!status.ok()) return status;
  return CopySupportFiles(platform, config);
}

// The tables and the usage log, after the report was read. The pages
// already hold their heads.
Status BuildTables(Platform& platform, Config& config, ReportState& state, PageTexts& pages) {
  UsageTables& tables = state.tables;
  pages[0] += ServersTable(tables);
  SortFromOne(tables.Features, &FeatureRecord::Description);
  pages[1] += ProductsTable(tables);
  SortFromOne(tables.Checkouts, &CheckoutRecord::UserName);
  pages[2] += UsersTableHead() + UsersTableRows(tables, state.log.LogText);
  Status status = WriteUsageLog(platform, config, state.log);
  if (!status.ok()) return status;
  pages[2] += TableClose();
  pages[3] += VaultTable(platform, config, state.vault, tables);
  return Status::Ok();
}

// Each page is replaced whole, so a browser never loads half a page.
Status WritePages(Platform& platform, const Config& config, PageTexts& pages) {
  const std::array<const std::string*, 4> paths = {&config.ServersPage, &config.ProductsPage,
                                                   &config.UsersPage, &config.VaultPage};
  for (size_t i = 0; i < pages.size(); ++i) {
    pages[i] += PageFoot() + kCrLf;
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    Status status = platform.ReplaceFile(*paths[i], pages[i] + kCrLf);
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

}  // namespace

Status ProcessReport(Platform& platform, Config& config, ReportState& state) {
  Status status = Prepare(platform, config, state.tables);
  if (!status.ok()) return status;
  const FeatureTable features(EmbeddedFeatureTableText());
  if (config.Sound > 0) platform.Beep();
  PageTexts pages;
  ReadContext context{platform, features, platform.Now(), state.tables, pages};
  status = ReadReport(config, context);
  if (!status.ok()) return status;
  status = BuildTables(platform, config, state, pages);
  if (!status.ok()) return status;
  return WritePages(platform, config, pages);
}

}  // namespace quorin
