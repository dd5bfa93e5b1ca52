#ifndef QUORIN_REPORT_SERVER_STATE_H_
#define QUORIN_REPORT_SERVER_STATE_H_

#include <string_view>
#include <vector>

#include "report/usage_tables.h"

namespace quorin {

// The state lines of a server's section, after its status and licence-file
// lines:
//
//   License server status: 28000@host1,28000@host2,28000@host3
//       License file(s) on host1: /usr/local/flexlm/licenses/license.dat:
//   host1: license server UP v11.13.0
//   host2: license server UP (MASTER) v11.13.0
//   host3: Cannot connect to license server system. (-15,570:115 "...")
//   Vendor daemon status (on host2):
//       adskflex: UP v11.18.2
//
// A server that does not answer at all gets "lmgrd is not running: ..." or
// "Error getting status: ..." instead. Each parser takes one report line as
// read (blanks and tabs around it are ignored), stores what it reads in a
// server record and says whether the line was of its kind; none of them
// fails. A line of another kind leaves the tables alone.

// One host of a server record, with its port.
struct ServerMember {
  std::string_view Host;  // upper case, as HostName holds it
  std::string_view Port;
};

// The hosts a record lists: its HostName, or for a redundant server
// ("A,27000@B,27000@C") each host in turn, the first with the record's Port
// and the others with the port before their "@". Views into `server`.
std::vector<ServerMember> ServerMembers(const ServerRecord& server);

// True when a member's or vendor daemon's state says it is up ("UP",
// "UP (MASTER) v11.18.2", "UP v11.7").
bool SaysUp(std::string_view state);

// "lmgrd is not running: ..." or "Error getting status: ...": the line goes
// to the current server's StatusError (the placeholder record when no
// server has been read yet).
bool ParseServerErrorLine(std::string_view line, UsageTables& tables);

// "host: license server UP (MASTER) v11.18.2", "host: Cannot connect to
// license server system. ...": a member state for the record that lists the
// host (letter case ignored; the current record first, then the earlier
// ones from the newest). A line whose host no record lists still goes to
// the current record when its state speaks of the "license server": the
// licence file may name the host otherwise than the server list does.
bool ParseMemberStateLine(std::string_view line, UsageTables& tables);

// "adskflex: UP v11.18.2", "adskflex: The desired vendor daemon is down.
// ...": a vendor daemon state for the current server.
bool ParseVendorStateLine(std::string_view line, UsageTables& tables);

// Tries the three parsers above in that order; true when one took the line.
bool ParseStateLine(std::string_view line, UsageTables& tables);

}  // namespace quorin

#endif  // QUORIN_REPORT_SERVER_STATE_H_
