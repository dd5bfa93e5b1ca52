#ifndef QUORIN_HTML_SERVER_STATE_CELL_H_
#define QUORIN_HTML_SERVER_STATE_CELL_H_

#include <string>

#include "report/usage_tables.h"

namespace quorin {

// The text of a server's State cell, unescaped: each member's state as the
// report says it ("UP (MASTER) v11.18.2"), with the host in front
// ("host3: Cannot connect to license server system. ...") when the server
// has several members or lines; then its StatusError; then each vendor
// daemon's name and state ("adskflex UP v11.18.2"). The pieces are joined
// by "; ". Empty when the report said nothing of the server's state.
std::string ServerStateText(const ServerRecord& server);

}  // namespace quorin

#endif  // QUORIN_HTML_SERVER_STATE_CELL_H_
