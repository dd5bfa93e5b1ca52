#!/bin/sh
# Checks what "Glance: 1" adds to the pages, in headless Chromium: a click
# on a column head sorts PRODUCTS and USERS by number, date and text and a
# second click turns the order, the totals row staying last; the filter box
# hides the rows without its text; the stale warning shows on a page whose
# written time is old and not on a fresh one; at 420 px PRODUCTS is no
# wider than the window and its rows begin with Feature, Product, In Use
# and Free. Saves a screenshot of PRODUCTS at 420 px into OUT_DIR.
#
#   tests/browser/check_glance.sh HTML_DIR OUT_DIR
#
# HTML_DIR holds pages written with "Glance: 1". Exit 0 when all pass.

set -u
[ $# -eq 2 ] || { echo "usage: $0 HTML_DIR OUT_DIR" >&2; exit 2; }
HTML_DIR=$1
OUT_DIR=$2
CHROMIUM=${CHROMIUM:-/usr/bin/chromium}
mkdir -p "$OUT_DIR" || exit 2
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quorin-glance.XXXXXX") || exit 2
trap 'rm -rf "$WORK"' EXIT INT TERM
SITE=$WORK/site
mkdir "$SITE"
cp -R "$HTML_DIR"/. "$SITE"/ || exit 2

run_chromium() {
  profile=$(mktemp -d "$WORK/profile.XXXXXX")
  timeout 90 "$CHROMIUM" --headless --no-sandbox --disable-gpu --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$profile" --virtual-time-budget=5000 "$@" 2>>"$WORK/chromium.log"
}

# The checks, run after the page's own script; each appends its problems.
cat > "$WORK/glance.js" <<'JS'
window.addEventListener('load', function () {
  var problems = [];
  function text(cell) { return cell ? cell.textContent.replace(/^\s+|\s+$/g, '') : ''; }
  function column(table, c, key) {
    var values = [];
    for (var r = 1; r < table.rows.length; r++) {
      var row = table.rows[r];
      if (/totals/.test(row.className) || row.style.display === 'none') continue;
      values.push(key(row.cells[c]));
    }
    return values;
  }
  function ordered(values, direction) {
    for (var i = 1; i < values.length; i++) {
      var step = values[i] < values[i - 1] ? -1 : values[i] > values[i - 1] ? 1 : 0;
      if (direction * step < 0) return false;
    }
    return true;
  }
  function checkSort(table, head, key, what) {
    var th = table.rows[0].cells[head];
    th.click();
    if (!ordered(column(table, head, key), 1)) problems.push(what + ' not sorted up');
    th.click();
    if (!ordered(column(table, head, key), -1)) problems.push(what + ' not sorted down');
    var last = table.rows[table.rows.length - 1];
    if (table.querySelector('tr.totals') && !/totals/.test(last.className)) {
      problems.push('the totals row is not last after ' + what);
    }
  }
  function checkFilter(table) {
    var box = table.previousElementSibling;
    if (!box || box.tagName !== 'INPUT') { problems.push('no filter box'); return; }
    var wanted = text(table.rows[1].cells[0]);
    box.value = wanted;
    box.dispatchEvent(new Event('input'));
    var shown = 0, wrong = 0;
    for (var r = 1; r < table.rows.length; r++) {
      if (/totals/.test(table.rows[r].className)) continue;
      if (table.rows[r].style.display === 'none') continue;
      shown++;
      if (table.rows[r].textContent.indexOf(wanted) < 0) wrong++;
    }
    if (shown === 0 || wrong > 0) problems.push('filter "' + wanted + '": ' + shown + ' shown, ' + wrong + ' wrong');
    box.value = '';
    box.dispatchEvent(new Event('input'));
  }
  var page = location.pathname.split('/').pop();
  var table = document.querySelector('table.sortable');
  if (!table) problems.push('no sortable table');
  var number = function (cell) { return Number(text(cell).replace(/%$/, '')) || 0; };
  if (table && /Products/.test(page)) {
    checkSort(table, 3, number, 'Issued');
    checkSort(table, 8, number, 'Used %');
    checkSort(table, 0, function (cell) { return text(cell).toLowerCase(); }, 'Feature');
    checkFilter(table);
  }
  if (table && /Users/.test(page)) {
    checkSort(table, 2, function (cell) { return Number(cell.getAttribute('data-sort')); }, 'Start');
    checkFilter(table);
  }
  var stale = document.getElementById('stale');
  var out = document.createElement('pre');
  out.textContent = 'QUORIN-' + 'GLANCE ' + (problems.length ? 'FAIL ' + problems.join('; ') : 'OK') +
                    ' STALE=' + (stale ? 'yes' : 'no') + '\n';
  document.body.appendChild(out);
});
JS

# At 420 px: the page's width and the order of a Products row's cells. A
# headless window is at least 500 px wide, so the page is shown in a frame
# 420 px wide, which hands the measures to the page around it.
cat > "$SITE/narrow.htm" <<'HTML'
<!DOCTYPE html>
<html><body style="margin:0">
<iframe src="Quorin-Products.htm" style="width:420px;height:900px;border:0"></iframe>
<pre id="out"></pre>
<script>
window.addEventListener('message', function (e) {
  document.getElementById('out').textContent = 'QUORIN-' + 'NARROW ' + e.data;
});
</script>
</body></html>
HTML
cat > "$WORK/narrow.js" <<'JS'
window.addEventListener('load', function () {
  var root = document.documentElement;
  var row = document.querySelector('table.products').rows[1];
  var cells = Array.prototype.slice.call(row.cells).sort(function (a, b) {
    return a.getBoundingClientRect().left - b.getBoundingClientRect().left;
  });
  var first = cells.slice(0, 4).map(function (c) { return c.className || '-'; }).join(',');
  // The four cells are in sight without scrolling.
  if (cells[3].getBoundingClientRect().right > root.clientWidth) first += ',hidden';
  parent.postMessage(root.scrollWidth + ' ' + root.clientWidth + ' ' + first, '*');
});
JS

failures=0
fail() { echo "FAIL $1"; failures=$((failures + 1)); }

# Runs glance.js in a copy of PAGE written, it says, AGE seconds ago.
verdict() {
  page=$1 age=$2
  written=$(($(date +%s) - age))
  sed "s/data-time=\"[0-9]*\"/data-time=\"$written\"/" "$HTML_DIR/$page" > "$SITE/$page"
  { printf '<script>\n'; cat "$WORK/glance.js"; printf '</script>\n'; } >> "$SITE/$page"
  run_chromium --dump-dom "file://$SITE/$page" | sed -n 's/.*QUORIN-GLANCE \(.*\)/\1/p' | head -n 1
  cp "$HTML_DIR/$page" "$SITE/$page"
}

for page in Quorin-Products.htm Quorin-Users.htm; do
  fresh=$(verdict "$page" 0)
  old=$(verdict "$page" 100000)
  case $fresh in
    "OK STALE=no") echo "ok   $page sorts, filters, fresh page without warning" ;;
    *) fail "$page fresh: ${fresh:-no verdict}" ;;
  esac
  case $old in
    *"STALE=yes") echo "ok   $page old page warns" ;;
    *) fail "$page old: ${old:-no verdict}" ;;
  esac
done

page=Quorin-Products.htm
{ cat "$HTML_DIR/$page"; printf '<script>\n'; cat "$WORK/narrow.js"; printf '</script>\n'; } > "$SITE/$page"
sizes=$(run_chromium --window-size=800,900 --dump-dom "file://$SITE/narrow.htm" |
  sed -n 's/.*QUORIN-NARROW \([0-9]*\) \([0-9]*\) \([^<]*\).*/\1 \2 \3/p' | head -n 1)
cp "$HTML_DIR/$page" "$SITE/$page"
run_chromium --window-size=800,900 --screenshot="$OUT_DIR/Quorin-Products-420px.png" \
  "file://$SITE/narrow.htm" > /dev/null
set -- $sizes
if [ $# -ne 3 ] || [ "$1" -gt "$2" ]; then
  fail "$page at 420 px: ${sizes:-no measure}"
elif [ "$3" != "k1,k2,k3,k4" ]; then
  fail "$page at 420 px: the row begins with $3, not Feature, Product, In Use, Free in sight"
else
  echo "ok   $page at 420 px: $1 of $2 px, Feature, Product, In Use, Free first"
fi

[ "$failures" -eq 0 ] || { echo "check_glance: $failures failed" >&2; exit 1; }
echo "check_glance: all pass; screenshots in $OUT_DIR"
