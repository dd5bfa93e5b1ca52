#ifndef QUORIN_REPORT_SERVER_LINES_H_
#define QUORIN_REPORT_SERVER_LINES_H_

#include <string_view>

#include "platform/status.h"
#include "report/usage_tables.h"

namespace quorin {

// "License server status: 27000@licsrv1": appends a server record and makes
// it current. A line it cannot read marks the record "???" / "000". Fails
// only when the table is full.
Status ParseServerStatusLine(std::string_view line, UsageTables& tables);

// "License file(s) on licsrv1: C:\licenses\site.lic:": confirms the current
// server and stores its licence file, or marks it "???" / "000" when the
// line names another host. A server row of redundant servers
// ("A,27000@B,27000@C") is confirmed by the licence file of any member.
// Fails on a line of fewer than four tokens, leaving the record unchanged.
Status ParseLicenseFileLine(std::string_view line, UsageTables& tables);

}  // namespace quorin

#endif  // QUORIN_REPORT_SERVER_LINES_H_
