#ifndef QUORIN_REPORT_USAGE_TABLES_H_
#define QUORIN_REPORT_USAGE_TABLES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "report/feature_table.h"
#include "report/start_table.h"
#include "report/text_store.h"
#include "text/calendar.h"
#include "text/text.h"

namespace quorin {

// A text of a record. It points into one of the tables' own TextStores (the
// line it was read from, copied there once), into the built-in feature table, into
// the checkout starts (StartCache), or at a literal; it never owns its
// bytes. A field of the tables' stores is valid
// until the tables are reset for the next report: whatever keeps a field
// longer copies it. Code that fills a record with a text of its own making
// keeps the text in one of the tables' stores first; a temporary string cannot be
// made a field at all, as its bytes would go with it.
class Field : public std::string_view {
 public:
  constexpr Field() = default;
  constexpr Field(std::string_view text) : std::string_view(text) {}  // NOLINT: implicit
  constexpr Field(const char* text) : std::string_view(text) {}       // NOLINT: implicit
  constexpr Field(const char* text, size_t size) : std::string_view(text, size) {}
  Field(const std::string&) = delete;
};

// What one member of a licence server says of itself: "host1: license
// server UP (MASTER) v11.18.2" gives Host "host1" and State "UP (MASTER)
// v11.18.2"; "host3: Cannot connect to license server system. (...)" keeps
// the whole text after the host.
struct MemberState {
  Field Host;   // as the line writes it
  Field State;
};

// What one vendor daemon of a server says: "adskflex: UP v11.18.2".
struct VendorState {
  Field Vendor;  // "adskflex"
  Field State;   // "UP v11.18.2", or why it is down
};

// One licence server of the report.
struct ServerRecord {
  Field HostName;     // upper case; "???" when its lines do not agree
  Field Port;         // "000" whenever HostName is "???"
  Field LicenseFile;
  Field Spare;        // never set, never shown
  // The state lines tied to this server, in report order. A redundant
  // server's members each have their own line. (Initialised here, so that a
  // record written as its first four texts is still complete.)
  std::vector<MemberState> MemberStates{};
  // "lmgrd is not running: ..." or "Error getting status: ...", the lines
  // as the report writes them, joined by "; " when there are several.
  Field StatusError{};
  std::vector<VendorState> VendorStates{};
};

// One feature ("Users of" line) with its licence counts.
struct FeatureRecord {
  Field FeatureName;    // colons removed; "Bad Feature" when unparsable
  Field ProductNumber;  // first five characters of the feature token
  Field Description;    // product name from the feature table
  Field ServerName;     // HostName of the server read last
  Field Issued;
  Field InUse;
  // The reservation texts run together; "X" on a bad one. Owned, as it
  // grows line by line; nearly always empty, which costs no allocation.
  std::string Reservations;
  double Reserved = 0;        // the numbers the reservation lines begin with, summed
  // True when none of the fields above but Reservations holds a character
  // a page must escape ('"', '&', '<', '>'), as its line was found to hold
  // none: the page then copies the fields as they stand.
  bool Plain = false;
  Field Expiry{};  // of the feature's detail line ("15-dec-2026"); may be empty
  // Licences asked for by the feature's queued requests ("queued for 2
  // licenses"), summed: what waits for a seat to come free.
  int32_t Queued = 0;
};

// One checked-out licence. The Vault page reuses the table for its rows.
struct CheckoutRecord {
  Field UserName;
  Field UserHost;
  Field Display;
  Field Version;
  Field ServerHost;
  Field ServerPort;
  Field Handle;
  Field StartTime;
  Field Linger;
  Field FeatureName;  // from the feature read last
  Field Description;  // from the feature read last
  Field FeatureServer{};  // the ServerName of the feature read last
  // True when no field holds a character a page must escape, as a
  // FeatureRecord's Plain says; only a line read whole sets it.
  bool Plain = false;
  // The licences the line holds: N of a line ending ", N licenses", else 1.
  // For a queued request, the licences it waits for.
  int32_t Licences = 1;
  // The start in serial seconds, for an order that a page's text of it,
  // in the locale's date form, does not give; 0 without a start.
  int64_t StartSeconds = 0;
};

// The checkout starts read so far, by their date and time as the lines
// write them ("5/12 9:05"). A site's checkouts keep their starts from
// report to report, and its thousands of lines share far fewer starts, so
// each is read and formatted once for as long as the year and the date
// formats stay those it was read with. Its keys and texts are its own: a
// record's start text may point here, and stays valid until the next
// report is read, as every field does.
struct StartCache {
  DateTime now;                    // the clock reading of the last lookup
  int64_t now_seconds = 0;         // the same in serial seconds
  const void* formats = nullptr;   // the date formats of the last lookup
  std::string probe;               // a fixed date in those formats
  uint32_t reading = 0;            // clock readings seen, counted
  size_t used = 0;                 // starts looked up under the current reading
  TextStore texts;
  StartTable starts;
};

// The most records of one kind the tables take from one report: well beyond
// any site's checkouts, so a report is cut short only when something has
// gone badly wrong.
inline constexpr int32_t kMaxRecords = 1000000;

// What one report says. Index 0 of each table is an empty placeholder that
// exists from the reset on; real records stand at 1..count in report order.
// The counter is also the index of the current (newest) record, which the
// parsers work on.
struct UsageTables {
  std::vector<ServerRecord> Servers{1};
  std::vector<FeatureRecord> Features{1};
  std::vector<CheckoutRecord> Checkouts{1};
  // The servers of the server list that the report does not show (see
  // FindUnreportedServers); not part of the report's own records.
  std::vector<ServerRecord> Unreported;
  // The queued requests ("... queued for 1 license"), in report order: a
  // request holds no licence yet, so it is no checkout.
  std::vector<CheckoutRecord> Queued;
  int32_t ServerCount = 0;
  int32_t FeatureCount = 0;
  int32_t CheckoutCount = 0;
  // The most records of one kind the tables take (kMaxRecords; a test may
  // set fewer). A report holding more is read up to the record that no
  // longer fits: Full is then set and the rest of the report is not read,
  // only its checkout lines counted in CheckoutsLeftOut.
  int32_t MaxRecords = kMaxRecords;
  bool Full = false;
  int64_t CheckoutsLeftOut = 0;
  // The texts the records' fields point into.
  TextStore Texts;
  StartCache Starts;
  // The same for the checkout lines, read apart from the rest of the report
  // (on a second thread, for a large report), so that neither reading
  // waits for the other.
  TextStore SecondTexts;
  StartCache SecondStarts;
  // The features' descriptions of the last reports, kept like the starts.
  DescriptionMemo Descriptions;

  ServerRecord& CurrentServer() { return Servers[ServerCount]; }
  FeatureRecord& CurrentFeature() { return Features[FeatureCount]; }
  CheckoutRecord& CurrentCheckout() { return Checkouts[CheckoutCount]; }
};

// Asks the processor to start loading the texts of a record that is about
// to be written out. A table is written in sorted order, so its records'
// texts lie scattered over the text store; loading them a few records
// ahead lets the memory work while the rows before are written.
template <typename Record, typename... Members>
void PrefetchTexts(const Record& record, Members... fields) {
#if defined(__GNUC__)
  (__builtin_prefetch((record.*fields).data()), ...);
#else
  (static_cast<void>(record.*fields), ...);
#endif
}

// How many records ahead of the one written the texts are loaded.
inline constexpr size_t kPrefetchAhead = 8;


// Empties the three tables back to their placeholders, zeroes the counters
// and the count of checkouts left out, and empties the text store: every
// field read before becomes invalid. MaxRecords stays.
void ResetUsageTables(UsageTables& tables);

// Appends an empty record to `table`, one of the tables of `tables`, and
// makes it current by advancing `count`, the table's counter. Fails,
// appending nothing and setting `tables.Full`, when the table already holds
// MaxRecords records.
template <typename Record>
Status AppendRecord(UsageTables& tables, std::vector<Record>& table, int32_t& count) {
  if (count >= tables.MaxRecords) {
    tables.Full = true;
    return Status::Error("the report holds more than " + std::to_string(tables.MaxRecords) +
                         " records of one kind");
  }
  // The table holds records 0..count, so nearly always this appends one.
  if (table.size() == static_cast<size_t>(count) + 1) {
    table.emplace_back();
  } else {
    table.resize(static_cast<size_t>(count) + 2);
  }
  ++count;
  return Status::Ok();
}

}  // namespace quorin

#endif  // QUORIN_REPORT_USAGE_TABLES_H_
