#include "html/page_frame.h"

#include <array>
#include <vector>

#include "text/text.h"

namespace quorin {
namespace {

constexpr char kHeadTop[] =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
    "<html>\r\n"
    "<head>\r\n"
    "    <meta http-equiv=\"refresh\" content=\"30\" />\r\n"
    "    <meta http-equiv=\"Content-type\" content=\"text/html; charset=iso-1250-2\" />\r\n"
    "    <link href=\"mnu_radaz.css\" rel=\"stylesheet\" type=\"text/css\">\r\n"
    "    <title>Quorin - licence server monitor - Quorin_Help.htm</title>\r\n"
    "</head>\r\n"
    "\r\n"
    "\r\n"
    "<body>\r\n"
    "<H1>Quorin, licence server monitor <a href=\"Quorin_Help.htm\" target=\"_blank\">"
    "(help)</a></H1>\r\n"
    "<H2> </H2>\r\n"
    "<br>\r\n"
    "<h2>\r\n"
    "License status on: ";

// The status line's end runs straight into the navigation table.
constexpr char kNavTop[] =
    " </h2><table class=\"navigacija\">\r\n"
    "  <tr>\r\n";

constexpr char kNavBottom[] =
    "  </tr>\r\n"
    "</table>\r\n"
    "\r\n";

// The link part of each navigation cell, spaced so that the cells line up
// in the page source.
constexpr std::array<const char*, 8> kNavTails = {
    "",
    "\"> <a href=\"Quorin-Servers.htm\"  class=\"navigacija\"> SERVERS  </a></td>",
    "\"> <a href=\"Quorin-Products.htm\" class=\"navigacija\"> PRODUCTS </a></td>",
    "\"> <a href=\"Quorin-Users.htm\"    class=\"navigacija\"> USERS    </a></td>",
    "\"> <a href=\"Quorin-Vault.htm\"    class=\"navigacija\"> VAULT    </a></td>",
    "\"> <a href=\"Quorin_Help.htm\"     class=\"navigacija\"> HELP     </a></td>",
    "\"> <a href=\"Quorin-History.htm\"  class=\"navigacija\"> HISTORY  </a></td>",
    "\"> <a href=\"Quorin-Denials.htm\"  class=\"navigacija\"> DENIALS  </a></td>",
};

// A date part of the banner: digits with an optional sign and decimal
// point, blanks around them allowed.
bool IsNumberText(std::string_view text) {
  std::string trimmed = TrimBlanks(text);
  size_t i = (!trimmed.empty() && (trimmed[0] == '+' || trimmed[0] == '-')) ? 1 : 0;
  bool digits = false;
  bool point = false;
  for (; i < trimmed.size(); ++i) {
    char c = trimmed[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

// The banner's date word, month/day/year, as a calendar date.
std::optional<DateTime> ReadBannerDate(std::string_view word) {
  std::vector<std::string> parts = Split(word, '/');
  if (parts.size() < 3) return std::nullopt;
  int16_t numbers[3];
  for (int i = 0; i < 3; ++i) {
    if (!IsNumberText(parts[i])) return std::nullopt;
    std::optional<int16_t> number = RoundToInt16(NumericValue(parts[i]));
    if (!number) return std::nullopt;
    numbers[i] = *number;
  }
  return DateSerial(numbers[2], numbers[0], numbers[1]);
}

// The banner's date and time in the locale's forms; the date alone at
// midnight. Empty when the words cannot be read.
std::optional<std::string> FormatBannerTime(std::string_view date_word,
                                            std::string_view time_word,
                                            const DateFormatter& formats) {
  std::optional<DateTime> when = ReadBannerDate(date_word);
  std::optional<TimeOfDay> time = ParseTimeOfDay(time_word, false);
  if (!when || !time) return std::nullopt;
  when->hour = time->hour;
  when->minute = time->minute;
  when->second = time->second;
  if (time->hour == 0 && time->minute == 0 && time->second == 0) {
    return formats.ShortDate(*when);
  }
  return formats.ShortDate(*when) + " " + formats.LongTime(*when);
}

// The status date and time of the head. A banner that cannot be read still
// gives a head, showing its date and time words as they stand.
std::string StatusText(std::string_view status_line, const DateFormatter& formats) {
  std::vector<std::string> words = Split(status_line, ' ');
  std::string date_word = words.size() > 6 ? words[6] : std::string();
  std::string time_word = words.size() > 7 ? words[7] : std::string();
  std::optional<std::string> shown = FormatBannerTime(date_word, time_word, formats);
  if (shown) return HtmlEscape(*shown);
  if (time_word.empty()) return HtmlEscape(date_word);
  return HtmlEscape(date_word + " " + time_word);
}

void AppendNavigationCell(int16_t page, int16_t active_page, std::string& cells) {
  cells += "    <td class=\"";
  cells += page == active_page ? "navigacijaaktiven" : "navigacija";
  cells += kNavTails[page];
  cells += kCrLf;
}

// The page links, then an empty cell that sets HELP apart.
std::string NavigationCells(int16_t active_page, bool history_button, bool denials_button) {
  std::string cells;
  for (int16_t page = kServersPage; page <= kVaultPage; ++page) {
    AppendNavigationCell(page, active_page, cells);
  }
  if (history_button) AppendNavigationCell(kHistoryPage, active_page, cells);
  if (denials_button) AppendNavigationCell(kDenialsPage, active_page, cells);
  cells += "    <td></td>";
  AppendNavigationCell(kHelpPage, active_page, cells);
  return cells;
}

}  // namespace

std::optional<std::string> PageHead(std::string_view status_line, int16_t active_page,
                                    const DateFormatter& formats, bool history_button,
                                    bool denials_button) {
  const bool shown = (active_page >= kNoPage && active_page <= kHelpPage) ||
                     (active_page == kHistoryPage && history_button) ||
                     (active_page == kDenialsPage && denials_button);
  if (!shown) return std::nullopt;
  return kHeadTop + StatusText(status_line, formats) + kNavTop +
         NavigationCells(active_page, history_button, denials_button) + kNavBottom;
}

std::string PageFoot() { return "</body></html>"; }

namespace {

// `help_page` with the button of `page_button` put just before the gap of its
// navigation bar.
std::string HelpPageWithButton(std::string_view help_page, int16_t page_button) {
  const size_t table = help_page.find("<table class=\"navigacija\">");
  const size_t gap = help_page.find("    <td></td>", table == std::string_view::npos ? 0 : table);
  if (table == std::string_view::npos || gap == std::string_view::npos) {
    return std::string(help_page);
  }
  std::string cell;
  AppendNavigationCell(page_button, kHelpPage, cell);
  std::string page(help_page);
  page.insert(gap, cell);
  return page;
}

}  // namespace

std::string HelpPageWithHistoryButton(std::string_view help_page) {
  return HelpPageWithButton(help_page, kHistoryPage);
}

std::string HelpPageWithDenialsButton(std::string_view help_page) {
  return HelpPageWithButton(help_page, kDenialsPage);
}

}  // namespace quorin
