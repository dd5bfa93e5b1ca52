#!/usr/bin/env bash
# Makes the Wine prefix ready for Quorin's Windows tests: created once
# (about 10 s), with the null graphics driver so that windows can be made
# without a display.
set -euo pipefail
export WINEDEBUG=-all
prefix="${WINEPREFIX:-$HOME/.wine}"
if [ -f "$prefix/.quorin-ready" ]; then exit 0; fi
echo "Preparing the Wine prefix $prefix"
wineboot -i >/dev/null 2>&1 || wine wineboot -i >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
wineserver -w
touch "$prefix/.quorin-ready"
