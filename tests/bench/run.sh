#!/usr/bin/env bash
# The report step's, the running program's and the usage history's speed and
# memory against their targets; `make bench`.
#   run.sh BUILD_DIR [REPETITIONS [PARTS]]
# PARTS, when given, names the parts to run, among: running report memory
# cycles history denials denials-running (all when not given).
# Prints every figure and a PASS or FAIL for each target; exits non-zero when
# a target is missed.
set -uo pipefail
build="$(cd "$1" && pwd)" repetitions=${2:-10} parts=" ${3:-} "
src="$(cd "$(dirname "$0")/../.." && pwd)"
bench="$build/tests/bench"
status=0

sites=()
trap 'rm -rf "${sites[@]}"' EXIT

# True when the part is to run.
want() { [ "$parts" = "  " ] || [[ "$parts" == *" $1 "* ]]; }

# A program directory laid out as for the demo, with the stand-in utility:
# new_site KIND sets `site`.
new_site() {
  site="$(mktemp -d "${TMPDIR:-/tmp}/quorin-bench-$1.XXXXXX")"
  sites+=("$site")
  mkdir -p "$site/html"
  cp "$build/Quorin" "$build/tools/lmutil" "$site/"
  for f in Quorin-Users.htm mnu_arrow.gif mnu_blank.gif mnu_radaz.css Quorin_Help.htm sl01.png sl02.png; do
    cp "$src/data/$f" "$site/"
  done
}

# The real executable running (Interval 1) on a generated report and one of
# the same size with other checkouts, the stand-in utility printing them in
# turns, so that every cycle takes a snapshot for the usage log as the
# in-process step does. Its CPU time per warm cycle, the first cycle's and
# the start-up's go to $running (or OUTPUT) as "NAME STARTUP FIRST WARM IDLE
# CYCLES" (milliseconds); report_bench sets them beside the step and the I/O
# floor. With LOGS, a directory of debug_log_generator's debug.log and
# more.log: "DebugLog:" names a copy of debug.log, to which 1,000 lines of
# more.log are appended at each query.
running_program() {  # running_program CHECKOUTS FEATURES NAME [LOGS [OUTPUT]]
  new_site running
  local debug_log="" append=()
  if [ -n "${4:-}" ]; then
    cp "$4/debug.log" "$site/debug.log"
    debug_log="DebugLog: $site/debug.log\r\n"
    append=(--append "$4/more.log" "$site/debug.log" 1000)
  fi
  "$bench/report_generator" --checkouts "$1" --features "$2" --seed 1 --output "$site/report-1.txt"
  "$bench/report_generator" --checkouts "$1" --features "$2" --seed 2 --output "$site/report-2.txt"
  printf 'report=report-1.txt\nalternate=report-2.txt\n' > "$site/lmutil-standin.ini"
  printf "Delay: 0.5\r\nInterval: 1\r\nSound: 0\r\nServers: 27000@licsrv01\r\nHtmlPath: %s\r\n$debug_log" \
    "$site/html" > "$site/Quorin.ini"
  if (cd "$site" && env -u DISPLAY -u WAYLAND_DISPLAY "$bench/running_cpu" ${append[@]+"${append[@]}"} \
        "$site/lmutil-calls.txt" "$running_warm_up" "$running_cycles" "$site/cpu.txt" ./Quorin) \
        2> "$site/quorin.err"; then
    echo "$3 $(cat "$site/cpu.txt")" >> "${5:-$running}"
    read -r startup first warm idle cycles < "$site/cpu.txt"
    echo "  $3: $warm ms a warm cycle (over $cycles), first cycle $first ms, start-up $startup ms, idle $idle ms"
  else
    sed 's/^/  quorin: /' "$site/quorin.err"
  fi
  rm -rf "$site"
}

running="$build/running_program.txt" running_runs=3 running_warm_up=2 running_cycles=4
if want running; then
  : > "$running"
  echo "== Speed: the running program (Linux, Interval 1), CPU time of its process, $running_runs runs"
  for run in $(seq "$running_runs"); do
    running_program 1000 200 typical
    running_program 10000 10000 10000
    running_program 32767 32767 32767
  done
fi

if want report; then
  echo
  echo "== Speed: the report step and the Vault reader (median of $repetitions repetitions)"
  "$bench/report_bench" $(want running && echo "--running=$running") \
    --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
    --benchmark_out="$build/report_bench.json" --benchmark_out_format=json || status=1
fi

# One cycle of the real executable (Interval 0), the stand-in utility
# printing a generated report: the 32,767 report, and one of 1,000,000
# checkouts, as many as the tables take.
peak_memory() {  # peak_memory CHECKOUTS FEATURES LABEL
  echo
  echo "== Memory: peak resident memory of Quorin during one cycle on the $3 report"
  new_site peak
  "$bench/report_generator" --checkouts "$1" --features "$2" --seed 1 \
    --output "$site/lmutil-report.txt"
  printf 'Delay: 3\r\nInterval: 0\r\nSound: 0\r\nServers: 27000@licsrv01\r\nHtmlPath: %s\r\n' \
    "$site/html" > "$site/Quorin.ini"
  (cd "$site" && env -u DISPLAY -u WAYLAND_DISPLAY "$bench/peak_rss" "$site/quorin.kb" ./Quorin) \
    2> "$site/quorin.err"
  "$bench/peak_rss" "$site/lmutil.kb" "$site/lmutil" lmstat -a -c 27000@licsrv01 > /dev/null
  local report_bytes quorin_kb lmutil_kb limit_kb rows
  report_bytes=$(stat -c %s "$site/lmutil-report.txt")
  quorin_kb=$(cat "$site/quorin.kb")
  lmutil_kb=$(cat "$site/lmutil.kb")
  limit_kb=$(( (8 * report_bytes + 16 * 1024 * 1024) / 1024 ))
  rows=$(grep -c '<tr>' "$site/html/Quorin-Users.htm" 2>/dev/null || echo 0)
  echo "  report $((report_bytes / 1024)) KB; the cycle wrote a USERS page of $rows rows"
  echo "  Quorin's peak $((quorin_kb / 1024)) MB (the stand-in utility alone peaks at $((lmutil_kb / 1024)) MB)"
  if [ "$rows" -gt 1000 ] && [ "$quorin_kb" -le "$limit_kb" ]; then
    echo "  PASS peak resident memory at most 8 x report + 16 MB = $((limit_kb / 1024)) MB"
  else
    echo "  FAIL peak resident memory at most 8 x report + 16 MB = $((limit_kb / 1024)) MB"
    [ -s "$site/quorin.err" ] && sed 's/^/  quorin: /' "$site/quorin.err"
    status=1
  fi
  rm -rf "$site"
}
if want memory; then
  peak_memory 32767 32767 "32,767"
  peak_memory 1000000 20000 "1,000,000-checkout"
fi

if want cycles; then
  echo
  echo "== Memory: 10,000 report steps in one process (fake platform, a different report each cycle)"
  "$bench/cycle_memory" 10000 || status=1

  echo
  echo "== Memory: the usage log blocked, snapshots of 30,000 checkouts waiting (fake platform)"
  "$bench/cycle_memory" --blocked-log 40 || status=1
fi

if want history; then
  echo
  echo "== Speed: the usage history (History: 365) on the real file system"
  "$bench/history_bench" "$repetitions" || status=1
fi

if want denials; then
  echo
  echo "== Speed and memory: the debug-log reader (DebugLog:) over a 200 MB log"
  "$bench/denials_bench" 200 || status=1
fi

# The median of the numbers on stdin.
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Prints "WITH ms with the key, WITHOUT ms without: WHAT DIFFERENCE ms" for
# field FIELD of the running figures in FILE, the medians of the runs.
with_and_without() {  # with_and_without FILE FIELD WHAT
  local without with
  without=$(awk -v f="$2" '$1 == "without" { print $f }' "$1" | median)
  with=$(awk -v f="$2" '$1 == "with" { print $f }' "$1" | median)
  awk -v a="$with" -v b="$without" -v what="$3" \
    'BEGIN { printf "%.2f ms with the key, %.2f ms without: %s %.2f ms\n", a, b, what, a - b }'
}

# The denials' step in the running program: the typical report, each run
# once without "DebugLog:" and once with it naming a 200 MB debug log to
# which 1,000 lines are appended at each query. The difference of Quorin's
# CPU per warm cycle is the step's cost there; that of the first cycle the
# first step's, over the whole log. Then Quorin's peak resident memory over
# one cycle (Interval 0) with and without the key. Figures, no targets: the
# targets are the in-process bench's.
denials_running() {
  local logs figures="$build/denials_running.txt" kb_without=0 kb_with=0
  logs="$(mktemp -d "${TMPDIR:-/tmp}/quorin-bench-debuglog.XXXXXX")"
  sites+=("$logs")
  "$bench/debug_log_generator" 200 "$logs/debug.log" "$logs/more.log" \
    $(( (running_warm_up + running_cycles + 4) * 1000 )) || { status=1; return; }
  : > "$figures"
  for run in $(seq "$running_runs"); do
    running_program 1000 200 without "" "$figures"
    running_program 1000 200 with "$logs" "$figures"
  done
  echo "  a warm cycle (CPU, median of $running_runs runs): $(with_and_without "$figures" 4 "the step")"
  echo "  the first cycle (CPU, median of $running_runs runs): $(with_and_without "$figures" 3 "the first step over the log")"
  for key in without with; do
    new_site peak
    "$bench/report_generator" --checkouts 1000 --features 200 --seed 1 --output "$site/lmutil-report.txt"
    local debug_log=""
    if [ "$key" = with ]; then
      cp "$logs/debug.log" "$site/debug.log"
      debug_log="DebugLog: $site/debug.log\r\n"
    fi
    printf "Delay: 3\r\nInterval: 0\r\nSound: 0\r\nServers: 27000@licsrv01\r\nHtmlPath: %s\r\n$debug_log" \
      "$site/html" > "$site/Quorin.ini"
    (cd "$site" && env -u DISPLAY -u WAYLAND_DISPLAY "$bench/peak_rss" "$site/quorin.kb" ./Quorin) \
      2> "$site/quorin.err" || sed 's/^/  quorin: /' "$site/quorin.err"
    if [ "$key" = with ]; then kb_with=$(cat "$site/quorin.kb"); else kb_without=$(cat "$site/quorin.kb"); fi
    rm -rf "$site"
  done
  echo "  peak resident memory over one cycle (Interval 0): $((kb_with / 1024)) MB with the key," \
    "$((kb_without / 1024)) MB without: $(((kb_with - kb_without) / 1024)) MB more"
  rm -rf "$logs"
}
if want denials-running; then
  echo
  echo "== Speed and memory: the running program (Linux) with DebugLog: over a 200 MB log"
  denials_running
fi

echo
if [ $status -eq 0 ]; then echo "bench: every target holds"; else echo "bench: a target is missed"; fi
exit $status
