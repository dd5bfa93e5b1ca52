#include "app/report_step.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/denial_output.h"
#include "app/support_files.h"
#include "app/vault_table.h"
#include "html/glance.h"
#include "html/page_frame.h"
#include "metrics/expiry_figures.h"
#include "html/page_tables.h"
#include "platform/side_by_side.h"
#include "report/checkout_line.h"
#include "report/feature_expiry.h"
#include "report/feature_lines.h"
#include "report/feature_table.h"
#include "report/listed_servers.h"
#include "report/record_sort.h"
#include "report/report_reader.h"
#include "report/server_lines.h"
#include "report/server_state.h"
#include "text/calendar.h"
#include "text/text.h"
#include "text/text_set.h"

namespace quorin {
namespace {

// The page texts in page order: SERVERS, PRODUCTS, USERS, VAULT.
using PageTexts = std::array<std::string, 4>;

// What the read loop needs besides the tables.
struct ReadContext {
  Platform& platform;
  const DateFormatter& formats;
  const FeatureTable& features;
  UsageTables& tables;
  PageTexts& pages;
  std::string& log_text;        // the usage log's snapshot, made with the USERS page
  CheckoutReading& checkouts;   // the checkout lines, read as they are handed over
  bool history_button = false;  // the heads link the HISTORY page
  bool denials_button = false;  // and the DENIALS page
  std::string banner;           // the banner line read last
  // True once a line went to a parser: a report with none (an empty file,
  // the shell's "not found", an error of the utility's start) is no report.
  bool readable = false;
  // With "Glance:" on, seconds between two writes of the pages, which the
  // heads give the browser to tell a page left behind; 0: plain heads.
  int64_t glance_period = 0;
};

// The banner line starts every page with its head.
void AddPageHeads(std::string_view banner, ReadContext& context) {
  context.banner = banner;
  for (int16_t page = kServersPage; page <= kVaultPage; ++page) {
    std::optional<std::string> head =
        PageHead(banner, page, context.formats, context.history_button, context.denials_button);
    if (!head) continue;
    if (context.glance_period > 0) {
      const std::string written =
          context.formats.ShortDate(context.checkouts.now) + " " +
          context.formats.LongTime(context.checkouts.now);
      head = GlanceHead(std::move(*head), written, context.platform.UnixTime(),
                        context.glance_period);
    }
    context.pages[page - 1] += *head;
    context.pages[page - 1] += kCrLf;
  }
}

// A status line names a server only when a positive port follows its colon.
bool NamesAServer(std::string_view line) {
  size_t colon = Find(line, ":");
  return colon > 0 && NumericValue(line.substr(colon)) > 0;
}

// The banner and the server lines; all of them hold "License".
Status RouteLicenseLine(std::string_view line, ReadContext& context) {
  UsageTables& tables = context.tables;
  if (Contains(line, "Flexible License")) {
    AddPageHeads(line, context);
    context.readable = true;
  }
  if (Contains(line, "License server status:") && NamesAServer(line)) {
    context.readable = true;
    Status status = ParseServerStatusLine(line, tables);
    if (!status.ok()) return status;
  }
  // A licence-file line it cannot read leaves its server as it was.
  if (Contains(line, "License file(s) on")) {
    context.readable = true;
    ParseLicenseFileLine(line, tables);
  }
  return Status::Ok();
}

// The texts that send a line to its parsers, looked for together: most
// lines hold none of them, and one pass over a line tells.
enum RoutingText : uint32_t {
  kLicenseText = 1,
  kUsersOfText = 2,
  kErrorText = 4,
  kReservationText = 8,
  kStartText = 16,
  kExpiryText = 32,
  kQueuedText = 64,
};

constexpr TextSet<7> kRoutingTexts({"License", "Users of", "Error:", "RESERVATION", ", start ",
                                    "expiry:", ") queued for "});

// Hands one report line to every parser whose text it holds, in a fixed
// order; a line may go to several. A line that is no checkout line may be
// a state line, which its shape tells.
Status RouteLine(std::string_view line, ReadContext& context) {
  UsageTables& tables = context.tables;
  if (line.empty()) return Status::Ok();  // a third of a report's lines
  const uint32_t held = kRoutingTexts.Held(line);
  if (held & kLicenseText) {
    Status status = RouteLicenseLine(line, context);
    if (!status.ok()) return status;
  }
  if ((held & kUsersOfText) && !(held & kErrorText)) {
    context.readable = true;
    Status status = ParseFeatureUsageLine(line, context.features, tables);
    if (!status.ok()) return status;
  }
  if (held & kReservationText) {
    context.readable = true;
    ParseReservationLine(line, tables);
  }
  if (held & kStartText) {
    context.readable = true;
    // A checkout line gets its record now and is read when it is handed
    // over; a line the parser cannot read then keeps the fields read so far
    // and the run goes on. Only a full table ends the run.
    return NoteCheckoutLine(line, context.checkouts);
  }
  if (held & kExpiryText) ParseExpiryLine(line, tables);
  // A queued request that cannot be read is left out, as it holds no licence.
  if (held & kQueuedText) {
    context.readable = true;
    (void)ParseQueuedLine(line, tables);
    return Status::Ok();
  }
  // The checkout lines, nearly all of a report, never hold a state line.
  if (ParseStateLine(line, tables)) context.readable = true;
  return Status::Ok();
}

// Sizes the buffers of a step for the report `text` before it is read, so
// that the first report of a run, or one larger than any before, does not
// grow each of them step by step, copying megabytes each time: the tables
// as MakeRoomForRecords says, the PRODUCTS page for as many bytes as the
// report (its rows take a little more than their lines), the USERS page and
// the snapshot for twice as many (a checkout's row and its snapshot line
// carry the feature's description besides its line; room never written is
// only address space). Later reports of the same size find the room made
// already.
void MakeRoomFor(std::string_view text, bool reading_alongside, ReadContext& context) {
  const size_t bytes = text.size();
  MakeRoomForRecords(text, reading_alongside, context.tables, context.checkouts.checkout_lines);
  context.pages[kProductsPage - 1].reserve(bytes);
  context.pages[kUsersPage - 1].reserve(2 * bytes);
  context.log_text.reserve(2 * bytes);
}

// Once a table is full, the rest of the report is not read; its checkout
// lines are only counted, for the USERS page to say how many it leaves out.
void CountLeftOut(std::string_view line, UsageTables& tables) {
  if (Contains(line, ", start ")) ++tables.CheckoutsLeftOut;
}

// Routes every line of the report.
Status RouteLines(std::string_view text, ReadContext& context) {
  UsageTables& tables = context.tables;
  Status status;
  ForEachLine(text, [&](std::string_view line) {
    if (!status.ok()) return;
    if (tables.Full) return CountLeftOut(line, tables);
    status = RouteLine(line, context);
    if (status.ok() || !tables.Full) return;
    status = Status::Ok();  // the line that found its table full is the first left out
    CountLeftOut(line, tables);
  });
  return status;
}

// Reads the report. A large report's checkout lines are read on a second
// thread as the routing on this one hands them over; a smaller one's here,
// once all are routed.
Status ReadReport(const Config& config, ReadContext& context) {
  std::optional<std::string> report = context.platform.ReadFile(config.ReportFile);
  if (!report) return Status::Error("cannot read the status report " + config.ReportFile);
  const bool reading_alongside = report->size() >= kReportBytesForASecondThread;
  MakeRoomFor(*report, reading_alongside, context);
  // The tables keep the report, and their fields point into its lines.
  const std::string_view text = context.tables.Texts.Hold(std::move(*report));
  return RouteAndReadCheckouts(reading_alongside, context.checkouts,
                               [&] { return RouteLines(text, context); });
}

// The features from which SERVERS and PRODUCTS are built on a second
// thread: with fewer, their share of the work is too small for the thread
// to save more than its start costs.
constexpr size_t kFeaturesForASecondThread = 1000;

// Steps 1 to 5 of the run: everything before the report is read. A support
// file that cannot be copied costs the pages a picture or their style, not
// their data: it is reported and the step goes on.
Status Prepare(Platform& platform, const Config& config, ReportState& state) {
  ResetUsageTables(state.tables);
  Status status = EnsureDirectory(platform, config.HtmlPath);
  if (!status.ok()) return status;
  status = CopySupportFiles(platform, config, state.support_files);
  if (!status.ok()) platform.LogProblem("support file not copied: " + status.message());
  return Status::Ok();
}

// The Vault table takes over the checkouts table, so the metrics take the
// report's figures just before it.
void AddVaultTable(Platform& platform, Config& config, ReportState& state, std::string& page) {
  const bool metrics = !config.MetricsFile.empty();
  const bool vault_server_set = !config.VaultServer.empty();
  if (metrics) {
    const ToUtf8 to_utf8 = [&platform](std::string_view text) {
      return platform.ReportTextToUtf8(text);
    };
    AppendReportFigures(state.tables, to_utf8, state.metrics.figures);
    if (config.Expiry > 0) AppendExpiryFigures(state.tables, to_utf8, state.metrics.figures);
  }
  if (config.Glance > 0) {
    page += MadeSortable(VaultTable(platform, config, state.vault, state.tables));
  } else {
    page += VaultTable(platform, config, state.vault, state.tables);
  }
  if (metrics && vault_server_set) {
    AppendVaultFigures(VaultLicencesHeld(state.tables), state.metrics.figures);
  }
}

// The SERVERS and PRODUCTS tables: they read the servers and features
// tables only, and write only their own two pages.
void BuildServersAndProducts(const Config& config, UsageTables& tables, PageTexts& pages,
                             const ExpiresColumn& expires) {
  AppendServersTable(tables, pages[0], config.ServerState > 0);
  SortFromOne(tables.Features, &FeatureRecord::Description);
  if (config.Glance > 0) {
    AppendGlanceProductsTable(tables, pages[1], config.Expiry > 0 ? &expires : nullptr);
  } else {
    AppendProductsTable(tables, pages[1], config.Expiry > 0 ? &expires : nullptr);
  }
}

// The tables and the usage log, after the report was read. The pages
// already hold their heads. With many features SERVERS and PRODUCTS are
// built on a second thread while this one builds USERS and the log, which
// touch the checkouts table, the USERS page and the platform only; the
// Vault table waits for both.
void BuildTables(Platform& platform, Config& config, ReportState& state, PageTexts& pages,
                 const DateTime& read_at, const DateFormatter& formats) {
  UsageTables& tables = state.tables;
  const ExpiresColumn expires{formats, DaysFromCivil(read_at.year, read_at.month, read_at.day),
                              config.Expiry};
  RunSideBySide(
      tables.Features.size() > kFeaturesForASecondThread,
      [&] { BuildServersAndProducts(config, tables, pages, expires); },
      [&] {
        SortFromOne(tables.Checkouts, &CheckoutRecord::UserName);
        if (config.Glance > 0) {
          pages[2] += GlanceUsersTableHead();
          AppendGlanceUsersTableRows(tables, pages[2], state.log.LogText);
        } else {
          pages[2] += UsersTableHead();
          AppendUsersTableRows(tables, pages[2], state.log.LogText);
        }
        // A log that cannot be written keeps its snapshot for the next
        // cycle; the pages are written all the same.
        Status status = WriteUsageLog(platform, config, state.log, read_at);
        if (!status.ok()) {
          platform.LogProblem("usage log not written, kept for the next cycle: " +
                              status.message());
        }
        pages[2] += TableClose();
        if (tables.Full) pages[2] += LeftOutLine(tables.CheckoutsLeftOut, tables.MaxRecords);
      });
  AddVaultTable(platform, config, state, pages[3]);
}

// Each page is replaced whole, so a browser never loads half a page.
Status WritePages(Platform& platform, const Config& config, PageTexts& pages) {
  const std::array<const std::string*, 4> paths = {&config.ServersPage, &config.ProductsPage,
                                                   &config.UsersPage, &config.VaultPage};
  for (std::string& page : pages) {
    if (config.Glance > 0) page += GlanceScript();
    page += PageFoot();
    page += kCrLf;
    page += kCrLf;
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    Status status = platform.ReplaceFile(*paths[i], pages[i]);
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

// The separator of the server list as the utility reads it on this system.
char ServerListSeparator(Platform& platform) { return platform.Separator() == '\\' ? ';' : ':'; }

// Why a report with no line to read was skipped, with the likeliest cause.
std::string NothingReadable(Platform& platform, const Config& config) {
  return "nothing readable in " + config.ReportFile + "; is " + platform.UtilityName() + " in " +
         platform.ProgramDirectory() + "?";
}

// Finds the listed servers that the report does not show and says so once.
void NoteUnreportedServers(Platform& platform, const Config& config, UsageTables& tables) {
  FindUnreportedServers(config.ServerList, ServerListSeparator(platform), tables);
  if (tables.Unreported.empty()) return;
  std::string names;
  for (const ServerRecord& server : tables.Unreported) {
    if (!names.empty()) names += ", ";
    names += std::string(server.Port) + "@" + std::string(server.HostName);
  }
  platform.LogProblem("server not in the report, shown as down: " + names + " (" +
                      std::string(tables.Unreported[0].StatusError) + ")");
}

// Says on standard error that the report was read only up to the tables'
// limit, as the USERS page does.
void NoteReportCutShort(Platform& platform, const UsageTables& tables) {
  if (!tables.Full) return;
  platform.LogProblem("report read in part: " + std::to_string(tables.CheckoutsLeftOut) +
                      " checkouts left out, as the report holds more than " +
                      std::to_string(tables.MaxRecords) + " records of one kind");
}

// How often the pages are rewritten, in seconds: a cycle (a second, Delay
// and Interval), or the pages' own refresh when that is longer.
int64_t GlancePeriod(const Config& config) {
  constexpr int64_t kPageRefreshSeconds = 30;
  const int64_t cycle = 1 + (int64_t{config.DelayMs} + config.IntervalMs) / 1000;
  return std::max(kPageRefreshSeconds, cycle);
}

// Everything but the metrics file. `skipped` is set when the report held
// nothing to read.
Status RunReportStep(Platform& platform, Config& config, ReportState& state, bool& skipped) {
  Status status = Prepare(platform, config, state);
  if (!status.ok()) return status;
  if (config.Sound > 0) platform.Beep();
  PageTexts& pages = state.pages;
  for (std::string& page : pages) page.clear();
  const ShortDateCache formats(platform);
  // The report is of the moment it is read: one read after midnight (a
  // long Delay, a slow utility) goes into the new day's log and history.
  const DateTime read_at = platform.Now();
  if (!config.LogFile.empty()) config.LogFile = DailyLogFile(config.HtmlPath, read_at);
  CheckoutReading checkouts{formats, read_at, state.tables, state.checkout_lines, {}};
  ReadContext context{platform,     formats,           BuiltInFeatureTable(),
                      state.tables, pages,             state.log.LogText,
                      checkouts,    config.History > 0, false, std::string(), false};
  context.denials_button = !config.DebugLog.empty();
  if (config.Glance > 0) context.glance_period = GlancePeriod(config);
  status = ReadReport(config, context);
  if (!status.ok()) return status;
  if (!context.readable) {
    skipped = true;
    return Status::Error(NothingReadable(platform, config));
  }
  NoteUnreportedServers(platform, config, state.tables);
  NoteReportCutShort(platform, state.tables);
  BuildTables(platform, config, state, pages, read_at, formats);
  status = WritePages(platform, config, pages);
  if (!status.ok()) return status;
  if (!config.DebugLog.empty()) {
    UpdateDenials(platform, config, context.banner, read_at, state.denials,
                  config.MetricsFile.empty() ? nullptr : &state.metrics.figures);
  }
  if (config.History <= 0) return status;
  // A history file that cannot be read or written (a spreadsheet on the
  // export) costs that file only: the step and its metrics are the report's.
  // With the debug logs read, their settled denials by day join the record.
  std::optional<DenialCounts> denials;
  if (!config.DebugLog.empty()) {
    state.denial_days.Count(state.denials.logs);
    denials.emplace(DenialCounts{state.denial_days.All(), state.denial_days.Changed()});
  }
  Status history = UpdateHistory(platform, config, state.tables, context.banner, read_at,
                                 state.history, denials ? &*denials : nullptr);
  if (!history.ok()) {
    platform.LogProblem("history not written, kept for the next cycle: " + history.message());
  }
  return Status::Ok();
}

}  // namespace

Status ProcessReport(Platform& platform, Config& config, ReportState& state) {
  state.metrics.figures.clear();
  bool skipped = false;
  Status status = RunReportStep(platform, config, state, skipped);
  if (!status.ok()) {
    status = Status::Error((skipped ? "report skipped: " : "report failed: ") + status.message());
  }
  if (config.MetricsFile.empty()) return status;
  Status written = WriteMetricsFile(platform, config.MetricsFile, status.ok(), state.metrics);
  if (!status.ok() || written.ok()) return status;
  return Status::Error("report failed: " + written.message());
}

Status WriteSkippedStepMetrics(Platform& platform, const std::string& path, ReportState& state) {
  if (path.empty()) return Status::Ok();
  state.metrics.figures.clear();
  return WriteMetricsFile(platform, path, /*completed=*/false, state.metrics);
}

}  // namespace quorin
