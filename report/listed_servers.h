#ifndef QUORIN_REPORT_LISTED_SERVERS_H_
#define QUORIN_REPORT_LISTED_SERVERS_H_

#include <string_view>

#include "report/usage_tables.h"

namespace quorin {

// The servers of the "Servers:" list that a report does not show. When the
// one server asked is down, the utility prints no section for it, often
// only "Error getting status: ...": such a server must still be seen on the
// SERVERS page (with its State column) and in the metrics, as down.
//
// The list is read as the utility reads it: servers separated by
// `separator` (';' on Windows, ':' on POSIX), the hosts of a redundant
// server by ',', each host "port@host" or "@host" (blanks and tabs
// ignored). An entry without "@" (a licence file's path) names no host and
// is left out.
//
// A listed server is shown when a server record of the report names one of
// its hosts (letter case ignored, a domain name agreeing with a short one,
// ports agreeing where both are given). The utility names a server as its
// licence file does, which may differ from the list (an address, an alias),
// so when the report holds at least as many servers as the list, every
// listed server is taken as shown: a mismatch of names alone never makes a
// running server look down.
//
// Fills `tables.Unreported` with one record for each listed server not
// shown, in list order: HostName and Port as a status line of the report
// would give them ("LICSRV2", "27000"; a redundant server as
// "A,27000@B,27000@C"), and StatusError holding the report's errors that no
// server took ("Error getting status: ...") or, when there are none, "not in
// the report". Its texts are kept in `tables.Texts`.
void FindUnreportedServers(std::string_view server_list, char separator, UsageTables& tables);

}  // namespace quorin

#endif  // QUORIN_REPORT_LISTED_SERVERS_H_
