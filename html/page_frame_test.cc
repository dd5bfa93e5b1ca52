/*
 * Tests for the page frame. Each head is built through a FakePlatform whose locale picks the date
 * and time forms. Some tests compare the head byte for byte. Others count the navigation class
 * markers or cut out the status text and the navigation table by substring search. The help and
 * initial USERS pages are read from the data files in the source tree and compared with generated
 * heads, so the bars match when moving between pages.
 */
#include "html/page_frame.h"

#include <fstream>
#include <sstream>

#include "gtest/gtest.h"
#include "platform/fake_platform.h"
#include "tests/source_tree.h"
#include "text/text.h"

namespace quorin {
namespace {

// The date is the seventh blank-separated word and the time the eighth; under the "us" locale this
// banner shows as "10/15/2020 3:45:00 PM".
constexpr char kBanner[] = "Flexible License Manager status on Thu 10/15/2020 15:45";

// A refused head fails the EXPECT_TRUE here, and value_or("") then lets the caller's comparison
// fail rather than throw on an empty optional.
std::string Head(std::string_view banner, int16_t page, const std::string& locale = "us") {
  FakePlatform platform;
  platform.locale = locale;
  std::optional<std::string> head = PageHead(banner, page, platform);
  EXPECT_TRUE(head.has_value());
  return head.value_or("");
}

// The text between "License status on: " and " </h2>".
std::string StatusShown(const std::string& head) {
  const std::string open = "License status on: ";
  size_t from = head.find(open);
  size_t to = head.find(" </h2>");
  // The "<no status>" marker keeps a missing heading apart from an empty status, which the
  // "Flexible License" case expects.
  if (from == std::string::npos || to == std::string::npos) return "<no status>";
  return head.substr(from + open.size(), to - from - open.size());
}

TEST(PageHead, IsByteExact) {
  // USERS is the marked cell here. The empty cell before HELP has no CR LF of its own, so HELP's
  // cell follows on the same line.
  const std::string expected =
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
      "License status on: 10/15/2020 3:45:00 PM </h2><table class=\"navigacija\">\r\n"
      "  <tr>\r\n"
      "    <td class=\"navigacija\"> <a href=\"Quorin-Servers.htm\"  class=\"navigacija\">"
      " SERVERS  </a></td>\r\n"
      "    <td class=\"navigacija\"> <a href=\"Quorin-Products.htm\" class=\"navigacija\">"
      " PRODUCTS </a></td>\r\n"
      "    <td class=\"navigacijaaktiven\"> <a href=\"Quorin-Users.htm\"    class=\"navigacija\">"
      " USERS    </a></td>\r\n"
      "    <td class=\"navigacija\"> <a href=\"Quorin-Vault.htm\"    class=\"navigacija\">"
      " VAULT    </a></td>\r\n"
      "    <td></td>"
      "    <td class=\"navigacija\"> <a href=\"Quorin_Help.htm\"     class=\"navigacija\">"
      " HELP     </a></td>\r\n"
      "  </tr>\r\n"
      "</table>\r\n"
      "\r\n";
  EXPECT_EQ(Head(kBanner, kUsersPage), expected);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  // Searching again from one past each hit counts overlapping occurrences too.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

TEST(PageHead, MarksOnlyTheActivePageCell) {
  const char* kTargets[] = {"", "Quorin-Servers.htm", "Quorin-Products.htm", "Quorin-Users.htm",
                            "Quorin-Vault.htm", "Quorin_Help.htm"};
  for (int16_t page = kNoPage; page <= kHelpPage; ++page) {
    SCOPED_TRACE(page);
    std::string head = Head(kBanner, page);
    const std::string active = "<td class=\"navigacijaaktiven\"> <a href=\"";
    EXPECT_EQ(Count(head, active), page == kNoPage ? 0u : 1u);
    // The table, the five links and the cells not marked keep the plain class.
    EXPECT_EQ(Count(head, "class=\"navigacija\""), page == kNoPage ? 11u : 10u);
    if (page != kNoPage) {
      // kTargets is indexed by page number; its empty first entry is never used, since kNoPage
      // skips this check.
      EXPECT_NE(head.find(active + kTargets[page] + "\""), std::string::npos);
    }
  }
}

TEST(PageHead, RefusesAnActivePageOutsideTheBar) {
  FakePlatform platform;
  // Page 6 is HISTORY, refused because its button is not shown; 32767 is the largest int16_t.
  for (int16_t page : {-1, 6, 32767}) {
    SCOPED_TRACE(page);
    EXPECT_FALSE(PageHead(kBanner, page, platform).has_value());
  }
}

TEST(PageHead, ShowsTheBannerDateAndTimeInTheLocaleForms) {
  struct Case {
    const char* banner;
    const char* locale;
    const char* shown;
  };
  // Carry-over examples: month 13 of 2024 becomes January 2025, and day 0 of March 2024 becomes
  // February 29, as 2024 is a leap year. Only an exact midnight drops the time; 0:00:01 still
  // shows "12:00:01 AM".
  const Case kCases[] = {
      {kBanner, "iso", "2020-10-15 15:45:00"},
      {"Flexible License Manager status on Mon 2/10/2025 11:26:07", "iso", "2025-02-10 11:26:07"},
      // Midnight shows the date alone.
      {"Flexible License Manager status on Mon 2/10/2025 0:00", "us", "2/10/2025"},
      {"Flexible License Manager status on Mon 2/10/2025 00:00:00", "iso", "2025-02-10"},
      {"Flexible License Manager status on Mon 2/10/2025 0:00:01", "us", "2/10/2025 12:00:01 AM"},
      // Out-of-range months and days carry over.
      {"Flexible License Manager status on Mon 13/1/2024 8:05", "iso", "2025-01-01 08:05:00"},
      {"Flexible License Manager status on Mon 3/0/2024 8:05", "iso", "2024-02-29 08:05:00"},
      // Text after the eighth word does not matter.
      {"Flexible License Manager status on Mon 2/10/2025 11:26 extra words", "iso",
       "2025-02-10 11:26:00"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.banner);
    EXPECT_EQ(StatusShown(Head(c.banner, kServersPage, c.locale)), c.shown);
  }
}

// However odd the banner, every page still gets its head; the date and time
// words are then shown as they stand.
TEST(PageHead, ShowsTheWordsOfAnUnreadableBannerAsTheyStand) {
  struct Case {
    const char* banner;
    const char* shown;
  };
  // The last case shows that the unread words are HTML-escaped, so "<b>&amp;" appears as
  // "&lt;b&gt;&amp;amp;".
  const Case kCases[] = {
      // Two blanks make an empty word, so the date is the eighth word.
      {"Flexible License Manager status on  Thu 10/15/2020 15:45", "Thu 10/15/2020"},
      {"Flexible License Manager status on Thu 10/15/2020", "10/15/2020"},
      {"Flexible License", ""},
      {"Flexible License Manager status on Thu 10/15 15:45", "10/15 15:45"},
      {"Flexible License Manager status on Thu 10/x/2020 15:45", "10/x/2020 15:45"},
      {"Flexible License Manager status on Thu 10/15/40000 15:45", "10/15/40000 15:45"},
      {"Flexible License Manager status on Thu 10/15/2020 25:45", "10/15/2020 25:45"},
      {"Flexible License Manager status on Thu 10/15/2020 15:45pm", "10/15/2020 15:45pm"},
      {"Flexible License Manager status on Thu <b>&amp; \"x\"", "&lt;b&gt;&amp;amp; &quot;x&quot;"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.banner);
    std::string head = Head(c.banner, kVaultPage);
    EXPECT_EQ(StatusShown(head), c.shown);
    // An unreadable status must not cost the head its marked VAULT cell.
    EXPECT_NE(head.find("navigacijaaktiven\"> <a href=\"Quorin-Vault.htm\""), std::string::npos);
  }
}

// The HISTORY button sits after VAULT and before the empty cell and HELP,
// and adds nothing else: the head without it is the head with it minus
// that one cell.
TEST(PageHead, HistoryButtonIsOneMoreCellBeforeHelp) {
  FakePlatform platform;
  const std::string cell =
      "    <td class=\"navigacija\"> <a href=\"Quorin-History.htm\"  class=\"navigacija\">"
      " HISTORY  </a></td>\r\n";
  for (int16_t page = kNoPage; page <= kHelpPage; ++page) {
    SCOPED_TRACE(page);
    std::string plain = PageHead(kBanner, page, platform).value_or("");
    // The fourth argument turns on the HISTORY button; the denials button stays off by default.
    std::string with = PageHead(kBanner, page, platform, true).value_or("");
    EXPECT_EQ(plain.find("HISTORY"), std::string::npos);
    size_t at = with.find(cell);
    ASSERT_NE(at, std::string::npos);
    EXPECT_LT(with.find("Quorin-Vault.htm"), at);
    // The empty cell must start right where the HISTORY cell ends, so nothing sits between them.
    EXPECT_EQ(with.find("    <td></td>"), at + cell.size());
    // Cutting out that one cell must give back the plain head exactly, for every page from kNoPage
    // to kHelpPage.
    EXPECT_EQ(with.substr(0, at) + with.substr(at + cell.size()), plain);
  }
  std::string active = PageHead(kBanner, kHistoryPage, platform, true).value_or("");
  EXPECT_NE(active.find("navigacijaaktiven\"> <a href=\"Quorin-History.htm\""), std::string::npos);
  EXPECT_EQ(Count(active, "navigacijaaktiven"), 1u);
  // Page 7 (DENIALS) is still refused when only the HISTORY button is shown.
  EXPECT_FALSE(PageHead(kBanner, 7, platform, true).has_value());
}

TEST(PageFoot, ClosesBodyAndHtmlOnOneLine) { EXPECT_EQ(PageFoot(), "</body></html>"); }

// The page the browser shows until the first cycle must look like the
// generated USERS page: same head and navigation, only the status differs.
TEST(PageHead, InitialUsersPageCarriesTheGeneratedHead) {
  // ReadBytes gives an empty text when the file is missing, hence the ASSERT with its hint.
  std::string initial = ReadBytes(SourceRoot() / "data/Quorin-Users.htm");
  ASSERT_FALSE(initial.empty()) << "data/Quorin-Users.htm not found next to the sources";
  std::string head = Head(kBanner, kUsersPage);
  const std::string status_open = "License status on: ";
  const std::string status_close = " </h2>";
  // Everything up to the status text must match; only the status itself differs between the stored
  // and the generated page.
  size_t head_open = head.find(status_open) + status_open.size();
  EXPECT_EQ(initial.substr(0, head_open), head.substr(0, head_open));
  // The navigation part runs from " </h2>" to the head's end, and the stored page must hold the
  // same bytes after its own " </h2>".
  std::string nav = head.substr(head.find(status_close));
  size_t initial_close = initial.find(status_close);
  ASSERT_NE(initial_close, std::string::npos);
  EXPECT_EQ(initial.substr(initial_close, nav.size()), nav);
}

// The navigation table of a page: from its opening tag to its end.
std::string NavigationTable(const std::string& page) {
  const size_t from = page.find("<table class=\"navigacija\">");
  const size_t to = page.find("</table>", from);
  if (from == std::string::npos || to == std::string::npos) return "<no table>";
  return page.substr(from, to - from);
}

// The help page's bar is the pages' bar with HELP marked, with and without
// the HISTORY button, so moving between them shows the same bar.
TEST(HelpPageWithHistoryButton, GivesTheHelpPageThePagesBar) {
  FakePlatform platform;
  const std::string help = ReadBytes(SourceRoot() / "data/Quorin_Help.htm");
  ASSERT_FALSE(help.empty()) << "data/Quorin_Help.htm not found next to the sources";
  for (bool history : {false, true}) {
    SCOPED_TRACE(history);
    const std::string head = PageHead(kBanner, kHelpPage, platform, history).value_or("");
    // The stored help page already carries the bar without HISTORY, so it is compared unchanged in
    // the false case.
    const std::string shown = history ? HelpPageWithHistoryButton(help) : help;
    EXPECT_EQ(NavigationTable(shown), NavigationTable(head));
  }
  // Nothing else of the page changes.
  const std::string cell =
      "    <td class=\"navigacija\"> <a href=\"Quorin-History.htm\"  class=\"navigacija\">"
      " HISTORY  </a></td>\r\n";
  const std::string with = HelpPageWithHistoryButton(help);
  const size_t at = with.find(cell);
  ASSERT_NE(at, std::string::npos);
  // As with the heads, removing the one added cell must restore the stored help page byte for
  // byte.
  EXPECT_EQ(with.substr(0, at) + with.substr(at + cell.size()), help);
}

// The DENIALS button comes after HISTORY, on the pages and on the help page.
TEST(HelpPageWithDenialsButton, GivesTheHelpPageThePagesBar) {
  FakePlatform platform;
  const std::string help = ReadBytes(SourceRoot() / "data/Quorin_Help.htm");
  ASSERT_FALSE(help.empty()) << "data/Quorin_Help.htm not found next to the sources";
  for (bool history : {false, true}) {
    SCOPED_TRACE(history);
    const std::string head = PageHead(kBanner, kHelpPage, platform, history, true).value_or("");
    const std::string shown =
        HelpPageWithDenialsButton(history ? HelpPageWithHistoryButton(help) : help);
    EXPECT_EQ(NavigationTable(shown), NavigationTable(head));
  }
  const std::string head = PageHead(kBanner, kDenialsPage, platform, false, true).value_or("");
  EXPECT_NE(head.find("navigacijaaktiven\"> <a href=\"Quorin-Denials.htm\""), std::string::npos);
  // An optional converts to false when empty: DENIALS without its button is refused even with
  // HISTORY shown, and HISTORY without its own button likewise.
  EXPECT_FALSE(PageHead(kBanner, kDenialsPage, platform, true, false));
  EXPECT_FALSE(PageHead(kBanner, kHistoryPage, platform, false, true));
}

TEST(HelpPageWithHistoryButton, LeavesAPageWithoutTheBarAsItIs) {
  // Cases: an empty text, a page with no table, a navigation table with no empty cell, and an
  // empty cell that sits before the table rather than inside it. Each must come back unchanged.
  for (const std::string& page :
       {std::string(), std::string("<html><body>help</body></html>"),
        std::string("<table class=\"navigacija\">\r\n  <tr>\r\n  </tr>\r\n</table>\r\n"),
        std::string("    <td></td>\r\n<table class=\"navigacija\">\r\n</table>\r\n")}) {
    SCOPED_TRACE(page);
    EXPECT_EQ(HelpPageWithHistoryButton(page), page);
  }
}

}  // namespace
}  // namespace quorin
