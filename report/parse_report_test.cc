// Whole reports through the five line parsers, routed as the report reader
// routes them, so that the parsers are seen working
// together on the order and shapes of real lmstat output.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "report/checkout_line.h"
#include "report/feature_lines.h"
#include "report/feature_table.h"
#include "report/server_lines.h"
#include "tests/source_tree.h"
#include "text/text.h"

namespace quorin {
namespace {

// What routing a report did besides filling the tables.
struct Routed {
  std::vector<std::string> failed_lines;  // licence-file and checkout lines
  bool table_full = false;
};

bool IsServerStatusLine(std::string_view line) {
  if (!Contains(line, "License server status:")) return false;
  // The port after the first colon must be a positive number.
  return NumericValue(line.substr(line.find(':') + 1)) > 0;
}

// Hands one line to every parser whose trigger it holds, in the reader's
// order. A failed licence-file or checkout line is noted and the report goes
// on; only a full table ends it.
void RouteLine(std::string_view line, const FeatureTable& features, const DateTime& now,
               const DateFormatter& formats, UsageTables& tables, Routed& routed) {
  auto note = [&](const Status& status, bool fatal) {
    if (status.ok()) return;
    routed.failed_lines.emplace_back(line);
    routed.table_full = routed.table_full || fatal;
  };
  if (IsServerStatusLine(line)) note(ParseServerStatusLine(line, tables), true);
  if (Contains(line, "License file(s) on")) note(ParseLicenseFileLine(line, tables), false);
  if (Contains(line, "Users of") && !Contains(line, "Error:")) {
    note(ParseFeatureUsageLine(line, features, tables), true);
  }
  if (Contains(line, "RESERVATION")) ParseReservationLine(line, tables);
  if (Contains(line, ", start ")) {
    // A checkout line that fails after its append keeps its record; only a
    // refused append means the table is full.
    const int16_t before = tables.CheckoutCount;
    Status status = ParseCheckoutLine(line, now, formats, tables);
    note(status, tables.CheckoutCount == before);
  }
}

Routed RouteReport(std::string_view contents, const FeatureTable& features, const DateTime& now,
                   const DateFormatter& formats, UsageTables& tables) {
  Routed routed;
  ResetUsageTables(tables);
  ForEachLine(contents, [&](std::string_view line) {
    if (!routed.table_full) RouteLine(line, features, now, formats, tables, routed);
  });
  return routed;
}

class ParseReportTest : public ::testing::Test {
 protected:
  ParseReportTest() : features_(EmbeddedFeatureTableText()) { platform_.locale = "iso"; }

  Routed Route(const std::string& fixture) {
    const std::filesystem::path path =
        SourceRoot() / "tests" / "fixtures" / "reports" / fixture;
    const std::string contents = ReadBytes(path);
    EXPECT_FALSE(contents.empty()) << "no fixture at " << path.string();
    return RouteReport(contents, features_, platform_.now, platform_, tables_);
  }

  void ExpectServer(int index, const char* host, const char* port, const char* file) {
    SCOPED_TRACE("server " + std::to_string(index));
    const ServerRecord& s = tables_.Servers[index];
    EXPECT_EQ(s.HostName, host);
    EXPECT_EQ(s.Port, port);
    EXPECT_EQ(s.LicenseFile, file);
  }

  void ExpectFeature(int index, const char* code, const char* description, const char* server,
                     const char* issued, const char* in_use) {
    SCOPED_TRACE(std::string("feature ") + code);
    const FeatureRecord& f = tables_.Features[index];
    EXPECT_EQ(f.FeatureName, code);
    EXPECT_EQ(f.ProductNumber, (std::string(code) + ":").substr(0, 5));
    EXPECT_EQ(f.Description, description);
    EXPECT_EQ(f.ServerName, server);
    EXPECT_EQ(f.Issued, issued);
    EXPECT_EQ(f.InUse, in_use);
  }

  void ExpectCheckout(int index, const char* user, const char* display, const char* handle,
                      const char* start, const char* linger, const char* feature) {
    SCOPED_TRACE(std::string("checkout ") + std::to_string(index) + " " + user);
    const CheckoutRecord& c = tables_.Checkouts[index];
    EXPECT_EQ(c.UserName, user);
    EXPECT_EQ(c.Display, display);
    EXPECT_EQ(c.Handle, handle);
    EXPECT_EQ(c.StartTime, start);
    EXPECT_EQ(c.Linger, linger);
    EXPECT_EQ(c.FeatureName, feature);
    EXPECT_EQ(c.Description, tables_.Features[0].FeatureName == feature
                                 ? std::string(tables_.Features[0].Description)
                                 : features_.Describe(feature));
  }

  FakePlatform platform_;
  FeatureTable features_;
  UsageTables tables_;
};

TEST_F(ParseReportTest, TwoAutodeskServersWithPackagesReservationsAndBorrows) {
  Routed routed = Route("adsk_two_servers.txt");
  EXPECT_TRUE(routed.failed_lines.empty()) << routed.failed_lines.front();

  ASSERT_EQ(tables_.ServerCount, 2);
  ExpectServer(1, "ADSK-LIC1", "27000", " C\\Autodesk\\Network License Manager\\adsk-lic1.lic");
  ExpectServer(2, "ADSK-LIC2", "27000", " C\\Autodesk\\Network License Manager\\adsk-lic2.lic");

  // The "(Error: ...)" feature line adds no record.
  ASSERT_EQ(tables_.FeatureCount, 6);
  ExpectFeature(1, "86815AECCOL_T_F", "AEC Collection Package", "ADSK-LIC1", "10", "2");
  ExpectFeature(2, "87545ACD_2022_0F", "AutoCAD 2022", "ADSK-LIC1", "25", "4");
  ExpectFeature(3, "87232INVNTOR_2020_0F", "Autodesk Inventor 2020", "ADSK-LIC1", "5", "3");
  ExpectFeature(4, "87919ACD_2025_0F", "AutoCAD 2025", "ADSK-LIC2", "8", "2");
  ExpectFeature(5, "99999FUTURE_2027_0F", "Feature: 99999FUTURE_2027_0F", "ADSK-LIC2", "1", "0");
  ExpectFeature(6, "87393ACD_2021_0F", "AutoCAD 2021", "ADSK-LIC2", "2", "0");
  EXPECT_EQ(tables_.Features[3].Reservations,
            "    2 RESERVATIONs for GROUP DESIGN    1 RESERVATION for HOST WS-CAD20");
  EXPECT_EQ(tables_.Features[2].Reservations, "");

  // The queued line is no checkout.
  ASSERT_EQ(tables_.CheckoutCount, 9);
  ExpectCheckout(1, "jsmith", "PC12", "301", "2026-05-11 09:05", "", "86815AECCOL_T_F");
  ExpectCheckout(2, "mbrown", "WS-CAD07", "402", "2026-05-12 07:58", "", "86815AECCOL_T_F");
  ExpectCheckout(3, "jsmith", "PC12", "302", "2026-05-11 09:05", "", "87545ACD_2022_0F");
  ExpectCheckout(4, "mbrown", "WS-CAD07", "403", "2026-05-12 07:58", "", "87545ACD_2022_0F");
  ExpectCheckout(5, "akoch", "LAPTOP-AK", "1203", "2026-05-08 14:12", "2026-05-22",
                 "87545ACD_2022_0F");
  ExpectCheckout(6, "pnovak", "WS-CAD11", "1305", "2026-05-07 16:40", "49d8h12m",
                 "87545ACD_2022_0F");
  ExpectCheckout(7, "rlee", "WS-CAD20", "1501", "2026-05-12 08:21", "", "87232INVNTOR_2020_0F");
  ExpectCheckout(8, "Ola.Nordmann", "WS-CAD30", "801", "2026-05-12 06:45", "", "87919ACD_2025_0F");
  ExpectCheckout(9, "cwong", "WS-CAD31", "902", "2026-05-09 23:10", "", "87919ACD_2025_0F");
  EXPECT_EQ(tables_.Checkouts[2].Version, "(v1.0)");
  EXPECT_EQ(tables_.Checkouts[2].ServerHost, "ADSK-LIC1");
  EXPECT_EQ(tables_.Checkouts[9].ServerHost, "adsk-lic2");
  EXPECT_EQ(tables_.Checkouts[9].ServerPort, "27000");
}

TEST_F(ParseReportTest, ATriadReadJustAfterNewYear) {
  platform_.now = {2026, 1, 2, 9, 0, 0};
  Routed routed = Route("adsk_triad_new_year.txt");

  // The triad's licence file names its first member and confirms it. The
  // status line with "port@" is not accepted, so its licence-file line,
  // naming no member of the triad, marks the triad.
  const char triad[] = "SERVER001,27005@SERVER002,27005@SERVER003";
  ASSERT_EQ(tables_.ServerCount, 1);
  ExpectServer(1, "???", "000", " /opt/flexlm/licenses/adsk_server.lic");

  ASSERT_EQ(tables_.FeatureCount, 3);
  ExpectFeature(1, "54600ACD_2008_0F", "AutoCAD 2008", triad, "20", "3");
  ExpectFeature(2, "51200ACD_2007_0F", "AutoCAD 2007", triad, "10", "0");
  ExpectFeature(3, "ACAD", "Feature: ACAD", "???", "1", "1");
  // After the "(Error: ...)" line, reservations and checkouts go to the
  // feature before it.
  EXPECT_EQ(tables_.Features[2].Reservations, "    1 RESERVATION for USER dora");

  // The "/:0.0" display takes the server host with it: that line fails and
  // keeps what it read before.
  ASSERT_EQ(routed.failed_lines.size(), 1u);
  EXPECT_NE(routed.failed_lines[0].find("anna"), std::string::npos);
  ASSERT_EQ(tables_.CheckoutCount, 4);
  const CheckoutRecord& anna = tables_.Checkouts[1];
  EXPECT_EQ(anna.UserName, "anna");
  EXPECT_EQ(anna.Display, "7005");
  EXPECT_EQ(anna.ServerHost, "");
  EXPECT_EQ(anna.StartTime, "");
  EXPECT_EQ(anna.FeatureName, "");

  ExpectCheckout(2, "bert", "WS-0042", "202", "2025-12-31 08:15", "", "54600ACD_2008_0F");
  ExpectCheckout(3, "carl", "WS-0043", "303", "2026-01-02 08:59", "2026-01-06", "54600ACD_2008_0F");
  ExpectCheckout(4, "dora", "WS-0044", "404", "2026-01-01 10:00", "", "51200ACD_2007_0F");
}

TEST_F(ParseReportTest, AnEmptyReportLeavesThePlaceholdersAlone) {
  RouteReport("", features_, platform_.now, platform_, tables_);
  EXPECT_EQ(tables_.ServerCount, 0);
  EXPECT_EQ(tables_.FeatureCount, 0);
  EXPECT_EQ(tables_.CheckoutCount, 0);
  EXPECT_EQ(tables_.Servers.size(), 1u);
}

// The published captures in ../shared/samples/lmstat (not part of the
// repository): every one must parse without a crash, and whatever the
// parsers make of a line must stay within the markers they promise.
std::filesystem::path SamplesFolder() {
  return SourceRoot() / ".." / "shared" / "samples" / "lmstat";
}

TEST_F(ParseReportTest, RealSamplesParseWithoutACrash) {
  const std::vector<std::filesystem::path> reports = SampleReports();
  if (reports.empty()) GTEST_SKIP() << "no samples at " << SamplesFolder().string();
  for (const std::filesystem::path& report : reports) {
    SCOPED_TRACE(report.filename().string());
    Routed routed = RouteReport(ReadBytes(report), features_, platform_.now, platform_, tables_);
    EXPECT_FALSE(routed.table_full);
    for (int i = 1; i <= tables_.ServerCount; ++i) {
      EXPECT_EQ(tables_.Servers[i].HostName == "???", tables_.Servers[i].Port == "000");
    }
    for (int i = 1; i <= tables_.FeatureCount; ++i) {
      const FeatureRecord& f = tables_.Features[i];
      if (f.FeatureName != "Bad Feature") {
        EXPECT_FALSE(f.Description.empty()) << f.FeatureName;
      }
    }
    int failed_checkouts = 0;
    for (const std::string& line : routed.failed_lines)
      failed_checkouts += Contains(line, ", start ");
    int started = 0;
    for (int i = 1; i <= tables_.CheckoutCount; ++i)
      started += !tables_.Checkouts[i].StartTime.empty();
    EXPECT_EQ(started + failed_checkouts, tables_.CheckoutCount);
    std::cout << "  " << report.filename().string() << ": " << tables_.ServerCount << " servers, "
              << tables_.FeatureCount << " features, " << tables_.CheckoutCount << " checkouts, "
              << routed.failed_lines.size() << " lines failed\n";
    for (const std::string& line : routed.failed_lines) std::cout << "    failed: " << line << "\n";
  }
  EXPECT_FALSE(reports.empty());
}

TEST_F(ParseReportTest, TheAutoCadSampleIsNamedFromTheTable) {
  const std::filesystem::path sample =
      SamplesFolder() / "unidentified_idx27907107977_adsk_acd2017-2020_snippet.txt";
  std::error_code error;
  if (!std::filesystem::exists(sample, error)) GTEST_SKIP() << "no sample at " << sample.string();
  Routed routed = RouteReport(ReadBytes(sample), features_, platform_.now, platform_, tables_);
  EXPECT_TRUE(routed.failed_lines.empty());
  ASSERT_GE(tables_.FeatureCount, 4);
  EXPECT_EQ(tables_.Features[1].FeatureName, "87224ACD_2020_0F");
  EXPECT_EQ(tables_.Features[1].Description, "AutoCAD 2020");
  for (int i = 1; i <= tables_.CheckoutCount; ++i) {
    EXPECT_EQ(tables_.Checkouts[i].ServerHost, "WSERVICES");
    EXPECT_EQ(tables_.Checkouts[i].Description.rfind("AutoCAD 20", 0), 0u);
  }
}

// The record of `table` (from index 1) whose `field` is `value`, or null.
template <typename Record>
const Record* Find(const std::vector<Record>& table, Field Record::*field,
                   const std::string& value) {
  for (size_t i = 1; i < table.size(); ++i) {
    if (table[i].*field == value) return &table[i];
  }
  return nullptr;
}

// The same, as a reference: the placeholder, with a failure, when none is.
template <typename Record>
const Record& Expect(const std::vector<Record>& table, Field Record::*field,
                     const std::string& value) {
  const Record* found = Find(table, field, value);
  EXPECT_NE(found, nullptr) << "no record with " << value;
  return found ? *found : table[0];
}

class ParseSampleTest : public ParseReportTest {
 protected:
  // Routes the published sample `name`; false when the samples are not at hand.
  bool RouteSample(const char* name) {
    const std::filesystem::path sample = SamplesFolder() / name;
    std::error_code error;
    if (!std::filesystem::exists(sample, error)) return false;
    routed_ = RouteReport(ReadBytes(sample), features_, platform_.now, platform_, tables_);
    return true;
  }

  const CheckoutRecord& Checkout(const std::string& handle) {
    return Expect(tables_.Checkouts, &CheckoutRecord::Handle, handle);
  }

  const FeatureRecord& Feature(const std::string& code) {
    return Expect(tables_.Features, &FeatureRecord::FeatureName, code);
  }

  Routed routed_;
};

// Three redundant servers, features with a dozen reservation lines each, and
// checkout lines with two names or with names that hold blanks.
TEST_F(ParseSampleTest, TheTriadSampleKeepsItsServerAndTotalsItsReservations) {
  if (!RouteSample("mjtrangoni_flexlm_exporter_app1.txt")) GTEST_SKIP() << "no samples";
  EXPECT_TRUE(routed_.failed_lines.empty());
  const char triad[] = "HOST-1.DOMAIN.NET,27002@HOST2.DOMAIN.NET,27002@HOST3.DOMAIN.NET";
  ASSERT_EQ(tables_.ServerCount, 1);
  ExpectServer(1, triad, "27002", " /usr/local/flexlm/licenses/license.dat.app1");
  EXPECT_EQ(Feature("feature1").ServerName, triad);
  // 1 + 10 + 48 + 8 + 8 + ... over the feature's eleven reservation lines.
  EXPECT_EQ(Feature("feature1").Reserved, 132);
  EXPECT_EQ(Feature("feature1").Reservations.substr(0, 45),
            "\t1 RESERVATION for HOST HOSTPC11\t10 RESERVATI");

  const CheckoutRecord& two_names = Checkout("6707");
  EXPECT_EQ(two_names.UserName, "user11");
  EXPECT_EQ(two_names.UserHost, "server19");
  EXPECT_EQ(two_names.Display, "server19");
  EXPECT_EQ(two_names.Version, "(v61.3)");
  EXPECT_EQ(two_names.ServerHost, "host3.domain.net");
  EXPECT_EQ(two_names.StartTime, "2026-02-26 22:21");

  const CheckoutRecord& blanks = Checkout("4611");
  EXPECT_EQ(blanks.UserName, "John");
  EXPECT_EQ(blanks.UserHost, "Doe");
  EXPECT_EQ(blanks.Display, "John_D \"U,K$`Ct`0'\"C iQwgGsne<&!");
  EXPECT_EQ(blanks.FeatureName, "feature100");
  EXPECT_EQ(blanks.StartTime, "2025-07-07 15:17");
}

// A user name with a blank, borrows after ", N licenses", an uncounted feature.
TEST_F(ParseSampleTest, TheIxiaSampleReadsItsUserWithABlankAndItsBorrows) {
  if (!RouteSample("FaraSeer_lmstat_log_parser_ixia_linger.txt")) GTEST_SKIP() << "no samples";
  EXPECT_TRUE(routed_.failed_lines.empty());
  const CheckoutRecord& fae = Checkout("2408");
  EXPECT_EQ(fae.UserName, "Quantenna FAE4");
  EXPECT_EQ(fae.UserHost, "LAPTOP-Q6ADI2G2");
  EXPECT_EQ(fae.Display, "LAPTOP-Q6ADI2G2");
  EXPECT_EQ(fae.Version, "(v2010.1008)");
  EXPECT_EQ(fae.ServerHost, "license-server-17");
  EXPECT_EQ(fae.ServerPort, "31495");
  EXPECT_EQ(fae.StartTime, "2025-09-24 05:34");
  EXPECT_EQ(fae.Linger, "2025-09-26");
  EXPECT_FALSE(fae.FeatureName.empty());
  // ", 50 licenses (linger: 2597820)": 30 days and a bit after 17 September.
  EXPECT_EQ(Checkout("3801").Linger, "2025-10-17");

  const FeatureRecord& uncounted = Feature("IXFEATURE");
  EXPECT_EQ(uncounted.Issued, "uncounted");
  EXPECT_EQ(uncounted.InUse, "");
  EXPECT_EQ(uncounted.ServerName, "LICENSE-SERVER-17");
  EXPECT_EQ(Find(tables_.Features, &FeatureRecord::FeatureName, std::string("Bad Feature")),
            nullptr);
}

TEST_F(ParseSampleTest, UncountedFeaturesAreFeatures) {
  struct Case {
    const char* sample;
    std::vector<const char*> codes;
  };
  const Case kCases[] = {
      {"mjtrangoni_flexlm_exporter_app4.txt", {"SERIAL"}},
      {"mjtrangoni_flexlm_exporter_app5.txt",
       {"RoadRunner", "RoadRunner_Asset_Library", "RoadRunner_Scenario",
        "RoadRunner_HD_Scene_Builder"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.sample);
    if (!RouteSample(c.sample)) GTEST_SKIP() << "no samples";
    EXPECT_EQ(Find(tables_.Features, &FeatureRecord::FeatureName, std::string("Bad Feature")),
              nullptr);
    for (const char* code : c.codes) {
      SCOPED_TRACE(code);
      EXPECT_EQ(Feature(code).Issued, "uncounted");
      EXPECT_EQ(Feature(code).ProductNumber, std::string(code).substr(0, 5));
    }
  }
  // The checkout under SERIAL is filed under it.
  ASSERT_TRUE(RouteSample("mjtrangoni_flexlm_exporter_app4.txt"));
  EXPECT_EQ(Checkout("1090").FeatureName, "SERIAL");
}

}  // namespace
}  // namespace quorin
