#!/usr/bin/env bash
# Runs one real cycle of Quorin with the stand-in utility on the demo report
# and checks the pages it writes in headless Chromium.
#   pages_test.sh QUORIN LMUTIL SOURCE_DIR SCREENSHOT_DIR
set -euo pipefail
quorin=$1 lmutil=$2 src=$3 shots=$4
work=$(mktemp -d /tmp/quorin-pages.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/html"
cp "$quorin" "$work/Quorin"
cp "$lmutil" "$work/lmutil"
for f in Quorin-Users.htm mnu_arrow.gif mnu_blank.gif mnu_radaz.css Quorin_Help.htm sl01.png sl02.png; do
  cp "$src/data/$f" "$work/"
done
cp "$src/tools/demo/lmstat-report.txt" "$work/lmutil-report.txt"
printf 'Delay: 1\r\nInterval: 0\r\nSound: 0\r\nServers: 27000@licsrv1\r\nHtmlPath: %s\r\n' "$work/html" \
  > "$work/Quorin.ini"
timeout 60 "$work/Quorin"
mkdir -p "$shots"
"$src/tests/browser/check_pages.sh" "$work/html" "$shots"
