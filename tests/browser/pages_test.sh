#!/usr/bin/env bash
# Runs one real cycle of Quorin with the stand-in utility on the demo report
# (as `make demo` does) and checks the pages it writes in headless Chromium.
#   pages_test.sh QUORIN LMUTIL SOURCE_DIR SCREENSHOT_DIR
# LMUTIL is the stand-in built beside QUORIN, in tools/.
set -euo pipefail
quorin=$1 src=$3 shots=$4
work=$(mktemp -d /tmp/quorin-pages.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$src/tools/demo.sh" "$(dirname "$quorin")" "$work/demo" >/dev/null
mkdir -p "$shots"
"$src/tests/browser/check_pages.sh" "$work/demo/html" "$shots"
"$src/tests/browser/check_glance.sh" "$work/demo/html" "$shots"
