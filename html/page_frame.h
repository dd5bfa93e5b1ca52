#ifndef QUORIN_HTML_PAGE_FRAME_H_
#define QUORIN_HTML_PAGE_FRAME_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/calendar.h"

namespace quorin {

// Page numbers of the navigation bar.
enum Page : int16_t { kNoPage = 0, kServersPage = 1, kProductsPage = 2, kUsersPage = 3,
                      kVaultPage = 4, kHelpPage = 5, kHistoryPage = 6, kDenialsPage = 7 };

// The head of every page: document type, 30-second refresh, style sheet,
// title, banner, the licence status date and time read from the report's
// banner line `status_line`, and the navigation bar with `active_page`
// marked. Ends with CR LF. A banner whose date or time cannot be read still
// gives the head, with its date and time words shown as they stand. With
// `history_button` the bar also links the HISTORY page, after VAULT and
// before HELP; without it the head is the same as it ever was. With
// `denials_button` the DENIALS page follows, before HELP too. Empty only
// when `active_page` is outside 0..5 and is not the page of a button shown.
std::optional<std::string> PageHead(std::string_view status_line, int16_t active_page,
                                    const DateFormatter& formats, bool history_button = false,
                                    bool denials_button = false);

// "</body></html>", no line end.
std::string PageFoot();

// The help page `help_page` with the HISTORY button added to its navigation
// bar as the pages have it when the history is on: after VAULT, before the
// gap that sets HELP apart. A help page without that bar (the first
// navigation table's empty cell) is returned as it is.
std::string HelpPageWithHistoryButton(std::string_view help_page);

// The same for the DENIALS button, which goes last before the gap (after
// HISTORY when that is there).
std::string HelpPageWithDenialsButton(std::string_view help_page);

}  // namespace quorin

#endif  // QUORIN_HTML_PAGE_FRAME_H_
