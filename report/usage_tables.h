#ifndef QUORIN_REPORT_USAGE_TABLES_H_
#define QUORIN_REPORT_USAGE_TABLES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/status.h"

namespace quorin {

// What one member of a licence server says of itself: "host1: license
// server UP (MASTER) v11.18.2" gives Host "host1" and State "UP (MASTER)
// v11.18.2"; "host3: Cannot connect to license server system. (...)" keeps
// the whole text after the host.
struct MemberState {
  std::string Host;   // as the line writes it
  std::string State;
};

// What one vendor daemon of a server says: "adskflex: UP v11.18.2".
struct VendorState {
  std::string Vendor;  // "adskflex"
  std::string State;   // "UP v11.18.2", or why it is down
};

// One licence server of the report.
struct ServerRecord {
  std::string HostName;     // upper case; "???" when its lines do not agree
  std::string Port;         // "000" whenever HostName is "???"
  std::string LicenseFile;
  std::string Spare;        // never set, never shown
  // The state lines tied to this server, in report order. A redundant
  // server's members each have their own line. (Initialised here, so that a
  // record written as its first four texts is still complete.)
  std::vector<MemberState> MemberStates{};
  // "lmgrd is not running: ..." or "Error getting status: ...", the lines
  // as the report writes them, joined by "; " when there are several.
  std::string StatusError{};
  std::vector<VendorState> VendorStates{};
};

// One feature ("Users of" line) with its licence counts.
struct FeatureRecord {
  std::string FeatureName;    // colons removed; "Bad Feature" when unparsable
  std::string ProductNumber;  // first five characters of the feature token
  std::string Description;    // product name from the feature table
  std::string ServerName;     // HostName of the server read last
  std::string Issued;
  std::string InUse;
  std::string Reservations;   // reservation texts run together; "X" on a bad one
  double Reserved = 0;        // the numbers the reservation lines begin with, summed
};

// One checked-out licence. The Vault page reuses the table for its rows.
struct CheckoutRecord {
  std::string UserName;
  std::string UserHost;
  std::string Display;
  std::string Version;
  std::string ServerHost;
  std::string ServerPort;
  std::string Handle;
  std::string StartTime;
  std::string Linger;
  std::string FeatureName;  // copied from the feature read last
  std::string Description;  // copied from the feature read last
  std::string FeatureServer{};  // the ServerName of the feature read last
};

// What one report says. Index 0 of each table is an empty placeholder that
// exists from the reset on; real records stand at 1..count in report order.
// The counter is also the index of the current (newest) record, which the
// parsers work on.
struct UsageTables {
  std::vector<ServerRecord> Servers{1};
  std::vector<FeatureRecord> Features{1};
  std::vector<CheckoutRecord> Checkouts{1};
  int16_t ServerCount = 0;
  int16_t FeatureCount = 0;
  int16_t CheckoutCount = 0;

  ServerRecord& CurrentServer() { return Servers[ServerCount]; }
  FeatureRecord& CurrentFeature() { return Features[FeatureCount]; }
  CheckoutRecord& CurrentCheckout() { return Checkouts[CheckoutCount]; }
};

// The most records of one kind a report may hold.
inline constexpr int16_t kMaxRecords = 32767;

// Empties the three tables back to their placeholders and zeroes the counters.
void ResetUsageTables(UsageTables& tables);

// Appends an empty record to `table` and makes it current by advancing
// `count`, the table's counter. Fails, appending nothing, when the table
// already holds kMaxRecords records.
template <typename Record>
Status AppendRecord(std::vector<Record>& table, int16_t& count) {
  if (count >= kMaxRecords) {
    return Status::Error("the report holds more than 32767 records of one kind");
  }
  ++count;
  table.resize(static_cast<size_t>(count) + 1);
  return Status::Ok();
}

}  // namespace quorin

#endif  // QUORIN_REPORT_USAGE_TABLES_H_
