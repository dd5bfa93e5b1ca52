#!/usr/bin/env bash
# Runs Quorin for one cycle (Interval 0) in demo/ (or DIR), a program
# directory of its own with the stand-in status utility printing a bundled
# sample report, and tells where the pages are.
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
printf 'Delay: 2\r\nInterval: 0\r\nSound: 0\r\nServers: 27000@licsrv1:27000@licsrv2\r\nHtmlPath: %s\r\nHistory: 30\r\nGlance: 1\r\n' \
  "$demo/html" > "$demo/Quorin.ini"
echo "Running one Quorin cycle in $demo ..."
(cd "$demo" && ./Quorin)
echo
echo "The pages are in $demo/html:"
ls "$demo/html"
echo
echo "Open file://$demo/html/Quorin-Users.htm in a browser."
