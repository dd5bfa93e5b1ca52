/*
 * Assembles the metrics text. Server-host and vendor-daemon up gauges, feature counts and per-user
 * checkouts come from the usage tables, and a Vault gauge can be added; together they form a
 * figures string. MetricsText puts the report-success gauge and the last-success timestamp gauge
 * in front of the figures, and includes the figures only when the step completed. WriteMetricsFile
 * stamps last_success on completion and hands the whole text to ReplaceFile.
 */
#include "metrics/metrics_file.h"

#include "metrics/exposition.h"
#include "report/server_state.h"
#include "text/text.h"

namespace quorin {
namespace {

using Repeats = GaugeFamily::Repeats;

// A count stands in the report as digits; anything else (an uncounted
// feature, a line cut short) gives no sample.
bool IsCount(std::string_view text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

// A host of a server is up when a state line of its own says so. A server
// of one host takes every line tied to it, also one that names the host
// otherwise.
bool MemberUp(const ServerRecord& server, const ServerMember& member, bool lone) {
  // With lone true, host names are not compared, so a one-host server is up on any UP state line
  // it has. Otherwise only lines whose host matches, ignoring case, count.
  for (const MemberState& line : server.MemberStates) {
    if ((lone || EqualsNoCase(line.Host, member.Host)) && SaysUp(line.State)) return true;
  }
  return false;
}

void AddServer(const ServerRecord& server, GaugeFamily& hosts, GaugeFamily& vendors) {
  const std::vector<ServerMember> members = ServerMembers(server);
  for (const ServerMember& member : members) {
    hosts.Add({{"server", member.Host}, {"port", member.Port}},
              MemberUp(server, member, members.size() == 1));
  }
  for (const VendorState& vendor : server.VendorStates) {
    // Vendor daemons are labelled by the server's HostName, not by each member host.
    vendors.Add({{"server", server.HostName}, {"vendor", vendor.Vendor}}, SaysUp(vendor.State));
  }
}

// A listed server the report does not show has no state line, so each of
// its hosts is down.
void AppendServers(const UsageTables& tables, const ToUtf8& to_utf8, std::string& out) {
  GaugeFamily hosts(Repeats::kHighest, to_utf8);
  GaugeFamily vendors(Repeats::kHighest, to_utf8);
  // Index 0 of Servers is skipped. The unreported servers add their all-down samples after that,
  // but under kHighest a host already seen up stays at 1.
  for (size_t i = 1; i < tables.Servers.size(); ++i) AddServer(tables.Servers[i], hosts, vendors);
  for (const ServerRecord& server : tables.Unreported) AddServer(server, hosts, vendors);
  hosts.AppendTo("quorin_server_up", "1 when the licence server host says it is UP, else 0.", out);
  vendors.AppendTo("quorin_vendor_daemon_up", "1 when the vendor daemon says it is UP, else 0.",
                   out);
}

// The reserved count goes with the in-use count: both come from a feature
// line read whole.
void AppendFeatures(const UsageTables& tables, const ToUtf8& to_utf8, std::string& out) {
  const size_t features = tables.Features.size();
  // kAdd: two feature lines with the same server, feature and product sum into one sample.
  GaugeFamily issued(Repeats::kAdd, to_utf8, features);
  GaugeFamily in_use(Repeats::kAdd, to_utf8, features);
  GaugeFamily reserved(Repeats::kAdd, to_utf8, features);
  GaugeFamily queued(Repeats::kAdd, to_utf8, features);
  for (size_t i = 1; i < tables.Features.size(); ++i) {
    const FeatureRecord& f = tables.Features[i];
    const std::initializer_list<Label> labels = {
        {"server", f.ServerName}, {"feature", f.FeatureName}, {"product", f.Description}};
    // Issued is checked apart from in-use, so a feature whose in-use field is not a count can
    // still get an issued sample.
    if (IsCount(f.Issued)) issued.Add(labels, NumericValue(f.Issued));
    if (!IsCount(f.InUse)) continue;
    in_use.Add(labels, NumericValue(f.InUse));
    reserved.Add(labels, f.Reserved);
    queued.Add(labels, f.Queued);
  }
  issued.AppendTo("quorin_feature_issued", "Licences of the feature issued.", out);
  in_use.AppendTo("quorin_feature_in_use", "Licences of the feature in use.", out);
  reserved.AppendTo("quorin_feature_reserved", "Licences of the feature reserved.", out);
  queued.AppendTo("quorin_feature_queued", "Licences of the feature asked for by queued requests.",
                  out);
}

void AppendCheckouts(const UsageTables& tables, const ToUtf8& to_utf8, std::string& out) {
  // kAdd sums the licences of several checkouts of one feature by the same user and host into one
  // sample.
  GaugeFamily checkouts(Repeats::kAdd, to_utf8, tables.Checkouts.size());
  for (size_t i = 1; i < tables.Checkouts.size(); ++i) {
    const CheckoutRecord& c = tables.Checkouts[i];
    checkouts.Add({{"server", c.FeatureServer}, {"feature", c.FeatureName}, {"user", c.UserName},
                   {"host", c.UserHost}},
                  c.Licences);
  }
  checkouts.AppendTo("quorin_checkouts", "Licences of the feature held by the user and host.",
                     out);
}

}  // namespace

void AppendReportFigures(const UsageTables& tables, const ToUtf8& to_utf8,
                         std::string& figures) {
  AppendServers(tables, to_utf8, figures);
  AppendFeatures(tables, to_utf8, figures);
  AppendCheckouts(tables, to_utf8, figures);
}

void AppendVaultFigures(std::optional<size_t> held, std::string& figures) {
  constexpr std::string_view kName = "quorin_vault_licences";
  AppendGaugeHead(kName, "Licences held on the Vault server today.", figures);
  // Without a held count only the head is written, so the gauge is listed with no sample.
  if (!held) return;
  figures.append(kName).append(" ");
  AppendSampleValue(static_cast<double>(*held), figures);
  figures += '\n';
}

std::string MetricsText(bool completed, int64_t last_success, std::string_view figures) {
  std::string text;
  // The extra 512 bytes make room for the two status gauges ahead of the figures.
  text.reserve(figures.size() + 512);
  AppendGaugeHead("quorin_report_success", "1 when the last report step completed, else 0.",
                  text);
  text += completed ? "quorin_report_success 1\n" : "quorin_report_success 0\n";
  AppendGaugeHead("quorin_last_report_timestamp_seconds",
                  "Unix time of the last completed report step (0: none since the start).", text);
  text += "quorin_last_report_timestamp_seconds ";
  AppendSampleValue(static_cast<double>(last_success), text);
  text += '\n';
  // Figures appear only for a completed step. After a failure the text holds the two status gauges
  // alone, the timestamp still giving the last success.
  if (completed) text += figures;
  return text;
}

Status WriteMetricsFile(Platform& platform, const std::string& path, bool completed,
                        MetricsState& state) {
  // last_success moves only on completion, so a failed step keeps the earlier time.
  if (completed) state.last_success = platform.UnixTime();
  return platform.ReplaceFile(path, MetricsText(completed, state.last_success, state.figures));
}

}  // namespace quorin
