#!/bin/sh
# Loads Quorin's pages in headless Chromium and checks that they render as
# meant: the style sheet applies and marks the active navigation cell, the
# five navigation links lead to files that exist, exactly one cell is marked
# active and it is the page's own, the tables have their rows, and the
# images the style sheet and help page use load. When the directory holds a
# HISTORY page, it is checked as well, every generated page's bar must link
# it, and its charts must be drawn. Saves a screenshot of each page into
# OUT_DIR.
#
#   tests/browser/check_pages.sh HTML_DIR OUT_DIR
#
# HTML_DIR holds the four pages, the help page, the style sheet and the
# images, as the program leaves them. Exit 0 when every page passes.

set -u

usage() {
  echo "usage: $0 HTML_DIR OUT_DIR" >&2
  exit 2
}

[ $# -eq 2 ] || usage
HTML_DIR=$1
OUT_DIR=$2
CHROMIUM=${CHROMIUM:-/usr/bin/chromium}
PAGES="Quorin-Servers.htm Quorin-Products.htm Quorin-Users.htm Quorin-Vault.htm Quorin_Help.htm"

if [ ! -d "$HTML_DIR" ]; then
  echo "check_pages: no directory $HTML_DIR" >&2
  exit 2
fi
if [ ! -x "$CHROMIUM" ]; then
  echo "check_pages: Chromium not found at $CHROMIUM (apt-get install chromium)" >&2
  exit 2
fi
mkdir -p "$OUT_DIR" || exit 2
HISTORY=false
if [ -f "$HTML_DIR/Quorin-History.htm" ]; then
  HISTORY=true
  PAGES="$PAGES Quorin-History.htm"
fi
# With DebugLog on, the DENIALS page and its button; with Expiry on, the
# Expires column of PRODUCTS.
DENIALS=false
if [ -f "$HTML_DIR/Quorin-Denials.htm" ]; then
  DENIALS=true
  PAGES="$PAGES Quorin-Denials.htm"
fi
EXPIRES=false
grep -q '<th>Expires' "$HTML_DIR/Quorin-Products.htm" 2>/dev/null && EXPIRES=true
PAGE_COUNT=$(echo $PAGES | wc -w)

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quorin-browser.XXXXXX") || exit 2
trap 'rm -rf "$WORK"' EXIT INT TERM
SITE=$WORK/site
mkdir "$SITE"
cp -R "$HTML_DIR"/. "$SITE"/ || exit 2

# The check that runs inside each page once it has loaded. It writes its
# verdict into the page, which --dump-dom then prints.
cat > "$WORK/check.js" <<'JS'
(function () {
  var page = decodeURIComponent(location.pathname.split('/').pop());
  var headers = {
    'Quorin-Servers.htm': [3], 'Quorin-Products.htm': [7],
    'Quorin-Users.htm': [7], 'Quorin-Vault.htm': [6], 'Quorin_Help.htm': [],
    'Quorin-History.htm': [10], 'Quorin-Denials.htm': [6, 11]
  };
  if (quorinExpires) headers['Quorin-Products.htm'] = [8];
  // With DebugLog on, HISTORY has its two denial columns.
  if (quorinDenials) headers['Quorin-History.htm'] = [12];
  // With "Glance: 1" PRODUCTS has Free, Used % and Queued (before Expires),
  // USERS Licences.
  if (document.getElementById('written')) {
    headers['Quorin-Products.htm'] = [quorinExpires ? 11 : 10];
    headers['Quorin-Users.htm'] = [8];
  }
  // With the history on, every page links HISTORY, the help page's copy
  // in the HTML directory too.
  var buttons = 5 + (quorinHistory ? 1 : 0) + (quorinDenials ? 1 : 0);
  var images = ['mnu_arrow.gif', 'mnu_blank.gif', 'sl01.png', 'sl02.png'];
  var problems = [];
  var links = [];

  function name(href) { return decodeURIComponent(href.split('/').pop()); }

  function checkNavigation() {
    var bars = document.querySelectorAll('table.navigacija');
    if (bars.length !== 1) { problems.push(bars.length + ' navigation bars'); return; }
    var bar = bars[0];
    var anchors = bar.querySelectorAll('a.navigacija');
    for (var i = 0; i < anchors.length; i++) links.push(name(anchors[i].href));
    if (anchors.length !== buttons) {
      problems.push(anchors.length + ' navigation links, not ' + buttons);
    }
    var active = bar.querySelectorAll('td.navigacijaaktiven');
    var plain = bar.querySelectorAll('td.navigacija');
    if (active.length !== 1) { problems.push(active.length + ' active cells, not 1'); return; }
    if (plain.length !== buttons - 1) {
      problems.push(plain.length + ' plain cells, not ' + (buttons - 1));
    }
    var own = active[0].querySelector('a');
    if (!own || name(own.href) !== page) {
      problems.push('active cell links to ' + (own ? name(own.href) : 'nothing'));
    }
    if (plain.length > 0) checkActiveStandsOut(active[0], plain[0]);
  }

  function checkActiveStandsOut(active, plain) {
    var a = getComputedStyle(active), p = getComputedStyle(plain);
    if (a.backgroundColor === p.backgroundColor && a.backgroundImage === p.backgroundImage &&
        a.fontWeight === p.fontWeight && a.borderTopColor === p.borderTopColor) {
      problems.push('the active cell looks like the others');
    }
    if (a.backgroundColor === 'rgba(0, 0, 0, 0)') problems.push('the active cell has no colour');
  }

  function checkStyleSheet() {
    var body = getComputedStyle(document.body);
    if (body.backgroundColor === 'rgba(0, 0, 0, 0)' && body.marginLeft === '8px') {
      problems.push('the style sheet does not apply');
    }
  }

  function checkTables() {
    var expected = headers[page];
    if (!expected) { problems.push('unknown page ' + page); return; }
    var tables = document.querySelectorAll('table[border="1"]');
    if (tables.length !== expected.length) {
      problems.push(tables.length + ' data tables, not ' + expected.length);
      return;
    }
    for (var t = 0; t < tables.length; t++) {
      var rows = tables[t].rows;
      var cells = rows.length ? rows[0].querySelectorAll('th').length : 0;
      if (cells !== expected[t]) problems.push('table ' + t + ': ' + cells + ' header cells');
      if (tables[t].getBoundingClientRect().height <= 0) problems.push('table ' + t + ' not shown');
      var th = rows.length ? rows[0].querySelector('th') : null;
      if (th && getComputedStyle(th).backgroundImage.indexOf('sl01.png') < 0) {
        problems.push('header cells without their style');
      }
      links.push('ROWS' + t + '=' + rows.length);
    }
  }

  // Each feature row of the HISTORY page carries its chart: an inline SVG
  // of at least 480 x 120 px with the filled peaks and the Issued line, its
  // axis labels (the scale's top value, 0, the window's first and last
  // day) and a titled column per recorded day, and at least one chart
  // shows a peak; with DebugLog on, at least one marks a day with denials.
  function checkCharts() {
    if (page !== 'Quorin-History.htm') return;
    var rows = document.querySelectorAll('table[border="1"] tr');
    var drawn = 0, denied = 0;
    for (var r = 1; r < rows.length; r++) {
      var svg = rows[r].querySelector('td > svg');
      if (!svg) { problems.push('row ' + r + ' has no chart'); continue; }
      var box = svg.getBoundingClientRect();
      if (box.width < 480 || box.height < 120) {
        problems.push('chart ' + r + ' is ' + box.width + ' x ' + box.height);
      }
      var labels = ['ytop', 'ybase', 'xfirst', 'xlast'].filter(function (name) {
        var label = svg.querySelector('text.' + name);
        return !label || !label.textContent || label.getBBox().width <= 0;
      });
      if (labels.length) problems.push('chart ' + r + ' lacks the labels ' + labels.join(', '));
      var day = svg.querySelector('g.days > path > title');
      if (!day || !/^\d{4}-\d\d-\d\d: peak \d+/.test(day.textContent)) {
        problems.push('chart ' + r + ' has no titled day');
      }
      var peak = svg.querySelector('path.peak'), issued = svg.querySelector('path.issued');
      if (!peak || !issued || !svg.querySelector('title')) {
        problems.push('chart ' + r + ' lacks its parts');
        continue;
      }
      if (peak.getAttribute('d') && peak.getBBox().width > 0) drawn++;
      var mark = svg.querySelector('path.denied');
      if (mark && mark.getAttribute('d') && mark.getBBox().width > 0) denied++;
    }
    if (rows.length < 2) problems.push('no feature rows');
    if (drawn === 0) problems.push('no chart draws a peak');
    if (quorinDenials && denied === 0) problems.push('no chart marks a day with denials');
    if (document.querySelector('script:not(#quorin-check-script)')) {
      problems.push('the page holds a script');
    }
    links.push('CHARTS=' + drawn + (quorinDenials ? '/' + denied + 'denied' : ''));
  }

  function loadImage(src) {
    return new Promise(function (done) {
      var image = new Image();
      image.onload = function () {
        if (!(image.naturalWidth > 0)) problems.push(src + ' is empty');
        done();
      };
      image.onerror = function () { problems.push(src + ' does not load'); done(); };
      image.src = src;
    });
  }

  function report() {
    var out = document.createElement('pre');
    out.id = 'quorin-check';
    out.style.display = 'none';
    // The markers are split so that the script's own text never matches.
    var mark = 'QUORIN';
    out.textContent = (problems.length ? mark + '-CHECK-FAIL: ' + problems.join('; ')
                                       : mark + '-CHECK-OK') +
                      '\n' + mark + '-LINKS ' + links.join(' ') + '\n';
    document.body.appendChild(out);
  }

  window.addEventListener('load', function () {
    try {
      checkStyleSheet();
      checkNavigation();
      checkTables();
      checkCharts();
    } catch (e) {
      problems.push('check failed: ' + e);
    }
    Promise.all(images.map(loadImage)).then(report);
  });
})();
JS

# Runs Chromium on one file with a profile of its own; extra flags follow.
run_chromium() {
  profile=$(mktemp -d "$WORK/profile.XXXXXX")
  timeout 90 "$CHROMIUM" --headless --no-sandbox --disable-gpu --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$profile" --virtual-time-budget=5000 "$@" 2>>"$WORK/chromium.log"
}

failures=0
silent=0
for page in $PAGES; do
  if [ ! -f "$HTML_DIR/$page" ]; then
    echo "FAIL $page: missing from $HTML_DIR"
    failures=$((failures + 1))
    continue
  fi
  # The check reads the page's name from its address, so it runs in a copy
  # of the page under the page's own name; the screenshot shows the page as
  # it is.
  cp "$SITE/$page" "$WORK/original"
  { cat "$WORK/original"; printf '<script id="quorin-check-script">\nvar quorinHistory = %s;\nvar quorinDenials = %s;\nvar quorinExpires = %s;\n' "$HISTORY" "$DENIALS" "$EXPIRES"
    cat "$WORK/check.js"; printf '</script>\n'; } \
    > "$SITE/$page"
  run_chromium --dump-dom "file://$SITE/$page" > "$WORK/dom-$page"
  cp "$WORK/original" "$SITE/$page"
  run_chromium --window-size=1280,900 --screenshot="$OUT_DIR/${page%.htm}.png" \
    "file://$SITE/$page" > /dev/null

  verdict=$(grep -o 'QUORIN-CHECK-[A-Z]*[^<]*' "$WORK/dom-$page" | head -n 1)
  problems=""
  case $verdict in
    QUORIN-CHECK-OK*) ;;
    QUORIN-CHECK-FAIL*) problems=${verdict#QUORIN-CHECK-FAIL: } ;;
    *)
      problems="no verdict from the page (did it load? see chromium's messages below)"
      silent=1
      ;;
  esac
  for target in $(sed -n 's/^QUORIN-LINKS //p' "$WORK/dom-$page"); do
    case $target in
      ROWS*|CHARTS*) ;;
      *) [ -f "$HTML_DIR/$target" ] || problems="${problems:+$problems; }link to missing $target" ;;
    esac
  done
  if [ ! -s "$OUT_DIR/${page%.htm}.png" ]; then
    problems="${problems:+$problems; }no screenshot"
  fi
  if [ -n "$problems" ]; then
    echo "FAIL $page: $problems"
    failures=$((failures + 1))
  else
    rows=$(sed -n 's/^QUORIN-LINKS //p' "$WORK/dom-$page" | tr ' ' '\n' | grep -e '^ROWS' -e '^CHARTS' | tr '\n' ' ')
    echo "ok   $page ${rows}"
  fi
done

# At a phone's width the navigation bar wraps and the data tables scroll
# inside the page: the page itself must not be wider than the window.
cat > "$WORK/narrow.js" <<'JS'
window.addEventListener('load', function () {
  var root = document.documentElement, out = document.createElement('pre');
  out.textContent = 'QUORIN-' + 'NARROW ' + root.scrollWidth + ' ' + root.clientWidth + '\n';
  document.body.appendChild(out);
});
JS
for page in Quorin-Users.htm Quorin-Products.htm; do
  [ -f "$HTML_DIR/$page" ] || continue
  { cat "$HTML_DIR/$page"; printf '<script>\n'; cat "$WORK/narrow.js"; printf '</script>\n'; } \
    > "$SITE/$page"
  sizes=$(run_chromium --window-size=500,900 --dump-dom "file://$SITE/$page" |
    sed -n 's/.*QUORIN-NARROW \([0-9]*\) \([0-9]*\).*/\1 \2/p')
  page_width=${sizes%% *} window_width=${sizes##* }
  cp "$HTML_DIR/$page" "$SITE/$page"
  run_chromium --window-size=500,900 --screenshot="$OUT_DIR/${page%.htm}-500px.png" \
    "file://$SITE/$page" > /dev/null
  if [ -z "${window_width:-}" ] || [ "$page_width" -gt "$window_width" ]; then
    echo "FAIL $page at 500 px: the page is ${page_width:-?} px wide in a window of ${window_width:-?} px"
    failures=$((failures + 1))
  else
    echo "ok   $page at 500 px"
  fi
done

if [ "$failures" -gt 0 ]; then
  echo "check_pages: $failures of $PAGE_COUNT pages failed; screenshots in $OUT_DIR" >&2
  if [ "$silent" -eq 1 ]; then
    echo "chromium said:" >&2
    grep -v -e 'dbus' -e 'bytes written to file' "$WORK/chromium.log" | tail -n 20 >&2
  fi
  exit 1
fi
echo "check_pages: all $PAGE_COUNT pages pass; screenshots in $OUT_DIR"
exit 0
