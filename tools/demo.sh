#!/usr/bin/env bash
# Runs Quorin for one cycle (Interval 0) in demo/ (or DIR), a program
# directory of its own with the stand-in status utility printing a bundled
# sample report, with the pages at a glance and a month of usage history,
# and tells where the pages are.
#   demo.sh [BUILD_DIR [DIR]]
set -euo pipefail
build="${1:-build/native}"
root="$(cd "$(dirname "$0")/.." && pwd)"
demo="${2:-$root/demo}"
rm -rf "$demo"
mkdir -p "$demo/html"
cp "$build/Quorin" "$build/tools/lmutil" "$demo/"
# The build leaves the support files beside the program, the help page
# naming this version.
for f in Quorin-Users.htm mnu_arrow.gif mnu_blank.gif mnu_radaz.css Quorin_Help.htm sl01.png sl02.png; do
  cp "$build/$f" "$demo/"
done
cp "$root/tools/demo/lmstat-report.txt" "$demo/lmutil-report.txt"

# A licence server's debug log of the last three days, made up here, so
# that the DENIALS page, and HISTORY beside the usage (its 30 days cover
# the log's three), have something to show: each day a few requests
# turned away, one of them a collection asked for just before its product
# got a seat (a raw denial only), and an UNSUPPORTED probe.
debug_log() {
  local full='(Licensed number of users already reached. (-4,342:10054 ""))'
  local back day
  for back in 2 1 0; do
    day=$(date -d "-$back days" +%-m/%-d/%Y)
    printf '00:00:01 (lmgrd) TIMESTAMP %s\r\n' "$day"
    printf '08:12:03 (adskflex) OUT: "87224ACD_2020_0F" anna@CAD-WS01\r\n'
    printf '08:40:10 (adskflex) DENIED: "87224ACD_2020_0F" bruno@CAD-WS02  %s\r\n' "$full"
    printf '08:41:30 (adskflex) DENIED: "64300ACD_F" carla@CAD-WS03  %s\r\n' "$full"
    printf '08:41:31 (adskflex) OUT: "87393ACD_2021_0F" carla@CAD-WS03\r\n'
    printf '09:05:44 (adskflex) UNSUPPORTED: "87048INVPROSA_F" dario@CAD-WS04  (License server system does not support this feature. (-18,327:10054 ""))\r\n'
    printf '09:%02d:02 (adskflex) DENIED: "87227INVPROSA_2020_0F" elena@CAD-WS05  %s\r\n' "$((10 + back))" "$full"
    printf '17:30:00 (adskflex) IN: "87224ACD_2020_0F" anna@CAD-WS01\r\n'
  done
}
debug_log > "$demo/adskflex-debug.log"
printf 'Delay: 2\r\nInterval: 0\r\nSound: 0\r\nServers: 27000@licsrv1:27000@licsrv2\r\nHtmlPath: %s\r\nHistory: 30\r\nDebugLog: %s\r\nExpiry: 30\r\nGlance: 1\r\n' \
  "$demo/html" "$demo/adskflex-debug.log" > "$demo/Quorin.ini"
echo "Running one Quorin cycle in $demo ..."
(cd "$demo" && ./Quorin)
# A month of usage logs before today, made from today's: each day keeps a
# share of its checkouts (fewer at weekends, most on a few busy days), so
# that the HISTORY page has thirty days to draw. A second cycle, a new
# start, reads them into the history.
today_log="$demo/html/z_Log_$(date +%Y-%m-%d).log"
if [ -f "$today_log" ]; then
  for ago in $(seq 1 29); do
    day=$(date -d "-$ago day" +%Y-%m-%d)
    weekday=$(date -d "-$ago day" +%u)
    awk -v ago="$ago" -v weekday="$weekday" '
      NR == 1 { print; next }
      {
        share = weekday >= 6 ? 3 : (ago % 9 == 2 ? 10 : 6 + ago % 4)
        if ((NR * 7 + ago * 13) % 10 < share) print
      }' "$today_log" > "$demo/html/z_Log_$day.log"
  done
  (cd "$demo" && ./Quorin)
fi
echo
echo "The pages are in $demo/html:"
ls "$demo/html"
echo
echo "Open file://$demo/html/Quorin-Users.htm in a browser."
