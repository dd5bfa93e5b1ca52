#!/usr/bin/env bash
# End-to-end tests of the real executable: each case lays out a program
# directory of its own in a temp sandbox (kept when a case fails), with the
# stand-in status utility beside Quorin.
#
#   e2e.sh linux QUORIN LMUTIL SOURCE_DIR
#   e2e.sh wine  QUORIN.EXE LMUTIL.EXE SOURCE_DIR
#
# Under Wine, Wine's own cmd.exe runs Quorin.bat and its taskkill sends the
# close; message boxes go to the file named by QUORIN_MESSAGE_FILE.
set -u
mode=$1 quorin=$2 lmutil=$3 src=$4
export WINEDEBUG=-all
sandbox=$(mktemp -d /tmp/quorin-e2e.XXXXXX)
passed=0 failed=0 failures=()
exe=Quorin utility=lmutil
if [ "$mode" = wine ]; then exe=Quorin.exe utility=lmutil.exe; fi
# Wine starts slower: give the utility more time before the report is read.
delay=1; [ "$mode" = wine ] && delay=4

# The path Quorin sees: Wine maps the Unix root to drive Z:.
native_path() {
  if [ "$mode" = wine ]; then echo "Z:${1//\//\\}"; else echo "$1"; fi
}

# Lays out a program directory for case $1 and sets $prog and $html.
setup() {
  prog="$sandbox/$1/prog" html="$sandbox/$1/html"
  mkdir -p "$prog" "$html"
  cp "$quorin" "$prog/$exe"
  cp "$lmutil" "$prog/$utility"
  for f in Quorin-Users.htm mnu_arrow.gif mnu_blank.gif mnu_radaz.css Quorin_Help.htm sl01.png sl02.png; do
    cp "$src/data/$f" "$prog/"
  done
  cp "$src/tools/demo/lmstat-report.txt" "$prog/lmutil-report.txt"
  write_ini 0
}

# Writes Quorin.ini with interval $1 (seconds) and any further lines.
write_ini() {
  local interval=$1; shift
  {
    printf 'Delay: %s\r\nInterval: %s\r\nSound: 0\r\n' "$delay" "$interval"
    printf 'Servers: 27000@licsrv1, 27000@licsrv2\r\n'
    printf 'HtmlPath: %s\r\n' "$(native_path "$html")"
    for line in "$@"; do printf '%s\r\n' "$line"; done
  } > "$prog/Quorin.ini"
}

# Runs Quorin with the given arguments in the foreground (bounded), messages
# to $prog/messages.txt. Sets $rc.
run_quorin() {
  if [ "$mode" = wine ]; then
    QUORIN_MESSAGE_FILE="$(native_path "$prog/messages.txt")" \
      timeout 120 wine "$prog/$exe" "$@" >/dev/null 2>&1
  else
    timeout 60 "$prog/$exe" "$@" 2>>"$prog/messages.txt"
  fi
  rc=$?
}

# Starts Quorin in the background; sets $pid.
start_quorin() {
  if [ "$mode" = wine ]; then
    QUORIN_MESSAGE_FILE="$(native_path "$prog/messages.txt")" wine "$prog/$exe" >/dev/null 2>&1 &
  else
    "$prog/$exe" 2>>"$prog/messages.txt" &
  fi
  pid=$!
}

# Waits up to $2 seconds for the command $1 to succeed.
wait_for() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}

check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then return 0; fi
  echo "    not so: $what"
  case_ok=0
}

run_case() {
  case_ok=1
  echo "--- $1"
  "$1"
  if [ $case_ok = 1 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1)) failures+=("$1")
    [ -f "$prog/messages.txt" ] && sed 's/^/    message: /' "$prog/messages.txt"
  fi
  if [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null; fi
  pid=""
  [ "$mode" = wine ] && wineserver -w
}

has_message() { grep -q -- "$1" "$prog/messages.txt" 2>/dev/null; }
alive() { kill -0 "$pid" 2>/dev/null; }

case_one_cycle_then_ends() {
  setup one_cycle
  run_quorin
  check "exit code 0 (was $rc)" test "$rc" = 0
  check "the report landed through the batch file" cmp -s "$prog/lmutil-report.txt" "$html/Quorin.txt"
  check "the utility was asked for both servers" \
    grep -q 'lmstat -a -c 27000@licsrv1,27000@licsrv2' "$prog/lmutil-calls.txt"
  for page in Servers Products Users Vault; do
    check "Quorin-$page.htm written" test -s "$html/Quorin-$page.htm"
  done
  check "the support files were copied" test -s "$html/mnu_radaz.css"
  check "a user of the report is on the USERS page" grep -q 'carla' "$html/Quorin-Users.htm"
}

case_second_start_is_refused() {
  setup second_start
  write_ini 60
  start_quorin
  check "the first copy started its cycle" wait_for "test -s '$html/Quorin.txt'" 60
  run_quorin
  check "\"Quorin already running\" shown" has_message "Quorin already running"
  [ "$mode" = linux ] && check "non-zero exit code" test "$rc" != 0
  check "the first copy still runs" alive
}

case_stop_ends_the_running_copy() {
  setup stop
  write_ini 60
  start_quorin
  check "the copy started its cycle" wait_for "test -s '$html/Quorin.txt'" 60
  run_quorin STOP
  check "\"Quorin Ended\" shown" has_message "Quorin Ended"
  check "the running copy ended within a few seconds" wait_for "! kill -0 $pid 2>/dev/null" 10
}

case_stop_in_any_letter_case_while_the_query_runs() {
  setup stop_mid_query
  write_ini 60
  printf 'delay_ms=3000\n' > "$prog/lmutil-standin.ini"
  start_quorin
  check "the query started" wait_for "test -s '$prog/lmutil-calls.txt'" 60
  run_quorin -stop
  check "the running copy ended" wait_for "! kill -0 $pid 2>/dev/null" 10
}

case_missing_configuration_is_named() {
  setup no_ini
  rm "$prog/Quorin.ini"
  run_quorin
  check "the message names Quorin.ini" has_message "Quorin.ini was not found"
  [ "$mode" = linux ] && check "non-zero exit code" test "$rc" != 0
}

case_missing_html_directory_is_named() {
  setup no_html
  rmdir "$html"
  run_quorin
  check "the message names the HTML directory" has_message "does not exist"
  check "nothing was copied" test ! -e "$html"
  [ "$mode" = linux ] && check "non-zero exit code" test "$rc" != 0
}

for c in case_one_cycle_then_ends case_second_start_is_refused case_stop_ends_the_running_copy \
         case_stop_in_any_letter_case_while_the_query_runs case_missing_configuration_is_named \
         case_missing_html_directory_is_named; do
  run_case "$c"
done

echo "e2e ($mode): $passed passed, $failed failed"
if [ $failed -gt 0 ]; then
  echo "Sandbox kept for inspection: $sandbox (failed: ${failures[*]})"
  exit 1
fi
rm -rf "$sandbox"
