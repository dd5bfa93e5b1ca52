/*
 * Checks the metrics text built from report tables and the file written from it. The figure tests
 * build UsageTables by hand, run AppendReportFigures with Utf8OrWindows1252 as the name
 * conversion, and compare one family's sample lines at a time through Samples, so head lines and
 * other families do not disturb the comparison. The file tests drive WriteMetricsFile on a
 * FakePlatform, whose in-memory files and virtual clock let them read back the written text and
 * the timestamp it took.
 */
#include "metrics/metrics_file.h"

#include "gtest/gtest.h"
#include "report/test_fields.h"
#include "platform/fake_platform.h"
#include "text/utf8.h"

namespace quorin {
namespace {

// The sample lines of one family in `text`, without its head.
std::string Samples(const std::string& text, const std::string& name) {
  std::string samples;
  size_t start = 0;
  // Walks the text line by line; each kept line includes its newline, so the result is the
  // family's whole lines in their order.
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start + 1);
    // A line belongs to the family only when the name is followed by '{' or a space, so a family
    // whose name merely starts with this one, or a head line starting with '#', is not matched.
    const bool of_name = line.compare(0, name.size(), name) == 0 &&
                         (line[name.size()] == '{' || line[name.size()] == ' ');
    if (of_name) samples += line;
    start = end + 1;
  }
  return samples;
}

std::string Figures(const UsageTables& tables) {
  std::string figures;
  AppendReportFigures(tables, Utf8OrWindows1252, figures);
  return figures;
}

// Builds one server-list entry; host_name may hold several hosts and ports, as in
// "H1,28001@H2,28002@H3".
ServerRecord Server(const std::string& host_name, const std::string& port,
                    std::vector<MemberState> members, std::vector<VendorState> vendors = {}) {
  ServerRecord server;
  server.HostName = TestField(host_name);
  server.Port = TestField(port);
  server.MemberStates = std::move(members);
  server.VendorStates = std::move(vendors);
  return server;
}

TEST(MetricsFigures, EveryHostOfEveryServerIsUpOnlyWhenItsOwnLineSaysSo) {
  UsageTables tables;
  // One entry with three hosts: H1 takes the entry's port 28000 and H2 and H3 the ports written
  // after them; the expected samples show H1 up through the lowercase "h1" line, H2 down for lack
  // of any line, and H3 down because its line does not say UP.
  tables.Servers.push_back(Server("H1,28001@H2,28002@H3", "28000",
                                  {{"h1", "UP v11.13.0"},
                                   {"H3", "Cannot connect to license server system."}},
                                  {{"daemon", "UP v11.13.1"}}));
  tables.Servers.push_back(Server("LICSRV1.CORP", "27000", {{"licsrv1", "UP (MASTER) v11.18"}},
                                  {{"adskflex", "The desired vendor daemon is down."}}));
  // A server with no state lines at all is still reported, as down.
  tables.Servers.push_back(Server("LICSRV2", "27000", {}));
  const std::string figures = Figures(tables);
  EXPECT_EQ(Samples(figures, "quorin_server_up"),
            "quorin_server_up{server=\"H1\",port=\"28000\"} 1\n"
            "quorin_server_up{server=\"H2\",port=\"28001\"} 0\n"
            "quorin_server_up{server=\"H3\",port=\"28002\"} 0\n"
            "quorin_server_up{server=\"LICSRV1.CORP\",port=\"27000\"} 1\n"
            "quorin_server_up{server=\"LICSRV2\",port=\"27000\"} 0\n");
  // Vendor daemons are labelled with the entry's whole host text, not with one host.
  EXPECT_EQ(Samples(figures, "quorin_vendor_daemon_up"),
            "quorin_vendor_daemon_up{server=\"H1,28001@H2,28002@H3\",vendor=\"daemon\"} 1\n"
            "quorin_vendor_daemon_up{server=\"LICSRV1.CORP\",vendor=\"adskflex\"} 0\n");
}

// A report that names one server twice (two entries of the server list)
// still gives one sample per host: it is up when either says so.
TEST(MetricsFigures, AServerListedTwiceIsOneSample) {
  UsageTables tables;
  tables.Servers.push_back(Server("LICSRV1", "27000", {{"licsrv1", "UP v11.7"}}));
  tables.Servers.push_back(Server("LICSRV1", "27000", {}));
  // Both entries give the same server and port labels, so one sample appears, and the first
  // entry's UP line makes it 1 although the second has no line.
  EXPECT_EQ(Samples(Figures(tables), "quorin_server_up"),
            "quorin_server_up{server=\"LICSRV1\",port=\"27000\"} 1\n");
}

TEST(MetricsFigures, FeatureCountsOnlyWhereTheReportGivesANumber) {
  UsageTables tables;
  // Two reservation lines: the reserved figure is their total.
  tables.Features.push_back({"87224ACD_2020_0F", "87224", "AutoCAD 2020", "LICSRV1", "25", "3",
                             "    2 RESERVATIONs for GROUP DESIGN    1 RESERVATION for HOST pc",
                             3});
  // "Uncounted," is not a number, so Viewer gets in-use and reserved samples but no issued one.
  tables.Features.push_back({"NODELOCK", "NODEL", "Viewer", "LICSRV1", "Uncounted,", "1", ""});
  // A feature with no server, product or counts gives no sample in any family.
  tables.Features.push_back({"Bad Feature", "87393", "", "", "", "", ""});
  const std::string figures = Figures(tables);
  const std::string acad = "{server=\"LICSRV1\",feature=\"87224ACD_2020_0F\",product=\"AutoCAD 2020\"}";
  const std::string viewer = "{server=\"LICSRV1\",feature=\"NODELOCK\",product=\"Viewer\"}";
  EXPECT_EQ(Samples(figures, "quorin_feature_issued"), "quorin_feature_issued" + acad + " 25\n");
  EXPECT_EQ(Samples(figures, "quorin_feature_in_use"),
            "quorin_feature_in_use" + acad + " 3\nquorin_feature_in_use" + viewer + " 1\n");
  EXPECT_EQ(Samples(figures, "quorin_feature_reserved"),
            "quorin_feature_reserved" + acad + " 3\nquorin_feature_reserved" + viewer + " 0\n");
}

// The same feature twice on one server (two vendor daemons may both offer
// it) is one sample holding both counts.
TEST(MetricsFigures, AFeatureReadTwiceAddsUp) {
  UsageTables tables;
  tables.Features.push_back({"F", "F", "D", "S", "10", "2", ""});
  tables.Features.push_back({"F", "F", "D", "S", "5", "1", "    1 RESERVATION for HOST pc", 1});
  const std::string figures = Figures(tables);
  // Counts add up per server, feature and product: issued 10 + 5 = 15, in use 2 + 1 = 3, reserved
  // 0 + 1 = 1.
  EXPECT_EQ(Samples(figures, "quorin_feature_issued"),
            "quorin_feature_issued{server=\"S\",feature=\"F\",product=\"D\"} 15\n");
  EXPECT_EQ(Samples(figures, "quorin_feature_in_use"),
            "quorin_feature_in_use{server=\"S\",feature=\"F\",product=\"D\"} 3\n");
  EXPECT_EQ(Samples(figures, "quorin_feature_reserved"),
            "quorin_feature_reserved{server=\"S\",feature=\"F\",product=\"D\"} 1\n");
}

TEST(MetricsFigures, CheckoutLinesCountedByServerFeatureUserAndHost) {
  UsageTables tables;
  // Each call adds a checkout line with Licences left at its default, which the expected counts
  // show as one licence per line.
  auto checkout = [&](const char* user, const char* host, const char* feature) {
    CheckoutRecord c;
    c.UserName = user;
    c.UserHost = host;
    c.FeatureName = feature;
    c.FeatureServer = "LICSRV1";
    c.ServerHost = "licsrv1";  // the checkout line's own spelling is not the label
    tables.Checkouts.push_back(c);
  };
  // Samples come in the order each key first appears: two anna lines on PC-ANNA for ACD give 2,
  // while the same user on another host or for another feature is a separate sample.
  checkout("anna", "PC-ANNA", "ACD");
  checkout("anna", "PC-ANNA", "ACD");
  checkout("anna", "LT-ANNA", "ACD");
  checkout("anna", "PC-ANNA", "RVT");
  checkout("bob", "PC-BOB", "ACD");
  EXPECT_EQ(
      Samples(Figures(tables), "quorin_checkouts"),
      "quorin_checkouts{server=\"LICSRV1\",feature=\"ACD\",user=\"anna\",host=\"PC-ANNA\"} 2\n"
      "quorin_checkouts{server=\"LICSRV1\",feature=\"ACD\",user=\"anna\",host=\"LT-ANNA\"} 1\n"
      "quorin_checkouts{server=\"LICSRV1\",feature=\"RVT\",user=\"anna\",host=\"PC-ANNA\"} 1\n"
      "quorin_checkouts{server=\"LICSRV1\",feature=\"ACD\",user=\"bob\",host=\"PC-BOB\"} 1\n");
}

// A line ending ", 16 licenses" holds sixteen: the sample is the licences
// held, not the lines.
TEST(MetricsFigures, CheckoutsCountTheLicencesEachLineHolds) {
  UsageTables tables;
  // Three lines of one key hold 16 + 1 + 2 = 19 licences.
  for (int32_t licences : {16, 1, 2}) {
    CheckoutRecord c;
    c.UserName = "anna";
    c.UserHost = "PC-ANNA";
    c.FeatureName = "ACD";
    c.FeatureServer = "LICSRV1";
    c.Licences = licences;
    tables.Checkouts.push_back(c);
  }
  EXPECT_EQ(Samples(Figures(tables), "quorin_checkouts"),
            "quorin_checkouts{server=\"LICSRV1\",feature=\"ACD\",user=\"anna\",host=\"PC-ANNA\"} 19\n");
}

// Every counted feature has a queued sample, 0 when nobody waits, so a
// dashboard finds the series before the first request queues.
TEST(MetricsFigures, QueuedLicencesForEveryCountedFeature) {
  UsageTables tables;
  // F has all 10 licences in use and 3 queued; G sets no Queued and still gets a 0 sample, while
  // the feature without a server gets none.
  tables.Features.push_back({"F", "F", "D", "S", "10", "10", ""});
  tables.Features.back().Queued = 3;
  tables.Features.push_back({"G", "G", "E", "S", "5", "1", ""});
  tables.Features.push_back({"Bad Feature", "87393", "", "", "", "", ""});
  EXPECT_EQ(Samples(Figures(tables), "quorin_feature_queued"),
            "quorin_feature_queued{server=\"S\",feature=\"F\",product=\"D\"} 3\n"
            "quorin_feature_queued{server=\"S\",feature=\"G\",product=\"E\"} 0\n");
}

TEST(MetricsFigures, EmptyTablesGiveEveryFamilyItsHead) {
  // With nothing to report, each family still has its TYPE head and no sample line.
  const std::string figures = Figures(UsageTables());
  for (const char* name : {"quorin_server_up", "quorin_vendor_daemon_up", "quorin_feature_issued",
                           "quorin_feature_in_use", "quorin_feature_reserved",
                           "quorin_feature_queued", "quorin_checkouts"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(figures.find(std::string("# TYPE ") + name + " gauge\n"), std::string::npos);
    EXPECT_EQ(Samples(figures, name), "");
  }
}

TEST(MetricsFigures, VaultLicencesWhenTheCountIsKnown) {
  std::string figures;
  AppendVaultFigures(3, figures);
  EXPECT_EQ(Samples(figures, "quorin_vault_licences"), "quorin_vault_licences 3\n");
  figures.clear();
  // An unknown count gives the two head lines and no sample.
  AppendVaultFigures(std::nullopt, figures);
  EXPECT_EQ(figures,
            "# HELP quorin_vault_licences Licences held on the Vault server today.\n"
            "# TYPE quorin_vault_licences gauge\n");
}

TEST(MetricsFile, AFailedStepSaysSoAndKeepsTheLastSuccess) {
  FakePlatform platform;
  platform.MakeDirectories("C:\\metrics");
  const std::string path = "C:\\metrics\\quorin.prom";
  MetricsState state;
  // Figures in the state are left out of a failed step's file, which holds only the two status
  // families with 0.
  state.figures = "quorin_checkouts{} 1\n";
  ASSERT_TRUE(WriteMetricsFile(platform, path, false, state).ok());
  EXPECT_EQ(platform.files[path],
            "# HELP quorin_report_success 1 when the last report step completed, else 0.\n"
            "# TYPE quorin_report_success gauge\n"
            "quorin_report_success 0\n"
            "# HELP quorin_last_report_timestamp_seconds Unix time of the last completed report "
            "step (0: none since the start).\n"
            "# TYPE quorin_last_report_timestamp_seconds gauge\n"
            "quorin_last_report_timestamp_seconds 0\n");

  // A completed step records the clock's Unix time and writes the figures after the status
  // families.
  ASSERT_TRUE(WriteMetricsFile(platform, path, true, state).ok());
  // Read after the write and before the clock moves, so it is the time the completed step took as
  // its last success.
  const int64_t first = platform.UnixTime();
  EXPECT_EQ(first, 1778581800);  // 2026-05-12 10:30:00, the fake's clock as UTC
  EXPECT_EQ(Samples(platform.files[path], "quorin_report_success"), "quorin_report_success 1\n");
  EXPECT_EQ(Samples(platform.files[path], "quorin_checkouts"), "quorin_checkouts{} 1\n");

  // Sixty seconds later a failed step keeps the earlier timestamp and drops the figures again.
  platform.Advance(60000);
  ASSERT_TRUE(WriteMetricsFile(platform, path, false, state).ok());
  EXPECT_EQ(Samples(platform.files[path], "quorin_last_report_timestamp_seconds"),
            "quorin_last_report_timestamp_seconds " + std::to_string(first) + "\n");
  EXPECT_EQ(Samples(platform.files[path], "quorin_checkouts"), "");
}

TEST(MetricsFile, AFileThatCannotBeWrittenFailsAndKeepsTheOldOne) {
  FakePlatform platform;
  platform.MakeDirectories("C:\\metrics");
  const std::string path = "C:\\metrics\\quorin.prom";
  platform.PutFile(path, "old");
  // Every path fails to write, including the temporary file beside the .prom file, so the
  // replacement never happens and "old" stays.
  platform.fail_write = [](const std::string&) { return true; };
  MetricsState state;
  EXPECT_FALSE(WriteMetricsFile(platform, path, true, state).ok());
  EXPECT_EQ(platform.files[path], "old");
  // A directory that was never made fails too, since the fake writes only into existing
  // directories.
  EXPECT_FALSE(WriteMetricsFile(platform, "C:\\missing\\quorin.prom", true, state).ok());
}

}  // namespace
}  // namespace quorin
