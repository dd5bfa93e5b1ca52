/*
 * Builds the unescaped text of a server's State cell: member states, then the status error, then
 * vendor daemon states, joined by "; ". Each member's host goes in front only when NamesHosts
 * finds more than one member line or member.
 */
#include "html/server_state_cell.h"

#include "report/server_state.h"

namespace quorin {
namespace {

void AddPiece(std::string_view piece, std::string& text) {
  // No separator goes before the first piece, so a server with nothing said yields an empty
  // string.
  if (!text.empty()) text += "; ";
  text += piece;
}

// A lone line of a lone host needs no name: the Name cell gives it.
bool NamesHosts(const ServerRecord& server) {
  return server.MemberStates.size() > 1 || ServerMembers(server).size() > 1;
}

}  // namespace

std::string ServerStateText(const ServerRecord& server) {
  std::string text;
  const bool names_hosts = NamesHosts(server);
  for (const MemberState& member : server.MemberStates) {
    AddPiece(names_hosts ? std::string(member.Host) + ": " + std::string(member.State)
                         : std::string(member.State),
             text);
  }
  if (!server.StatusError.empty()) AddPiece(server.StatusError, text);
  for (const VendorState& vendor : server.VendorStates) {
    AddPiece(std::string(vendor.Vendor) + " " + std::string(vendor.State), text);
  }
  return text;
}

}  // namespace quorin
