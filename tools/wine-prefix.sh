#!/usr/bin/env bash
# Makes the Wine prefix ready for Quorin's Windows tests: created once
# (about 10 s), with the null graphics driver so that windows can be made
# without a display.
set -euo pipefail
export WINEDEBUG=-all
prefix="${WINEPREFIX:-$HOME/.wine}"
if [ -f "$prefix/.quorin-ready" ]; then exit 0; fi
# Debian's wine64 alone puts none of these on the PATH; the wine package does.
for command in wine wineboot wineserver; do
  if ! command -v "$command" >/dev/null; then
    echo "wine-prefix: '$command' is missing: install the package wine (tools/install-deps.sh windows)" >&2
    exit 1
  fi
done
echo "Preparing the Wine prefix $prefix"
wineboot -i >/dev/null 2>&1 || wine wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
wineserver -w
touch "$prefix/.quorin-ready"
