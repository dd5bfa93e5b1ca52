#!/usr/bin/env bash
# Faults the real executable must live through: bad reports, a missing, slow
# or failing utility, an HTML directory deleted or made read-only, a page or
# the usage log held by another process, a full disk, Quorin.ini broken while
# running, STOP in every phase, and many cycles without a descriptor more.
# After each fault Quorin must still run, leave no half page behind, and get
# the next cycle right: the pages of a good report must then equal, byte for
# byte, those a fresh one-cycle run writes for it.
#
#   faults.sh linux QUORIN LMUTIL SOURCE_DIR
#   faults.sh wine  QUORIN.EXE LMUTIL.EXE SOURCE_DIR
#
# The stand-in utility takes its orders from lmutil-standin.ini beside it
# (report=, delay_ms=, exit_code=). Cycles are kept short: 1 s from the start
# of a cycle to its query, then Delay, then Interval.
set -u
mode=$1 quorin=$2 lmutil=$3 src=$4
. "$(dirname "$0")/lib.sh"
sandbox_begin faults

# cycle_wait: seconds, a generous bound on two whole cycles.
delay=0.3 interval=0.2 slow=1 cycle_wait=8
# Wine starts cmd.exe and the utility more slowly.
if [ "$mode" = wine ]; then delay=1 slow=3 cycle_wait=20; fi
pages=(Servers Products Users Vault)

# Cases that fail because of a known fault of the program (see lib.sh):
# "name:reason" words. None at present.
pending=()

# ---- Reports and their reference pages ----

reports="$sandbox/reports" refs="$sandbox/refs"
mkdir -p "$reports" "$refs"
cp "$src/tools/demo/lmstat-report.txt" "$reports/A.txt"
sed 's/boris/bruno/g' "$reports/A.txt" > "$reports/B.txt"  # one checkout changed
: > "$reports/empty.txt"
cut_at=$(grep -b -o 'boris PC-BORIS' "$reports/A.txt" | head -n 1 | cut -d: -f1)
head -c $((cut_at + 20)) "$reports/A.txt" > "$reports/truncated.txt"  # ends mid-line
cp "$src/tests/fixtures/faults/garbage.bin" "$reports/garbage.txt"
# The same checkouts a minute later: the pages change, the usage log does not.
sed 's/09:41/09:42/' "$reports/A.txt" > "$reports/later.txt"

# A small file system mounted for the full-disk case, unmounted whatever happens.
mounted=""
trap '[ -n "$mounted" ] && umount -l "$mounted" 2>/dev/null' EXIT

# Gives the stand-in its orders ("key=value" words), replacing the file whole.
standin() {
  printf '%s\n' "$@" > "$prog/lmutil-standin.ini.new"
  mv "$prog/lmutil-standin.ini.new" "$prog/lmutil-standin.ini"
}

# Number of times the utility was started.
calls() {
  if [ -f "$prog/lmutil-calls.txt" ]; then wc -l < "$prog/lmutil-calls.txt"; else echo 0; fi
}

# A case's program directory with every report beside the utility.
setup_with_reports() {
  setup "$1"
  cp "$reports"/*.txt "$prog/"
  standin report=A.txt
  write_ini "${2:-$interval}"
  cp "$prog/Quorin.ini" "$prog/Quorin.ini.good"
}

# The pages and usage log one cycle writes for report $1, from a fresh start.
make_reference() {
  setup_with_reports "ref_$1" 0
  standin "report=$1.txt"
  run_quorin
  mkdir -p "$refs/$1"
  cp "$html"/Quorin-*.htm "$html"/z_Log_*.log "$refs/$1/" 2>/dev/null
  local p
  for p in "${pages[@]}"; do
    if [ ! -s "$refs/$1/Quorin-$p.htm" ]; then
      echo "no reference page $p for report $1: nothing can be compared"
      exit 1
    fi
  done
}

# ---- What is checked ----

# The four pages equal those of reference $1.
pages_are() {
  local p
  for p in "${pages[@]}"; do cmp -s "$refs/$1/Quorin-$p.htm" "$html/Quorin-$p.htm" || return 1; done
}

# Every page is there and whole, and no temporary file is left.
pages_whole() {
  local p
  for p in "${pages[@]}"; do
    [ -f "$html/Quorin-$p.htm" ] || { echo "    Quorin-$p.htm is missing"; return 1; }
    if ! tail -c 11 "$html/Quorin-$p.htm" | cmp -s - <(printf '</html>\r\n\r\n'); then
      echo "    Quorin-$p.htm does not end in </html> CR LF CR LF"
      return 1
    fi
  done
  if compgen -G "$html/*.tmp" >/dev/null; then
    echo "    left behind: $(cd "$html" && echo *.tmp)"
    return 1
  fi
}

# Waits until $1 more cycles have begun (each start of a cycle rewrites
# Quorin.bat), so that a fault set up before holds for a whole cycle.
cycles_begin() {
  local i mark="$sandbox/mark"
  for ((i = 0; i < $1; i++)); do
    touch "$mark"
    wait_for "[ '$html/Quorin.bat' -nt '$mark' ]" "$cycle_wait" || return 1
  done
}

# True when Quorin is still running after $1 seconds.
stays_alive() { ! wait_for "! alive" "$1"; }
ended() { wait_for "! alive" $((5 * slow)); }

first_cycle_done() {
  check "the first cycle wrote the pages of report A" wait_for "pages_are A" $((2 * cycle_wait))
}

# Puts the good Quorin.ini back in one step.
put_ini_back() {
  cp "$prog/Quorin.ini.good" "$prog/Quorin.ini.new"
  mv "$prog/Quorin.ini.new" "$prog/Quorin.ini"
}

# Under Wine: holds file $1 open for $2 ms from another Windows process, as an
# editor or a browser would. cmd.exe opens the file as standard input of a
# copy of the stand-in that just waits. Sets $holder_pid once the hold began.
hold_open() {
  local holder="$sandbox/holder.$RANDOM"
  mkdir -p "$holder"
  cp "$lmutil" "$holder/$utility"
  printf 'delay_ms=%s\nreport=none\n' "$2" > "$holder/lmutil-standin.ini"
  wine cmd /c "$(native_path "$holder/$utility") < $(native_path "$1")" >/dev/null 2>&1 &
  holder_pid=$!
  wait_for "[ -f '$holder/lmutil-calls.txt' ]" $((5 * slow))
}
holding() { kill -0 "$holder_pid" 2>/dev/null; }

# Under Wine: holds file $1 open for $2 ms without any sharing, as a
# spreadsheet holds a log it shows: no other process may even read it.
hold_locked() {
  wine "$(dirname "$lmutil")/hold_file.exe" "$(native_path "$1")" "$2" >/dev/null 2>&1 &
  holder_pid=$!
  wait_for "[ -f '$1.held' ]" $((5 * slow))
}

# As root, Quorin runs as nobody in the read-only cases, since the superuser
# writes through any permission. Sets $as_user (empty when not needed).
as_unprivileged() {
  as_user=()
  [ "$(id -u)" = 0 ] || return 0
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 755 "$sandbox"
  chown -R 65534:65534 "$sandbox/$1"
}

# ---- The cases ----

case_bad_reports_keep_the_program_running_and_the_next_good_one_is_read() {
  setup_with_reports bad_reports
  start_quorin
  first_cycle_done
  local bad before=A good=B
  for bad in missing empty truncated garbage; do
    if [ "$bad" = missing ]; then
      # The query cannot write the report and the report step finds none.
      rm -f "$html/Quorin.txt"
      ln -s "$sandbox/nowhere/Quorin.txt" "$html/Quorin.txt"
      standin "report=$good.txt"
    else
      standin "report=$bad.txt"
    fi
    check "$bad: two cycles began" cycles_begin 2
    check "$bad: still running" alive
    check "$bad: every page whole" pages_whole
    if [ "$bad" = missing ]; then
      check "$bad: the pages were kept" pages_are "$before"
      rm -f "$html/Quorin.txt"
    fi
    standin "report=$good.txt"
    check "$bad: the next good report gave the right pages" wait_for "pages_are $good" "$cycle_wait"
    before=$good
    if [ "$good" = B ]; then good=A; else good=B; fi
  done
}

case_a_missing_or_failing_utility_leaves_the_cycle_going() {
  setup_with_reports utility
  start_quorin
  first_cycle_done
  mv "$prog/$utility" "$sandbox/$utility.away"
  standin report=B.txt
  check "missing: two cycles began" cycles_begin 2
  check "missing: still running" alive
  check "missing: every page whole" pages_whole
  mv "$sandbox/$utility.away" "$prog/$utility"
  check "put back: the pages are right" wait_for "pages_are B" "$cycle_wait"

  # It prints only its error line and exits with 1: the site seems down.
  standin report=none exit_code=1
  check "error: two cycles began" cycles_begin 2
  check "error: its error line was the report" grep -q "lmgrd is not running" "$html/Quorin.txt"
  check "error: still running" alive
  check "error: every page whole" pages_whole
  # A report followed by an error exit is still a report.
  standin report=A.txt exit_code=2
  check "report then error: the pages are right" wait_for "pages_are A" "$cycle_wait"
  check "report then error: still running" alive
}

# A utility slower than Delay (a server down, a slow link) is waited for:
# no new cycle and no second query while it runs, its half report unread,
# and the report step as soon as it has ended.
case_a_utility_slower_than_delay_is_waited_for_and_its_half_report_unread() {
  setup_with_reports slow
  start_quorin
  first_cycle_done
  local n hang_ms=$((4000 * slow))
  n=$(calls)
  standin report=B.txt "delay_ms=$hang_ms"
  check "the slow query started" wait_for "[ \$(calls) -gt $n ]" "$cycle_wait"
  n=$(calls)
  standin report=B.txt
  # Until the utility prints (at its end), Quorin.txt stays empty: a report
  # step that read it would write empty pages.
  local i c restarted=0 second=0 changed=0 mark="$sandbox/mark"
  touch "$mark"
  for ((i = 0; i < hang_ms / 100 + 50; i++)); do
    c=$(calls)
    [ -s "$html/Quorin.txt" ] && break
    [ "$c" -gt "$n" ] && second=1
    pages_are A || changed=1
    [ "$html/Quorin.bat" -nt "$mark" ] && restarted=1
    sleep 0.1
  done
  check "the utility ended" test -s "$html/Quorin.txt"
  check "no cycle began while the utility ran" test $restarted = 0
  check "no second query started while the first ran" test $second = 0
  check "the pages kept the last complete report" test $changed = 0
  # Within the second the report timer waits between looks, not a cycle.
  check "its report gave the right pages at once" wait_for "pages_are B" $((2 * slow))
  check "still running" alive
}

# The process ids of the stand-in started from this case's program
# directory (under Wine its command line holds the Windows path).
utility_pids() {
  local case_dir="${prog%/prog}"
  pgrep -f "${case_dir##*/}.prog.lmutil"
}

# True when none of the given processes runs.
all_gone() {
  local p
  for p in "$@"; do kill -0 "$p" 2>/dev/null && return 1; done
  return 0
}

# True when no process of process group $1 runs (a zombie waiting for its
# new parent to reap it runs no more).
group_gone() {
  ! ps -eo pgid=,stat= | awk -v g="$1" '$1 == g && $2 !~ /^Z/ {found = 1} END {exit !found}'
}

# A hung utility is ended, with everything it started, once Timeout has
# passed since its start; that cycle keeps the last pages and the next one
# queries afresh.
case_a_hung_utility_is_ended_at_the_timeout_and_the_next_cycle_queries_afresh() {
  setup_with_reports hung
  local timeout=$((2 * slow))
  write_ini "$interval" "Timeout: $timeout"
  start_quorin
  first_cycle_done
  local n hung group=""
  n=$(calls)
  standin report=B.txt delay_ms=600000
  check "the hung query started" wait_for "[ \$(calls) -gt $n ]" "$cycle_wait"
  check "the utility runs" wait_for "utility_pids >/dev/null" $((2 * slow))
  hung=$(utility_pids | tr '\n' ' ')
  [ "$mode" = linux ] && group=$(ps -o pgid= -p "${hung%% *}" | tr -d ' ')
  # shellcheck disable=SC2086
  check "the hung utility was ended" wait_for "all_gone $hung" $((timeout + 5 * slow))
  if [ -n "$group" ]; then
    check "nothing is left of its process group" bash -c "! pgrep -g $group >/dev/null"
  fi
  check "the pages kept the last complete report" pages_are A
  check "every page whole" pages_whole
  check "the next cycle queried afresh" wait_for "[ \$(calls) -gt $((n + 1)) ]" "$cycle_wait"
  standin report=B.txt
  check "a utility back to normal gave the right pages" \
    wait_for "pages_are B" $((cycle_wait + timeout))
  check "still running" alive
  if [ "$mode" = linux ]; then
    check "the skipped step said why" has_message "report skipped: lmutil still running after $timeout s, ended"
  fi
}

# With Interval 0 the one cycle waits for a slow utility and writes its pages.
case_with_interval_zero_the_one_cycle_waits_for_a_slow_utility() {
  setup_with_reports slow_once 0
  standin report=A.txt "delay_ms=$((3000 * slow))"
  run_quorin
  check "exit code 0 (was $rc)" test "$rc" = 0
  check "the pages of its report were written" pages_are A
  [ "$mode" = linux ] && check "a normal cycle says nothing" test ! -s "$prog/messages.txt"
}

# The metrics file's value of family $1 ("" when it has no sample).
metric() { sed -n "s/^$1 //p" "$html/quorin.prom" 2>/dev/null; }

# A failed step's metrics file: success 0, the time of a good report read
# at $1 or later kept, and no figure of that report.
metrics_say_failed_since() {
  local last
  last=$(metric quorin_last_report_timestamp_seconds)
  [ "$(metric quorin_report_success)" = 0 ] && [ "${last:-0}" -ge "$1" ] &&
    ! grep -q '^quorin_checkouts{' "$html/quorin.prom"
}

# A missing utility, or one that prints nothing, leaves a report with no
# line to read: the pages, the log and the metrics' last good time stay,
# and the metrics say the step failed.
case_a_report_with_nothing_to_read_keeps_the_pages_and_says_so() {
  setup_with_reports nothing_readable
  write_ini "$interval" "Metrics: $(native_path "$html/quorin.prom")"
  start_quorin
  first_cycle_done
  check "the good report's metrics say success" wait_for "[ \"\$(metric quorin_report_success)\" = 1 ]" "$cycle_wait"
  local good_time log
  good_time=$(metric quorin_last_report_timestamp_seconds)
  log=$(compgen -G "$html/z_Log_*.log" | head -n 1)
  cp "$log" "$sandbox/log.before"
  local fault
  for fault in missing silent; do
    if [ "$fault" = missing ]; then
      mv "$prog/$utility" "$sandbox/$utility.away"
    else
      standin report=empty.txt
    fi
    check "$fault: two cycles began" cycles_begin 2
    check "$fault: the pages of the last report were kept" pages_are A
    check "$fault: every page whole" pages_whole
    check "$fault: the log was not touched" cmp -s "$sandbox/log.before" "$log"
    check "$fault: the metrics say the step failed" metrics_say_failed_since "$good_time"
    if [ "$mode" = linux ]; then
      check "$fault: the skipped step said why" has_message "report skipped: nothing readable in $html/Quorin.txt; is lmutil in $prog?"
    fi
    if [ "$fault" = missing ]; then mv "$sandbox/$utility.away" "$prog/$utility"; fi
  done
  standin report=B.txt
  check "back: the pages are right" wait_for "pages_are B" "$cycle_wait"
  check "back: the metrics say success" wait_for "[ \"\$(metric quorin_report_success)\" = 1 ]" "$cycle_wait"
  check "still running" alive
}

# A query ended at its timeout and a cycle that cannot start rewrite the
# metrics file as a failed step too.
case_a_timed_out_query_or_a_failed_restart_rewrites_the_metrics_as_failed() {
  setup_with_reports metrics_skipped
  local timeout=$((2 * slow))
  write_ini "$interval" "Timeout: $timeout" "Metrics: $(native_path "$html/quorin.prom")"
  cp "$prog/Quorin.ini" "$prog/Quorin.ini.good"
  start_quorin
  first_cycle_done
  check "the good report's metrics say success" wait_for "[ \"\$(metric quorin_report_success)\" = 1 ]" "$cycle_wait"
  local good_time
  good_time=$(metric quorin_last_report_timestamp_seconds)
  standin report=B.txt delay_ms=600000
  check "timed out: the metrics say the step failed" \
    wait_for "metrics_say_failed_since $good_time" $((cycle_wait + timeout))
  check "timed out: the pages were kept" pages_are A
  standin report=A.txt
  check "back: the metrics say success" wait_for "[ \"\$(metric quorin_report_success)\" = 1 ]" $((cycle_wait + timeout))
  good_time=$(metric quorin_last_report_timestamp_seconds)
  rm "$prog/Quorin.ini"
  check "no Quorin.ini: the metrics say the step failed" \
    wait_for "metrics_say_failed_since $good_time" "$cycle_wait"
  if [ "$mode" = linux ]; then check "the failed restart said why" has_message "restart failed: "; fi
  put_ini_back
  check "put back: the metrics say success" wait_for "[ \"\$(metric quorin_report_success)\" = 1 ]" "$cycle_wait"
  check "still running" alive
}

# A one-cycle run (Interval 0) exits non-zero when its cycle did not
# complete, and says why on Linux.
case_a_one_cycle_run_that_did_not_complete_exits_non_zero() {
  setup_with_reports one_cycle_fails 0
  mv "$prog/$utility" "$sandbox/$utility.away"
  run_quorin
  check "no utility: exit code not 0 (was $rc)" test "$rc" != 0
  [ "$mode" = linux ] && check "no utility: said why" has_message "report skipped: nothing readable"
  mv "$sandbox/$utility.away" "$prog/$utility"
  write_ini 0 "Timeout: $slow"
  standin report=A.txt delay_ms=600000
  run_quorin
  check "timed out: exit code not 0 (was $rc)" test "$rc" != 0
  [ "$mode" = linux ] && check "timed out: said why" has_message "report skipped: lmutil still running after $slow s, ended"
  standin report=A.txt
  run_quorin
  check "a good report: exit code 0 (was $rc)" test "$rc" = 0
}

# A support file gone from the program directory costs the pages that file,
# not their data; the other files are still restored.
case_a_missing_support_file_is_skipped_and_the_pages_written() {
  setup_with_reports support
  start_quorin
  first_cycle_done
  rm "$prog/sl02.png" "$html/sl02.png" "$html/mnu_radaz.css"
  standin report=B.txt
  check "the pages are written" wait_for "pages_are B" "$cycle_wait"
  check "the other support files are restored" test -s "$html/mnu_radaz.css"
  check "still running" alive
  if [ "$mode" = linux ]; then check "the skipped file was named" has_message "sl02.png"; fi
}

case_html_directory_deleted_while_running_is_made_again() {
  setup_with_reports html_deleted
  start_quorin
  first_cycle_done
  # Deleted while a slow query runs: its report step is skipped, so the next
  # start of a cycle is the first to miss the directory.
  local n
  n=$(calls)
  standin report=B.txt "delay_ms=$((2000 * slow))"
  check "the slow query started" wait_for "[ \$(calls) -gt $n ]" "$cycle_wait"
  rm -rf "$html"
  standin report=B.txt
  check "the directory was made again with the right pages" wait_for "pages_are B" "$cycle_wait"
  check "still running" alive
}

case_a_read_only_html_directory_keeps_its_pages_until_writable() {
  setup_with_reports read_only
  as_unprivileged read_only
  start_quorin ${as_user[@]+"${as_user[@]}"}
  first_cycle_done
  chmod 555 "$html"
  standin report=B.txt
  check "two cycles began" cycles_begin 2
  check "still running" alive
  check "the pages stayed as they were" pages_are A
  check "every page whole" pages_whole
  chmod 755 "$html"
  check "writable again: the pages are right" wait_for "pages_are B" "$cycle_wait"
}

case_a_page_held_open_stays_whole_and_is_written_once_released() {
  setup_with_reports held_page
  start_quorin
  first_cycle_done
  hold_open "$html/Quorin-Users.htm" $((3000 * slow))
  check "another process holds the USERS page" holding
  standin report=B.txt
  check "two cycles began" cycles_begin 2
  check "the page was held all along" holding
  check "still running" alive
  check "the held page stayed as it was" cmp -s "$refs/A/Quorin-Users.htm" "$html/Quorin-Users.htm"
  check "every page whole" pages_whole
  wait_for "! holding" $((10 * slow))
  check "released: the pages are right" wait_for "pages_are B" "$cycle_wait"
}

case_quorin_ini_broken_while_running_is_retried_until_put_back() {
  setup_with_reports ini
  start_quorin
  first_cycle_done
  local fault good=B ini="$prog/Quorin.ini"
  for fault in deleted half_written out_of_range interval_empty interval_a_word; do
    case $fault in
      deleted) rm "$ini" ;;
      # Caught while an editor saves it: cut inside the Servers line.
      half_written)
        head -c "$(($(grep -b -o 'licsrv2' "$ini.good" | cut -d: -f1) + 3))" "$ini.good" > "$ini.new"
        mv "$ini.new" "$ini" ;;
      out_of_range)
        sed 's/^Interval: .*/Interval: 10000000000\r/' "$ini.good" > "$ini.new"
        mv "$ini.new" "$ini" ;;
      # An edit left half made: the last good configuration stays in force,
      # its Interval included, so the program neither ends nor stalls.
      interval_empty)
        sed 's/^Interval: .*/Interval:\r/' "$ini.good" > "$ini.new"
        mv "$ini.new" "$ini" ;;
      interval_a_word)
        sed 's/^Interval: .*/Interval: soon\r/' "$ini.good" > "$ini.new"
        mv "$ini.new" "$ini" ;;
    esac
    standin "report=$good.txt"
    check "$fault: still running after several retries" stays_alive $((2 * slow))
    check "$fault: every page whole" pages_whole
    put_ini_back
    check "$fault: put back, the cycle resumed with the right pages" \
      wait_for "pages_are $good" "$cycle_wait"
    if [ "$good" = B ]; then good=A; else good=B; fi
  done
}

# Sets `log` (the caller's local) to the day's log of the first snapshot,
# keeps a copy of it as log.before and makes it unwritable for about
# MS * slow milliseconds under Wine (held locked), for good on Linux (read
# only). Fails when no snapshot was logged.
block_the_first_log() {  # block_the_first_log MS
  log=$(compgen -G "$html/z_Log_*.log" | head -n 1)
  check "the first snapshot was logged" test -n "$log"
  [ -n "$log" ] || return 1
  cp "$log" "$sandbox/log.before"
  if [ "$mode" = wine ]; then
    hold_locked "$log" $(($1 * slow))
  else
    chmod 444 "$log"
  fi
}

case_a_log_not_writable_for_a_cycle_loses_no_snapshot_and_doubles_none() {
  setup_with_reports log
  [ "$mode" = linux ] && as_unprivileged log
  start_quorin ${as_user[@]+"${as_user[@]}"}
  first_cycle_done
  local log
  block_the_first_log 5000 || return 0
  standin report=B.txt
  check "the pages are written all the same" wait_for "pages_are B" "$cycle_wait"
  check "two cycles began" cycles_begin 2
  [ "$mode" = wine ] && check "the log was held all along" holding
  check "the log was not written meanwhile" cmp -s "$sandbox/log.before" "$log"
  check "still running" alive
  check "every page whole" pages_whole
  if [ "$mode" = wine ]; then wait_for "! holding" $((10 * slow)); else chmod 644 "$log"; fi
  check "writable again: the pages are right" wait_for "pages_are B" "$cycle_wait"
  check "two more cycles began" cycles_begin 2
  # Both snapshots once each, in order: the reference logs without their
  # time column, the second without its header.
  check "the log holds the first snapshot, then the second, once each" cmp -s \
    <(cut -f2- "$refs/A"/z_Log_*.log; tail -n +2 "$refs/B"/z_Log_*.log | cut -f2-) \
    <(cut -f2- "$log")
}

# A history file another program holds (a spreadsheet on the export; on
# Linux a directory in its place) costs that file only: the pages, the
# HISTORY page, the month file and the metrics are written as usual, the
# metrics saying success with every feature sample, and the export is
# written once it can be.
case_a_history_file_held_costs_that_file_only() {
  setup_with_reports history_held
  local csv="$html/Quorin-History.csv" prom="$html/quorin.prom" month mark="$sandbox/mark"
  write_ini "$interval" "History: 30" "Metrics: $(native_path "$prom")"
  start_quorin
  check "the first cycle wrote the export" wait_for "[ -s '$csv' ]" $((2 * cycle_wait))
  month=$(compgen -G "$html/Quorin-History-*.txt" | head -n 1)
  check "the first cycle wrote the month file" test -n "$month"
  if [ "$mode" = wine ]; then
    hold_locked "$csv" $((6000 * slow))
  else
    rm -f "$csv"
    mkdir "$csv"
  fi
  touch "$mark"
  # One more licence in use: a new peak for the history to write.
  sed 's/Total of 3 licenses in use/Total of 4 licenses in use/' "$prog/B.txt" > "$prog/B4.txt"
  standin report=B4.txt
  check "the pages are written all the same" \
    wait_for "grep -q bruno '$html/Quorin-Users.htm'" "$cycle_wait"
  check "two cycles began" cycles_begin 2
  if [ "$mode" = wine ]; then
    check "the export was held all along" holding
    check "the held export was not written meanwhile" test ! "$csv" -nt "$mark"
  fi
  check "still running" alive
  check "every page whole" pages_whole
  check "the month file was written" wait_for "grep -q '^$(date +%Y-%m-%d).87224ACD_2020_0F.4.' '$month'" "$cycle_wait"
  check "the metrics say the step succeeded" grep -q '^quorin_report_success 1' "$prom"
  check "the metrics hold the feature samples" grep -q '^quorin_feature_in_use{' "$prom"
  if [ "$mode" = linux ]; then
    check "the unwritten export was named" has_message "history not written, kept for the next cycle: .*Quorin-History.csv"
    rmdir "$csv"
  else
    wait_for "! holding" $((10 * slow))
  fi
  check "released: the export is written" \
    wait_for "[ -f '$csv' ] && [ '$csv' -nt '$mark' ] && grep -q '^$(date +%Y-%m-%d),' '$csv'" \
    "$cycle_wait"
  # The page waits while only today's figures move; the stop writes it.
  run_quorin STOP
  check "ended" ended
  check "the HISTORY page was written" test "$html/Quorin-History.htm" -nt "$mark"
  check "the HISTORY page shows the new peak" grep -q '<td>4</td>' "$html/Quorin-History.htm"
}

# A month file that cannot be read when Quorin starts (held open without
# sharing; on Linux unreadable to the user Quorin runs as) is not written
# over from the empty record: once it can be read, its days are joined with
# the reports of the meantime.
case_a_history_month_file_unreadable_at_start_keeps_its_days() {
  setup_with_reports history_month
  local today month mark="$sandbox/mark"
  today=$(date +%Y-%m-%d)
  month="$html/Quorin-History-${today%-*}.txt"
  write_ini "$interval" "History: 30"
  printf 'Date\tFeature\tPeak In Use\tPeak Time\tIssued\tFull Use Steps\tProduct\r\n%s\tOLDFEATURE\t3\t00:00:01\t5\t0\tOld product\r\n' \
    "$today" > "$month"
  touch "$mark"
  if [ "$mode" = wine ]; then
    hold_locked "$month" $((8000 * slow))
  else
    as_unprivileged history_month
    chmod 000 "$month"
  fi
  start_quorin ${as_user[@]+"${as_user[@]}"}
  check "the HISTORY page is written" wait_for "[ -s '$html/Quorin-History.htm' ]" $((2 * cycle_wait))
  check "two cycles began" cycles_begin 2
  [ "$mode" = wine ] && check "the month file was held all along" holding
  check "the unreadable month file was not written over" grep -q OLDFEATURE "$month"
  if [ "$mode" = linux ]; then
    check "the unread month file was named" has_message "history not written, kept for the next cycle: cannot read .*Quorin-History-"
    chmod 644 "$month"
  else
    wait_for "! holding" $((12 * slow))
  fi
  check "readable again: its day joined with the reports since" \
    wait_for "[ '$month' -nt '$mark' ] && grep -q OLDFEATURE '$month' && [ \$(grep -c '^$today' '$month') -gt 1 ]" \
    "$cycle_wait"
}

# Mounts a small file system on the HTML directory; false when it cannot.
mount_small_html() {
  if ! mount -t tmpfs -o size=1m tmpfs "$html" 2>/dev/null; then
    echo "    not run: no small file system can be mounted here (needs root)"
    return 1
  fi
  mounted=$html
}

# Ends Quorin, whose current directory is the HTML directory, and unmounts it.
unmount_html() {
  kill "$pid" 2>/dev/null
  wait_for "! alive" 5
  [ "$mode" = wine ] && wineserver -w
  umount "$html" 2>/dev/null || umount -l "$html"
  mounted=""
}

fill_disk() { dd if=/dev/zero of="$html/filler" bs=4k 2>/dev/null; }

case_a_full_disk_keeps_the_pages_and_leaves_no_temporary_file() {
  setup_with_reports full_disk
  mount_small_html || return 0
  start_quorin
  first_cycle_done
  # Files rewritten in place (the batch file, the report) still fit; a new
  # temporary page does not.
  fill_disk
  standin report=later.txt
  check "two cycles began" cycles_begin 2
  check "still running" alive
  check "the pages stayed as they were" pages_are A
  check "every page whole" pages_whole
  rm -f "$html/filler"
  check "space again: the pages are right" wait_for "pages_are later" "$cycle_wait"
  check "every page whole" pages_whole
  unmount_html
}

# The day's log is laid out so that the next snapshot after the first crosses
# into a new block of the file system just as the disk is full: the append
# can write only its first bytes.
case_a_log_append_cut_short_by_a_full_disk_leaves_no_broken_line() {
  setup_with_reports full_log
  mount_small_html || return 0
  local log header ref_a snapshot_a padding
  log="$html/z_Log_$(date +%Y-%m-%d).log"
  ref_a=$(compgen -G "$refs/A/z_Log_*.log" | head -n 1)
  header=$(head -n 1 "$ref_a" | wc -c)
  snapshot_a=$(($(wc -c < "$ref_a") - header))
  padding=$((8192 - 300 - snapshot_a - header))
  {
    head -n 1 "$ref_a"
    head -c $((padding - 2)) /dev/zero | tr '\0' x
    printf '\r\n'
  } > "$log"
  local lines_before
  lines_before=$(wc -l < "$log")
  start_quorin
  first_cycle_done
  fill_disk
  cp "$log" "$sandbox/log.before"
  standin report=B.txt
  check "two cycles began" cycles_begin 2
  check "still running" alive
  check "the log was not written meanwhile" cmp -s "$sandbox/log.before" "$log"
  rm -f "$html/filler"
  check "space again: the pages are right" wait_for "pages_are B" "$cycle_wait"
  check "two more cycles began" cycles_begin 2
  check "after the padding the log holds the first snapshot, then the second, whole" cmp -s \
    <(tail -n +2 "$refs/A"/z_Log_*.log | cut -f2-; tail -n +2 "$refs/B"/z_Log_*.log | cut -f2-) \
    <(tail -n +$((lines_before + 1)) "$log" | cut -f2-)
  unmount_html
}

case_stop_before_the_query_ends_it_before_the_utility_starts() {
  setup_with_reports stop_before 1
  start_quorin
  first_cycle_done
  local n
  n=$(calls)
  touch "$sandbox/mark"
  # A new cycle began: its query is due a second later.
  check "the next cycle began" wait_for "[ '$html/Quorin.bat' -nt '$sandbox/mark' ]" "$cycle_wait"
  run_quorin STOP
  check "ended" ended
  # Wine's STOP (a new process, then the stop event) may take longer than that second.
  [ "$mode" = linux ] && check "the utility was not started again" test "$(calls)" = "$n"
  check "the pages are those of the last report" pages_are A
  check "every page whole" pages_whole
}

# STOP while the utility runs ends the query with Quorin: neither the shell
# running Quorin.bat nor the utility is left running without it.
case_stop_while_the_utility_runs_ends_the_query_and_leaves_the_pages_whole() {
  setup_with_reports stop_query
  start_quorin
  first_cycle_done
  local n running group=""
  n=$(calls)
  standin report=B.txt "delay_ms=$((6000 * slow))"
  check "the slow query started" wait_for "[ \$(calls) -gt $n ]" "$cycle_wait"
  check "the utility runs" wait_for "utility_pids >/dev/null" $((2 * slow))
  running=$(utility_pids | tr '\n' ' ')
  [ "$mode" = linux ] && group=$(ps -o pgid= -p "${running%% *}" | tr -d ' ')
  run_quorin STOP
  check "ended" ended
  # shellcheck disable=SC2086
  check "the utility was ended with Quorin" wait_for "all_gone $running" $((2 * slow))
  if [ -n "$group" ]; then
    check "nothing is left of the query's process group (sh, lmutil)" group_gone "$group"
  fi
  check "no query mark is left behind" test ! -e "$html/Quorin.query"
  check "the pages are those of the last report" pages_are A
  check "every page whole" pages_whole
}

# A copy killed while its query runs (kill -9, a crash) leaves the query
# running; the next copy started from the same directory ends it before its
# own first query, so that the old query never writes into the report the
# new one reads.
case_a_query_left_by_a_killed_copy_is_ended_before_the_next_copy_queries() {
  setup_with_reports killed
  start_quorin
  first_cycle_done
  local n old group="" hang=$((5 * slow))
  n=$(calls)
  standin report=B.txt "delay_ms=$((hang * 1000))"
  check "the slow query started" wait_for "[ \$(calls) -gt $n ]" "$cycle_wait"
  check "the utility runs" wait_for "utility_pids >/dev/null" $((2 * slow))
  old=$(utility_pids | tr '\n' ' ')
  [ "$mode" = linux ] && group=$(ps -o pgid= -p "${old%% *}" | tr -d ' ')
  kill -9 "$pid"
  wait "$pid" 2>/dev/null
  [ "$mode" = wine ] && wineserver -w
  if [ "$mode" = linux ]; then
    check "the killed copy left its query running and marked" \
      bash -c "kill -0 ${old%% *} && test -s '$html/Quorin.query'"
  fi
  standin report=A.txt
  write_ini 60  # one cycle of the new copy, then a long wait
  local started=$SECONDS
  start_quorin
  # shellcheck disable=SC2086
  check "the old query was ended" wait_for "all_gone $old" $((2 * slow))
  if [ -n "$group" ]; then
    check "nothing is left of its process group (sh, lmutil)" group_gone "$group"
    check "said so" has_message "ended the query that an earlier Quorin left running"
  fi
  check "the new copy's query ran" wait_for "[ \$(calls) -gt $((n + 1)) ]" "$cycle_wait"
  check "its report gave the pages" wait_for "pages_are A" "$cycle_wait"
  # Past the moment the old query would have written its report.
  local rest=$((hang + 1 - (SECONDS - started)))
  [ "$rest" -gt 0 ] && sleep "$rest"
  check "the report file is the new query's alone, whole" cmp -s "$prog/A.txt" "$html/Quorin.txt"
  check "the pages are still those of the new query" pages_are A
  check "no mark is left once the query ended" test ! -e "$html/Quorin.query"
  check "still running" alive
}

case_stop_between_report_and_restart_does_not_wait_for_the_interval() {
  setup_with_reports stop_idle 60
  start_quorin
  first_cycle_done
  run_quorin STOP
  check "ended within seconds, not after the interval" ended
  check "the pages are those of the last report" pages_are A
  check "every page whole" pages_whole
}

# A new start finds the day's log ending with the snapshot it would write:
# nothing changed, so nothing is logged again.
case_a_restart_with_an_unchanged_report_logs_nothing_new() {
  setup_with_reports restart_unchanged
  start_quorin
  first_cycle_done
  local log
  log=$(compgen -G "$html/z_Log_*.log" | head -n 1)
  check "the first snapshot was logged" test -n "$log"
  [ -n "$log" ] || return 0
  run_quorin STOP
  check "ended" ended
  cp "$log" "$sandbox/log.before"
  start_quorin
  check "two cycles began after the new start" cycles_begin 2
  check "the log is as before the restart" cmp -s "$sandbox/log.before" "$log"
  check "no waiting file was left" test ! -s "$html/Quorin-Log-Waiting.txt"
}

# STOP while the log cannot be written: the snapshots that wait are kept in
# the waiting file, and the next start, the log writable again, appends
# them first, once each and in order, and then logs nothing twice.
case_snapshots_waiting_at_stop_are_appended_once_at_the_next_start() {
  setup_with_reports stop_waiting
  [ "$mode" = linux ] && as_unprivileged stop_waiting
  start_quorin ${as_user[@]+"${as_user[@]}"}
  first_cycle_done
  local log
  block_the_first_log 9000 || return 0
  standin report=B.txt
  check "the pages of B were written" wait_for "pages_are B" "$cycle_wait"
  standin report=A.txt
  check "then those of A again" wait_for "pages_are A" "$cycle_wait"
  run_quorin STOP
  check "ended" ended
  [ "$mode" = wine ] && check "the log was held all along" holding
  check "the log was not written meanwhile" cmp -s "$sandbox/log.before" "$log"
  check "the waiting file holds the snapshot of B" grep -qs bruno "$html/Quorin-Log-Waiting.txt"
  if [ "$mode" = wine ]; then wait_for "! holding" $((15 * slow)); else chmod 644 "$log"; fi
  start_quorin ${as_user[@]+"${as_user[@]}"}
  check "two cycles began after the new start" cycles_begin 2
  check "the waiting file was emptied" test ! -s "$html/Quorin-Log-Waiting.txt"
  check "the log holds A, then B, then A, once each" cmp -s \
    <(cut -f2- "$refs/A"/z_Log_*.log; tail -n +2 "$refs/B"/z_Log_*.log | cut -f2-
      tail -n +2 "$refs/A"/z_Log_*.log | cut -f2-) \
    <(cut -f2- "$log")
}

# Two logs hold the same lines but for their times.
same_snapshots() { cmp -s <(cut -f2- "$1") <(cut -f2- "$2"); }

# Yesterday's log held open overnight (on Linux a directory in its place)
# with a snapshot waiting for it: today's log is written at once all the
# same, and yesterday's gets its snapshot, once, when it can be written.
case_a_blocked_log_of_yesterday_holds_back_no_snapshot_of_today() {
  setup_with_reports yesterday_blocked
  local old today waiting="$html/Quorin-Log-Waiting.txt" sep=/
  old="$html/z_Log_$(date -d yesterday +%Y-%m-%d).log"
  today="$html/z_Log_$(date +%Y-%m-%d).log"
  [ "$mode" = wine ] && sep='\'
  # The snapshot of report B, as a run stopped yesterday left it waiting.
  {
    printf 'Log file: %s%s%s\r\n' "$(native_path "$html")" "$sep" "$(basename "$old")"
    tail -n +2 "$refs/B"/z_Log_*.log | sed 's/^[0-9:]*\t/23:59:00\t/'
  } > "$waiting"
  head -n 1 "$refs/B"/z_Log_*.log > "$sandbox/header"
  if [ "$mode" = wine ]; then
    cp "$sandbox/header" "$old"
    hold_locked "$old" $((8000 * slow))
  else
    mkdir "$old"
  fi
  start_quorin
  first_cycle_done
  check "today's log got today's snapshot at once" \
    wait_for "same_snapshots '$today' $refs/A/z_Log_*.log" "$cycle_wait"
  check "the snapshot for yesterday still waits" grep -qs bruno "$waiting"
  if [ "$mode" = wine ]; then wait_for "! holding" $((15 * slow)); else rmdir "$old"; fi
  check "yesterday's log got its snapshot" wait_for "grep -qs bruno '$old'" "$cycle_wait"
  check "two more cycles began" cycles_begin 2
  check "once, after the header" cmp -s "$old" \
    <(cat "$sandbox/header"; tail -n +2 "$refs/B"/z_Log_*.log | sed 's/^[0-9:]*\t/23:59:00\t/')
  check "the waiting file was emptied" test ! -s "$waiting"
  check "today's log holds today's snapshot only" same_snapshots "$today" "$refs/A"/z_Log_*.log
}

# Open descriptors of the running program, sampled right after each query
# starts (when it holds nothing but its own), over cycles of good and bad
# reports; they must not grow, nor may finished queries pile up as zombies.
case_open_descriptors_stay_level_across_many_cycles() {
  setup_with_reports descriptors
  local sequence=(A garbage B empty A truncated B A garbage B empty A)
  local i counts=() zombies=0 z
  start_quorin
  for i in "${!sequence[@]}"; do
    standin "report=${sequence[$i]}.txt"
    if ! wait_for "[ \$(calls) -gt $i ]" "$cycle_wait"; then
      check "query $((i + 1)) started" false
      return
    fi
    counts+=("$(ls "/proc/$pid/fd" | wc -l)")
    z=$(ps --ppid "$pid" -o stat= | grep -c '^Z')
    [ "$z" -gt "$zombies" ] && zombies=$z
    [ "$i" = 2 ] && ls -l "/proc/$pid/fd" > "$sandbox/fd.early"
  done
  echo "    open descriptors at each query: ${counts[*]}; most zombie children: $zombies"
  local most=${counts[2]}
  for i in "${counts[@]:2}"; do [ "$i" -gt "$most" ] && most=$i; done
  check "descriptors did not grow after the second cycle" test "$most" = "${counts[2]}"
  [ "$most" = "${counts[2]}" ] || { ls -l "/proc/$pid/fd"; echo "    at query 3:"; cat "$sandbox/fd.early"; }
  check "at most one finished query waits to be reaped" test "$zombies" -le 1
  check "still running" alive
  check "every page whole" pages_whole
}

# ---- Running them ----

make_reference A
make_reference B
make_reference later

cases=(
  case_bad_reports_keep_the_program_running_and_the_next_good_one_is_read
  case_a_missing_or_failing_utility_leaves_the_cycle_going
  case_a_utility_slower_than_delay_is_waited_for_and_its_half_report_unread
  case_a_hung_utility_is_ended_at_the_timeout_and_the_next_cycle_queries_afresh
  case_with_interval_zero_the_one_cycle_waits_for_a_slow_utility
  case_a_report_with_nothing_to_read_keeps_the_pages_and_says_so
  case_a_timed_out_query_or_a_failed_restart_rewrites_the_metrics_as_failed
  case_a_one_cycle_run_that_did_not_complete_exits_non_zero
  case_a_missing_support_file_is_skipped_and_the_pages_written
  case_html_directory_deleted_while_running_is_made_again
  case_quorin_ini_broken_while_running_is_retried_until_put_back
  case_a_log_not_writable_for_a_cycle_loses_no_snapshot_and_doubles_none
  case_a_history_file_held_costs_that_file_only
  case_a_history_month_file_unreadable_at_start_keeps_its_days
  case_a_full_disk_keeps_the_pages_and_leaves_no_temporary_file
  case_a_log_append_cut_short_by_a_full_disk_leaves_no_broken_line
  case_a_restart_with_an_unchanged_report_logs_nothing_new
  case_snapshots_waiting_at_stop_are_appended_once_at_the_next_start
  case_a_blocked_log_of_yesterday_holds_back_no_snapshot_of_today
  case_stop_before_the_query_ends_it_before_the_utility_starts
  case_stop_while_the_utility_runs_ends_the_query_and_leaves_the_pages_whole
  case_a_query_left_by_a_killed_copy_is_ended_before_the_next_copy_queries
  case_stop_between_report_and_restart_does_not_wait_for_the_interval
)
if [ "$mode" = linux ]; then
  cases+=(case_a_read_only_html_directory_keeps_its_pages_until_writable
          case_open_descriptors_stay_level_across_many_cycles)
  echo "(Windows only, not run: a page held open by another process; POSIX replaces an open file)"
else
  cases+=(case_a_page_held_open_stays_whole_and_is_written_once_released)
  echo "(Linux only, not run: the read-only HTML directory, since Wine as root writes through"
  echo " any permission and Windows folders are not made read-only by an attribute; the open"
  echo " descriptors, counted in /proc)"
fi
# QUORIN_CASES="case_... case_..." runs only those (when chasing one fault).
for c in "${cases[@]}"; do
  if [ -n "${QUORIN_CASES:-}" ] && [[ " $QUORIN_CASES " != *" $c "* ]]; then continue; fi
  run_case "$c"
done

sandbox_end faults
