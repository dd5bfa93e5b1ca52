/*
 * Builds the HTML pieces of the glance page: a sortable Products table with a totals row, the
 * users table rows with the queued checkouts after them, a head with a viewport tag and the time
 * the page was written, and a script. Rows are appended straight onto the page string, and each
 * shown checkout also gets a line in the usage log text. The script reads the span that GlanceHead
 * writes, to warn when the page is more than three periods old. It also adds a filter box and
 * click-to-sort headers to every table of class sortable, keeping rows of class totals at the
 * bottom.
 */
#include "html/glance.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "html/package_rows.h"
#include "html/page_tables.h"
#include "html/usage_log.h"
#include "text/text.h"

namespace quorin {
namespace {

// On a narrow screen the Products rows show Feature, Product, In Use and
// Free first (the style sheet orders the cells of classes k1 to k4).
constexpr char kProductsHeader[] =
    "    <th class=\"k1\">Feature</th>"
    "    <th>Number</th>"
    "    <th>Server</th>"
    "    <th>Issued</th>"
    "    <th>Reserved</th>"
    "    <th class=\"k3\">In Use</th>"
    "    <th class=\"k2\">Product</th>"
    "    <th class=\"k4\">Free</th>"
    "    <th>Used %</th>"
    "    <th>Queued</th>";

// A count stands in the report as digits; anything else (an uncounted
// feature, a line cut short) is none.
bool IsCount(std::string_view text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

// A whole count as text; counts of seats are whole, a fraction is rounded.
std::string Whole(double value) { return std::to_string(std::llround(value)); }

// An empty class writes a bare <tr> rather than an empty class attribute.
void OpenRow(std::string_view row_class, std::string& page) {
  if (row_class.empty()) {
    page += "  <tr>";
    return;
  }
  page += "  <tr class=\"";
  page += row_class;
  page += "\">";
}

// A cell of `pieces` run together and escaped, its opening tag carrying
// `attributes` (" class=\"k1\"", or none).
void AddCell(std::initializer_list<std::string_view> pieces, std::string& page,
             std::string_view attributes = {}) {
  page += "    <td";
  page += attributes;
  page += '>';
  for (std::string_view piece : pieces) AppendEscaped(page, piece);
  page += "</td>";
}

// What a feature's row shows beyond the plain columns.
struct SeatFigures {
  // When false, every other figure stays 0 and the seat cells are left blank.
  bool counted = false;  // Issued and In Use are numbers
  double issued = 0;
  double in_use = 0;
  double reserved = 0;
  double queued = 0;

  // Clamped at 0: 10 issued, 8 in use and 4 reserved gives 0, not -2.
  double Free() const { return std::max(0.0, issued - in_use - reserved); }
  // A counted feature with no seat left gets the row class full.
  bool Full() const { return counted && Free() == 0; }
  // In Use of Issued in whole percent; empty when nothing is issued.
  std::string UsedPercent() const {
    if (!counted || issued <= 0) return std::string();
    // For example, 2 in use of 3 issued gives 66.67, which rounds to "67%".
    return Whole(in_use / issued * 100) + "%";
  }
};

SeatFigures FiguresOf(const FeatureRecord& f) {
  SeatFigures figures;
  figures.counted = IsCount(f.Issued) && IsCount(f.InUse);
  // An uncounted feature also keeps reserved and queued at 0, so it adds nothing to the totals.
  if (!figures.counted) return figures;
  figures.issued = NumericValue(f.Issued);
  figures.in_use = NumericValue(f.InUse);
  figures.reserved = f.Reserved;
  figures.queued = f.Queued;
  return figures;
}

// Free (`free`), Used % and Queued, empty for an uncounted feature.
void AddSeatCells(const SeatFigures& figures, double free, std::string& page) {
  if (!figures.counted) {
    // Three empty cells keep the columns in line with the header. The first keeps class k4, so
    // narrow screens place it as they do for counted rows.
    for (int i = 0; i < 3; ++i) AddCell({}, page, i == 0 ? " class=\"k4\"" : "");
    return;
  }
  // Counted rows round free seats and queued requests to whole numbers.
  AddCell({Whole(free)}, page, " class=\"k4\"");
  AddCell({figures.UsedPercent()}, page);
  AddCell({Whole(figures.queued)}, page);
}

void AppendProductRow(const FeatureRecord& f, const SeatFigures& figures,
                      const ExpiresColumn* expires, std::string& page) {
  OpenRow(figures.Full() ? "full" : "", page);
  AddCell({f.FeatureName}, page, " class=\"k1\"");
  AddCell({f.ProductNumber}, page);
  AddCell({f.ServerName}, page);
  AddCell({f.Issued}, page);
  AddCell({Whole(f.Reserved)}, page);
  AddCell({f.InUse}, page, " class=\"k3\"");
  AddCell({f.Description, " ", f.Reservations}, page, " class=\"k2\"");
  AddSeatCells(figures, figures.Free(), page);
  // The Expires cell comes only when there is a column for it, matching the header that
  // AppendGlanceProductsTable adds for the same pointer.
  if (expires != nullptr) AddCell({ExpiresText(f.Expiry, *expires)}, page);
  page += "  </tr>";
}

// The totals of the counted features, in the columns they sum. Their free
// seats are each feature's summed: a feature over-used by its reservations
// frees none of another's.
void AppendTotalsRow(const SeatFigures& totals, double free, bool expires, std::string& page) {
  OpenRow("totals", page);
  AddCell({"Total"}, page, " class=\"k1\"");
  AddCell({}, page);
  AddCell({}, page);
  AddCell({Whole(totals.issued)}, page);
  AddCell({Whole(totals.reserved)}, page);
  AddCell({Whole(totals.in_use)}, page, " class=\"k3\"");
  AddCell({}, page, " class=\"k2\"");
  // Free comes from the summed per-feature values. Feature A with 10 issued and 12 in use frees 0,
  // and B with 10 issued and 5 in use frees 5, so the total shows 5 where totals.Free() would give
  // 3.
  AddSeatCells(totals, free, page);
  if (expires) AddCell({}, page);
  page += "  </tr>";
}

void AddToTotals(const SeatFigures& figures, SeatFigures& totals, double& free) {
  // Uncounted features are left out of every total.
  if (!figures.counted) return;
  totals.issued += figures.issued;
  totals.in_use += figures.in_use;
  totals.reserved += figures.reserved;
  totals.queued += figures.queued;
  free += figures.Free();
}

void AppendUserRow(const CheckoutRecord& c, std::string_view package, std::string& page) {
  page += "  <tr>";
  AddCell({c.UserName}, page);
  AddCell({c.Display}, page);
  // The start cell sorts by its seconds, not by its shown text.
  AddCell({c.StartTime}, page, " data-sort=\"" + std::to_string(c.StartSeconds) + "\"");
  AddCell({c.Linger}, page);
  AddCell({c.ServerHost}, page);
  AddCell({c.FeatureName}, page);
  AddCell({c.Description, ",", package}, page);
  AddCell({std::to_string(c.Licences)}, page);
  page += "  </tr>";
  page += kCrLf;
}

void AppendQueuedRow(const CheckoutRecord& q, std::string& page) {
  page += "  <tr class=\"queued\">";
  AddCell({q.UserName}, page);
  AddCell({q.Display}, page);
  // Queued rows sort as start 0 and show "/" where a checkout shows its linger.
  AddCell({}, page, " data-sort=\"0\"");
  AddCell({"/"}, page);
  AddCell({q.ServerHost}, page);
  AddCell({q.FeatureName}, page);
  AddCell({q.Description, ","}, page);
  AddCell({std::to_string(q.Licences), " queued"}, page);
  page += "  </tr>";
  page += kCrLf;
}

// The script of GlanceScript, kept readable here: the pages carry it as it
// stands. Plain ES5, so that any browser of the last decade runs it.
constexpr char kScript[] = R"(<script>
(function () {
  var written = document.getElementById("written");
  if (written) {
    var at = Number(written.getAttribute("data-time"));
    var period = Number(written.getAttribute("data-period"));
    if (Date.now() / 1000 - at > 3 * period) {
      var warning = document.createElement("p");
      warning.id = "stale";
      warning.className = "stale";
      warning.appendChild(document.createTextNode(
          "This page has not been updated since " + written.textContent + "."));
      var line = written.parentNode;
      line.parentNode.insertBefore(warning, line.nextSibling);
    }
  }
  function key(cell) {
    var sort = cell.getAttribute("data-sort");
    if (sort !== null) return Number(sort);
    var text = cell.textContent.replace(/^\s+|\s+$/g, "");
    var number = Number(text.replace(/%$/, ""));
    return text !== "" && !isNaN(number) ? number : text.toLowerCase();
  }
  function compare(a, b) {
    if (typeof a !== typeof b) return typeof a === "number" ? -1 : 1;
    return a < b ? -1 : a > b ? 1 : 0;
  }
  function setUp(table) {
    var rows = [], last = [];
    for (var r = 1; r < table.rows.length; r++) {
      (/\btotals\b/.test(table.rows[r].className) ? last : rows).push(table.rows[r]);
    }
    var filter = document.createElement("input");
    filter.type = "search";
    filter.className = "filter";
    filter.placeholder = "Filter";
    table.parentNode.insertBefore(filter, table);
    filter.oninput = function () {
      var wanted = filter.value.toLowerCase();
      for (var i = 0; i < rows.length; i++) {
        var shown = rows[i].textContent.toLowerCase().indexOf(wanted) >= 0;
        rows[i].style.display = shown ? "" : "none";
      }
    };
    var heads = table.rows[0].cells, sorted = -1, direction = 1;
    for (var h = 0; h < heads.length; h++) {
      heads[h].className += " sorts";
      heads[h].onclick = (function (column) {
        return function () {
          direction = sorted === column ? -direction : 1;
          sorted = column;
          var keyed = rows.map(function (row, place) {
            return {row: row, key: key(row.cells[column] || row), place: place};
          });
          keyed.sort(function (a, b) {
            return direction * compare(a.key, b.key) || a.place - b.place;
          });
          var body = rows[0] ? rows[0].parentNode : table;
          rows = keyed.map(function (k) { body.appendChild(k.row); return k.row; });
          for (var t = 0; t < last.length; t++) body.appendChild(last[t]);
        };
      })(h);
    }
  }
  var tables = document.querySelectorAll("table.sortable");
  for (var i = 0; i < tables.length; i++) setUp(tables[i]);
})();
</script>)";

}  // namespace

void AppendGlanceProductsTable(const UsageTables& tables, std::string& page,
                               const ExpiresColumn* expires) {
  page += "<table border=\"1\" class=\"sortable products\">";
  page += "  <tr>";
  page += kProductsHeader;
  if (expires != nullptr) page += "    <th>Expires</th>";
  page += "  </tr>";
  SeatFigures totals;
  totals.counted = true;  // zeros when no feature is counted
  double free = 0;
  // Reads Features from index 1 on, as SumStep does.
  for (size_t i = 1; i < tables.Features.size(); ++i) {
    const FeatureRecord& feature = tables.Features[i];
    const SeatFigures figures = FiguresOf(feature);
    AppendProductRow(feature, figures, expires, page);
    AddToTotals(figures, totals, free);
  }
  AppendTotalsRow(totals, free, expires != nullptr, page);
  page += TableClose();
}

std::string GlanceUsersTableHead() {
  std::string head = MadeSortable(UsersTableHead());
  // Adds a Licences header before the row's last closing tag, to match the licences cell that ends
  // each user row.
  head.insert(head.rfind("  </tr>"), "    <th>Licences</th>");
  return head;
}

void AppendGlanceUsersTableRows(UsageTables& tables, std::string& page, std::string& log_text) {
  // The log text is rebuilt from scratch on each call, so it holds exactly the checkout rows
  // shown.
  log_text.clear();
  std::vector<CheckoutRecord>& checkouts = tables.Checkouts;
  // `rows` is indexed like `checkouts`. A package index of 0 means the row belongs to no package.
  const std::vector<UsersRow> rows = PlacePackages(checkouts);
  PackageNamer packages;
  for (size_t i = 1; i < checkouts.size(); ++i) {
    if (!rows[i].shown) continue;
    CheckoutRecord& checkout = checkouts[i];
    // Stored in the record, so the usage log shows it as well.
    if (checkout.Linger.empty()) checkout.Linger = "/";
    const size_t package = rows[i].package;
    AppendUserRow(checkout, package ? packages.Name(checkouts[package]) : std::string_view(),
                  page);
    AppendLogLine(checkout, log_text);
  }
  // Queued checkouts come after every checkout row and get no log line.
  for (const CheckoutRecord& queued : tables.Queued) AppendQueuedRow(queued, page);
}

std::string MadeSortable(std::string table_html) {
  constexpr std::string_view kPlainOpen = "<table border=\"1\" >";
  const size_t at = table_html.find(kPlainOpen);
  // Only the first plain table opening is replaced. A table without one comes back unchanged.
  if (at != std::string::npos) table_html.replace(at, kPlainOpen.size(), kSortableTableOpen);
  return table_html;
}

std::string GlanceHead(std::string head, std::string_view written, int64_t unix_time,
                       int64_t period_seconds) {
  const size_t end = head.find("</head>");
  if (end != std::string::npos) {
    // The viewport tag goes in before </head>. A head without that closing tag gets no viewport
    // tag, but the written line is still appended.
    head.insert(end, std::string("    <meta name=\"viewport\" content=\"width=device-width, "
                                 "initial-scale=1\">") +
                         kCrLf);
  }
  // The span's id, data-time and data-period are what the script reads to tell a stale page. The
  // written text is escaped, since it is shown as text.
  head += "<p class=\"written\">Written <span id=\"written\" data-time=\"" +
          std::to_string(unix_time) + "\" data-period=\"" + std::to_string(period_seconds) +
          "\">" + HtmlEscape(written) + "</span></p>" + kCrLf;
  return head;
}

std::string GlanceScript() {
  std::string script;
  for (const char* c = kScript; *c != '\0'; ++c) {
    // Each newline becomes CR LF, so the script's lines end like the rest of the page: "a\nb"
    // becomes "a\r\nb".
    if (*c == '\n') script += '\r';
    script += *c;
  }
  return script + kCrLf;
}

}  // namespace quorin
