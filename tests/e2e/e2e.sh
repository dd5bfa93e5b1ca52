#!/usr/bin/env bash
# End-to-end tests of the real executable: each case lays out a program
# directory of its own in a temp sandbox (kept when a case fails), with the
# stand-in status utility beside Quorin.
#
#   e2e.sh linux QUORIN LMUTIL SOURCE_DIR
#   e2e.sh wine  QUORIN.EXE LMUTIL.EXE SOURCE_DIR
#
# Under Wine, Wine's own cmd.exe runs Quorin.bat and STOP closes the running
# copy through its stop event; message boxes go to the file named by
# QUORIN_MESSAGE_FILE.
set -u
mode=$1 quorin=$2 lmutil=$3 src=$4
. "$(dirname "$0")/lib.sh"
sandbox_begin e2e
# Wine starts slower: give the utility more time before the report is read.
[ "$mode" = wine ] && delay=4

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
  check "without a Vault server the VAULT page says so" \
    grep -q '<td>No Vault Server</td>' "$html/Quorin-Vault.htm"
}

# The Vault server's share mounted under UncRoot: "\\vault01\C$\" is probed
# and the default store "\c$\ProgramData\..." read, both reaching the one
# directory "C$" whatever their letter case. 127.0.0.1 resolves from
# /etc/hosts, so no query leaves the machine.
case_vault_holders_from_a_mounted_share() {
  setup vault
  local share="$sandbox/vault/unc/vault01/C\$"
  local store="$share/ProgramData/Autodesk/VaultServer/FileStore"
  mkdir -p "$store"
  {
    printf '2026-12-12 08:01:02 Acquired (username=anna) (license=VLT-1) (userid=7) (host=127.0.0.1)\r\n'
    printf '2026-12-12 08:02:00 Acquired (username=bob) (license=VLT-2) (userid=8) (host=127.0.0.1)\r\n'
    printf '2026-12-12 09:00:00 Releasing (username=bob) (license=vlt-2) (userid=8) (host=127.0.0.1)\r\n'
  } > "$store/AVFS-log-$(date +%Y%m%d).txt"
  write_ini 0 "VaultServer: vault01" "UncRoot: $sandbox/vault/unc"
  run_quorin
  local page="$html/Quorin-Vault.htm"
  check "anna holds a licence" grep -q '<td>vault01</td>    <td>anna</td>' "$page"
  check "her computer is named" grep -q '<td>localhost</td>' "$page"
  check "bob released his" bash -c "! grep -q '<td>bob</td>' '$page'"
}

# History on: the page, the export, today's month file and the HISTORY
# button on every page; yesterday's usage log fills yesterday.
case_history_page_and_export() {
  setup history
  local yesterday
  yesterday=$(date -d yesterday +%Y-%m-%d)
  printf 'Time\tName\tHost\tDisp\tVers\tServ\tPort\tHand\tStrt\tLing\tFeat\tDesc\r\n' \
    > "$html/z_Log_$yesterday.log"
  for user in anna bob; do
    printf '08:00:00\t%s\tpc\tpc\tv1\tlicsrv1\t27000\t1\tMon 1/1 8:00\t/\tOLDCAD\tOld, CAD\r\n' \
      "$user" >> "$html/z_Log_$yesterday.log"
  done
  write_ini 0 "History: 30"
  run_quorin
  check "exit code 0 (was $rc)" test "$rc" = 0
  check "Quorin-History.htm written" test -s "$html/Quorin-History.htm"
  for page in Servers Products Users Vault History; do
    check "the $page page links the HISTORY page" \
      grep -q 'href="Quorin-History.htm"  class="navigacija"> HISTORY' "$html/Quorin-$page.htm"
  done
  check "the export starts with its header and CR LF" \
    bash -c "head -n 1 '$html/Quorin-History.csv' | grep -q \$'^Date,Feature,Product,Issued,Peak In Use,Peak Time,Full Use Steps\r\$'"
  check "today's figures are exported" \
    grep -q "^$(date +%Y-%m-%d),87224ACD_2020_0F,AutoCAD 2020,25,3," "$html/Quorin-History.csv"
  check "yesterday came from its usage log" \
    grep -q "^$yesterday,OLDCAD,\"Old, CAD\",,2,08:00:00," "$html/Quorin-History.csv"
  check "today's month file was written" test -s "$html/Quorin-History-$(date +%Y-%m).txt"
  check "the chart is inline SVG" grep -q '<svg xmlns="http://www.w3.org/2000/svg"' "$html/Quorin-History.htm"
}

# Without the key nothing of the history appears.
case_no_history_without_the_key() {
  setup no_history
  run_quorin
  check "no HISTORY page" test ! -e "$html/Quorin-History.htm"
  check "no export" test ! -e "$html/Quorin-History.csv"
  check "no HISTORY button" bash -c "! grep -q HISTORY '$html/Quorin-Users.htm'"
}

# The optional outputs: the State column on SERVERS and the metrics file,
# named relative to the program directory, replaced whole (no temporary file
# left, LF line ends) and accepted by Prometheus's own checker.
case_state_column_and_metrics_file() {
  setup optional_outputs
  write_ini 0 "ServerState: 1" "Metrics: quorin.prom"
  run_quorin
  local metrics="$prog/quorin.prom"
  check "exit code 0 (was $rc)" test "$rc" = 0
  check "the SERVERS page shows licsrv1's state and its vendor daemon's" \
    grep -q '<td>UP (MASTER) v11.16.2; adskflex UP v11.16.2</td>' "$html/Quorin-Servers.htm"
  check "the metrics file was written" test -s "$metrics"
  check "no temporary file left beside it" test ! -e "$metrics.tmp"
  check "its lines end in a lone LF" bash -c "! grep -q \$'\\r' '$metrics'"
  check "the step completed" grep -qx 'quorin_report_success 1' "$metrics"
  check "AutoCAD 2020 has 3 licences in use" grep -qxF \
    'quorin_feature_in_use{server="LICSRV1",feature="87224ACD_2020_0F",product="AutoCAD 2020"} 3' \
    "$metrics"
  check "Prometheus's checker accepts it" bash -c "promtool check metrics < '$metrics'"
}

# With "Glance: 1": PRODUCTS shows free seats and a totals row, USERS the
# licences of each line and a queued request, every page its written time
# and script; the metrics count the licences held and queued, whatever the
# key.
case_glance_pages_and_queued_requests() {
  setup glance
  sed 's/^\(    dmitri .*, 2 licenses\)\r$/\1\r\n    erik WS-ERIK WS-ERIK (v1.0) (licsrv1\/27000 3302) queued for 2 licenses\r/' \
    "$src/tools/demo/lmstat-report.txt" > "$prog/lmutil-report.txt"
  write_ini 0 "Glance: 1" "Metrics: quorin.prom"
  run_quorin
  check "exit code 0 (was $rc)" test "$rc" = 0
  check "PRODUCTS has Free and a totals row" \
    bash -c "grep -q '<th class=\"k4\">Free</th>' '$html/Quorin-Products.htm' &&
             grep -q '<tr class=\"totals\">' '$html/Quorin-Products.htm'"
  check "USERS shows dmitri's 2 licences and erik's queued request" \
    bash -c "grep -q '<td>dmitri</td>.*<td>2</td>  </tr>' '$html/Quorin-Users.htm' &&
             grep -q '<tr class=\"queued\">    <td>erik</td>.*<td>2 queued</td>' '$html/Quorin-Users.htm'"
  local page
  for page in Servers Products Users Vault; do
    check "$page says when it was written and carries the script" \
      bash -c "grep -q 'id=\"written\" data-time=\"[0-9]*\"' '$html/Quorin-$page.htm' &&
               grep -q '^<script>' '$html/Quorin-$page.htm'"
  done
  check "the metrics hold the queued licences" grep -qxF \
    'quorin_feature_queued{server="LICSRV1",feature="87393ACD_2021_0F",product="AutoCAD 2021"} 2' \
    "$prog/quorin.prom"
  check "and dmitri's 2 licences" grep -q 'user="dmitri",host="WS-DMITRI"} 2$' "$prog/quorin.prom"
}

# DebugLog and Expiry: the DENIALS page from a debug log on a mounted share
# (Linux, the share's folder in another letter case) or a local path
# (Wine), the DENIALS button, and the Expires column of PRODUCTS. With
# History too, the export ends with the days' denials and users turned
# away, yesterday's filled from the log.
case_denials_and_expiry() {
  setup denials
  local dir log_path
  if [ "$mode" = wine ]; then
    dir="$sandbox/denials/logs" log_path="$(native_path "$sandbox/denials/logs/debug.log")"
  else
    dir="$sandbox/denials/unc/cadlic01/Logs" log_path='\\cadlic01\logs\debug.log'
  fi
  mkdir -p "$dir"
  local full='(Licensed number of users already reached. (-4,342:10054 ""))'
  {
    printf '00:00:01 (lmgrd) TIMESTAMP %s\r\n' "$(date -d yesterday +%-m/%-d/%Y)"
    printf '12:00:00 (adskflex) DENIED: "87224ACD_2020_0F" xena@WS-6  %s\r\n' "$full"
    printf '12:00:30 (adskflex) DENIED: "87224ACD_2020_0F" xena@WS-6  %s\r\n' "$full"
    printf '00:00:01 (lmgrd) TIMESTAMP %s\r\n' "$(date +%-m/%-d/%Y)"
    printf '00:00:02 (adskflex) DENIED: "87224ACD_2020_0F" ursula@WS-9  %s\r\n' "$full"
    printf '00:00:03 (adskflex) DENIED: "86815AECCOL_T_F" victor@WS-8  %s\r\n' "$full"
    printf '00:00:04 (adskflex) OUT: "87545ACD_2024_0F" victor@WS-8\r\n'
    printf '00:00:05 (adskflex) IN: "87545ACD_2024_0F" victor@WS-8\r\n'  # settles ursula's
    printf '00:00:06 (adskflex) DENIED: "87224ACD_2020_0F" walt@WS-7'
  } > "$dir/debug.log"
  write_ini 0 "DebugLog: $log_path" "Expiry: 3650" "UncRoot: $sandbox/denials/unc" "Metrics: quorin.prom" \
    "History: 30"
  run_quorin
  local page="$html/Quorin-Denials.htm"
  check "exit code 0 (was $rc)" test "$rc" = 0
  check "the DENIALS page was written" test -s "$page"
  check "ursula was turned away" grep -q '<td>ursula</td>    <td>WS-9</td>' "$page"
  check "victor got a seat a second later: raw only" bash -c "! grep -q '<td>victor</td>' '$page'"
  check "a line still being written is not read" bash -c "! grep -q '<td>walt</td>' '$page'"
  check "PRODUCTS links the DENIALS page" grep -q 'href="Quorin-Denials.htm"' "$html/Quorin-Products.htm"
  check "PRODUCTS has the Expires column" grep -q '<th>Expires</td>' "$html/Quorin-Products.htm"
  check "the debug log was read" grep -q '^quorin_debug_log_read_success{file=.*} 1$' "$prog/quorin.prom"
  check "Prometheus's checker accepts the metrics" bash -c "promtool check metrics < '$prog/quorin.prom'"
  local csv="$html/Quorin-History.csv"
  check "the export ends with the two denial columns" \
    bash -c "head -n 1 '$csv' | grep -q \$'^Date,Feature,Product,Issued,Peak In Use,Peak Time,Full Use Steps,Denials,Users Denied\r\$'"
  check "yesterday's 2 denials of xena came from the log" \
    grep -q "^$(date -d yesterday +%Y-%m-%d),87224ACD_2020_0F,AutoCAD 2020,,0,,,2,1"$'\r$' "$csv"
  check "today's denial of ursula beside the day's figures" \
    grep -q "^$(date +%Y-%m-%d),87224ACD_2020_0F,AutoCAD 2020,25,3,[0-9:]*,0,1,1"$'\r$' "$csv"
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

# Redundant servers, a reservation total, an uncounted feature, a user name
# with a blank, a borrow after a licence count and a package held alone, as
# the pages show them after a real cycle.
case_real_report_shapes_reach_the_pages() {
  setup shapes
  cp "$src/tests/fixtures/reports/real_shapes.txt" "$prog/lmutil-report.txt"
  run_quorin
  check "exit code 0 (was $rc)" test "$rc" = 0
  local triad='LIC-A,27005@LIC-B,27005@LIC-C'
  check "the triad is its own row, confirmed by its licence file" \
    grep -q "<td>$triad</td>    <td>27005</td>    <td> /opt/flexlm/licenses/site.lic</td>" \
    "$html/Quorin-Servers.htm"
  check "Reserved is the total of the reservation lines" \
    grep -q '<td>20</td>    <td>11</td>    <td>3</td>' "$html/Quorin-Products.htm"
  check "the uncounted feature is a feature" \
    grep -q "<td>SERIAL</td>    <td>SERIA</td>    <td>$triad</td>    <td>uncounted</td>" \
    "$html/Quorin-Products.htm"
  check "a user name with a blank keeps its workstation" \
    grep -q '<td>Ana Maria</td>    <td>ws-ana</td>' "$html/Quorin-Users.htm"
  check "a borrow after a licence count shows its end date" \
    grep -q '<td>ivo</td>    <td>WS-IVO</td>    <td>[^<]*</td>    <td>[0-9][0-9/.-]*[0-9]</td>' \
    "$html/Quorin-Users.htm"
  check "a package held alone has a row of its own" \
    grep -q '<td>zora</td>.*<td>86815AECCOL_T_F</td>' "$html/Quorin-Users.htm"
}

case_missing_html_directory_is_named() {
  setup no_html
  rmdir "$html"
  run_quorin
  check "the message names the HTML directory" has_message "does not exist"
  check "nothing was copied" test ! -e "$html"
  [ "$mode" = linux ] && check "non-zero exit code" test "$rc" != 0
}

# "HtmlPath: html" is the program directory's html, cycle after cycle, even
# though each query makes the HTML directory current.
case_a_relative_html_path_is_taken_from_the_program_directory() {
  setup relative
  write_ini 1
  sed -i 's/^HtmlPath: .*/HtmlPath: html\r/' "$prog/Quorin.ini"
  mkdir "$prog/html"
  start_quorin
  local bat="$prog/html/Quorin.bat" mark="$sandbox/mark" i
  check "the first cycle wrote its pages" wait_for "test -s '$prog/html/Quorin-Servers.htm'" 60
  for i in 1 2; do
    touch "$mark"
    check "cycle $((i + 1)) began in the same directory" wait_for "[ '$bat' -nt '$mark' ]" 60
  done
  check "its report gave the pages" wait_for "grep -q carla '$prog/html/Quorin-Users.htm'" 60
  check "no directory grew inside it" test ! -e "$prog/html/html"
  check "still running" alive
}

# An upgrade replaces, renames or deletes the running copy's executable: a
# second start is still refused and STOP still ends the running copy.
case_after_an_upgrade_stop_and_the_single_instance_rule_still_hold() {
  local how
  for how in replaced renamed deleted; do
    setup "upgrade_$how"
    write_ini 60
    start_quorin
    check "$how: the copy started its cycle" wait_for "test -s '$html/Quorin.txt'" 60
    case $how in
      replaced) cp "$prog/$exe" "$prog/$exe.new" && mv "$prog/$exe.new" "$prog/$exe" ;;
      renamed) mv "$prog/$exe" "$prog/$exe.old" && cp "$prog/$exe.old" "$prog/$exe" ;;
      deleted) rm "$prog/$exe" && cp "$quorin" "$prog/$exe" ;;
    esac
    : > "$prog/messages.txt"
    run_quorin
    check "$how: a second start is refused" has_message "Quorin already running"
    check "$how: the first copy still runs" alive
    run_quorin STOP
    check "$how: the running copy ended" wait_for "! kill -0 $pid 2>/dev/null" 10
    if kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
  done
}

# Whoever may write the HTML directory decides what runs as Quorin: a start
# says so when group or others may, and a normal run says nothing at all.
case_an_html_directory_others_may_write_is_warned_about() {
  setup open_html
  chmod 777 "$html"
  run_quorin
  check "exit code 0 (was $rc)" test "$rc" = 0
  check "the warning names the directory" has_message "HTML directory $html/ is writable by group or others"
  check "the pages were written all the same" test -s "$html/Quorin-Servers.htm"
  chmod 755 "$html"
  : > "$prog/messages.txt"
  run_quorin
  check "a private directory: nothing said" test ! -s "$prog/messages.txt"
}

# The server list reaches the utility whole and never runs as a command: on
# Linux sh gets it quoted (the ";" of a list copied from Windows, a tab, a
# "$(...)"); on Windows a character of cmd.exe's syntax is refused at start.
case_a_server_list_never_becomes_a_command() {
  setup servers_quoted
  local marker="$sandbox/servers_quoted/ran" tab=$'\t'
  if [ "$mode" = wine ]; then
    write_ini 0 "Servers: 27000@a&echo x>ran"
    run_quorin
    check "non-zero exit (was $rc)" test "$rc" != 0
    check "the message names the character" has_message '"Servers:" holds the character &'
    check "nothing was started" test ! -e "$prog/lmutil-calls.txt"
    return
  fi
  write_ini 0 "Servers: 27000@a;touch /tmp/x;touch${tab}$marker;\$(touch${tab}$marker)|id"
  run_quorin
  check "exit code 0 (was $rc)" test "$rc" = 0
  check "no command of the list ran" test ! -e "$marker"
  check "the utility got the whole list as one argument (blanks removed)" \
    grep -qxF "lmstat -a -c 27000@a;touch/tmp/x;touch${tab}$marker;\$(touch${tab}$marker)|id" \
    "$prog/lmutil-calls.txt"
  check "the report landed all the same" cmp -s "$prog/lmutil-report.txt" "$html/Quorin.txt"
}

# Under Wine with a Cyrillic locale the process's code page is 1251: a user
# name the utility wrote in it reaches the metrics file as the same letters
# in UTF-8 ("Иван", not the Windows-1252 reading "Èâàí").
case_metrics_names_are_read_in_the_system_code_page() {
  setup code_page
  sed 's/ carla LT-CARLA / \xC8\xE2\xE0\xED LT-CARLA /' "$src/tools/demo/lmstat-report.txt" \
    > "$prog/lmutil-report.txt"
  write_ini 0 "Metrics: quorin.prom"
  LC_ALL=ru_RU.UTF-8 run_quorin
  check "exit code 0 (was $rc)" test "$rc" = 0
  check "the name is in UTF-8 as code page 1251 reads it" \
    grep -q 'user="Иван",host="LT-CARLA"' "$prog/quorin.prom"
}

# A report of more checkouts than tables of 16-bit counts held (33,000 on
# one feature) is read whole: every checkout is on the USERS page and in the
# usage log, and nothing is said to be left out.
case_a_report_past_32767_checkouts_is_read_whole() {
  setup large
  awk 'BEGIN {
    printf "Flexible License Manager status on Fri 12/11/2026 09:41\r\n\r\n"
    printf "License server status: 27000@licsrv1\r\n"
    printf "    License file(s) on licsrv1: C:\\lic\\site.lic:\r\n\r\n"
    printf "   licsrv1: license server UP (MASTER) v11.16.2\r\n\r\n"
    printf "Users of 87224ACD_2020_0F:  (Total of 40000 licenses issued;  Total of 33000 licenses in use)\r\n\r\n"
    for (i = 1; i <= 33000; i++)
      printf "    u%d PC-%d PC-%d (v1.0) (licsrv1/27000 %d), start Fri 12/11 8:50\r\n", i, i, i, i
  }' > "$prog/lmutil-report.txt"
  run_quorin
  check "exit code 0 (was $rc)" test "$rc" = 0
  check "all 33,000 checkouts are on the USERS page" \
    test "$(grep -c '^  <tr>    <td>u[0-9]*</td>' "$html/Quorin-Users.htm")" = 33000
  check "and in the usage log" test "$(grep -c $'\tu[0-9]*\tPC-[0-9]*\t' "$html"/z_Log_*.log)" = 33000
  check "nothing is said to be left out" bash -c "! grep -q 'not shown' '$html/Quorin-Users.htm'"
}

# Two program directories on one machine (two licence groups): STOP from
# one ends that copy only.
case_stop_ends_only_its_own_copy() {
  setup stop_other_group
  write_ini 5
  start_quorin
  local other_pid=$pid other_html=$html
  check "the other group's copy started its cycle" wait_for "test -s '$html/Quorin.txt'" 60
  setup stop_own_group
  write_ini 60
  start_quorin
  check "this group's copy started its cycle" wait_for "test -s '$html/Quorin.txt'" 60
  run_quorin STOP
  check "\"Quorin Ended\" shown" has_message "Quorin Ended"
  check "this group's copy ended" wait_for "! kill -0 $pid 2>/dev/null" 10
  sleep 2
  check "the other group's copy runs on" kill -0 "$other_pid"
  rm -f "$other_html/Quorin.txt"
  check "and still runs its cycle" wait_for "test -s '$other_html/Quorin.txt'" 60
  kill "$other_pid" 2>/dev/null
}

# Runs Quorin as when nobody can see a window, without the tests' message
# file, so that a message box would wait until the timeout. Sets $rc.
run_unattended() {
  if [ "$mode" = wine ]; then
    QUORIN_UNATTENDED=1 timeout 60 wine "$prog/$exe" "$@" >/dev/null 2>&1
  else
    QUORIN_UNATTENDED=1 timeout 60 "$prog/$exe" "$@" 2>>"$prog/messages.txt"
  fi
  rc=$?
}

logged() { grep -q -- "$1" "$prog/Quorin-Messages.log" 2>/dev/null; }

case_an_unattended_second_start_logs_and_exits() {
  setup unattended_second_start
  write_ini 60
  start_quorin
  check "the first copy started its cycle" wait_for "test -s '$html/Quorin.txt'" 60
  run_unattended
  check "exit code 1 (was $rc)" test "$rc" = 1
  check "its message is in Quorin-Messages.log with its time" \
    grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} Quorin already running'$'\r''$' \
    "$prog/Quorin-Messages.log"
  check "and shown nowhere else" test ! -s "$prog/messages.txt"
  run_unattended STOP
  check "STOP exits 0 (was $rc)" test "$rc" = 0
  check "\"Quorin Ended\" is in Quorin-Messages.log" logged "Quorin Ended"
  check "the running copy ended" wait_for "! kill -0 $pid 2>/dev/null" 10
}

# A share not there at boot: the unattended start waits for it, tries again
# every Interval and begins its cycle once it is there.
case_an_unattended_start_waits_for_its_html_directory() {
  setup unattended_wait_for_share
  rmdir "$html"
  write_ini 2
  QUORIN_UNATTENDED=1 start_quorin
  check "the failure is logged" wait_for "logged 'Quorin cannot start yet: '" 30
  check "the start waits" alive
  mkdir "$html"
  check "the cycle began once the directory is there" wait_for "test -s '$html/Quorin.txt'" 60
  check "the start is logged" logged "can be reached"
  check "one line about the wait" test "$(grep -c 'cannot start yet' "$prog/Quorin-Messages.log")" = 1
}

cases=()
for c in case_one_cycle_then_ends case_history_page_and_export case_no_history_without_the_key \
         case_state_column_and_metrics_file case_denials_and_expiry \
         case_glance_pages_and_queued_requests \
         case_second_start_is_refused case_stop_ends_the_running_copy \
         case_stop_in_any_letter_case_while_the_query_runs case_missing_configuration_is_named \
         case_missing_html_directory_is_named case_real_report_shapes_reach_the_pages \
         case_a_relative_html_path_is_taken_from_the_program_directory \
         case_a_server_list_never_becomes_a_command case_stop_ends_only_its_own_copy \
         case_an_unattended_second_start_logs_and_exits \
         case_an_unattended_start_waits_for_its_html_directory \
         case_a_report_past_32767_checkouts_is_read_whole; do
  cases+=("$c")
done
if [ "$mode" = wine ]; then
  cases+=(case_metrics_names_are_read_in_the_system_code_page)
fi
if [ "$mode" = linux ]; then
  cases+=(case_vault_holders_from_a_mounted_share
          case_after_an_upgrade_stop_and_the_single_instance_rule_still_hold
          case_an_html_directory_others_may_write_is_warned_about)
fi
# QUORIN_CASES="case_... case_..." runs only those (when chasing one fault).
for c in "${cases[@]}"; do
  if [ -n "${QUORIN_CASES:-}" ] && [[ " $QUORIN_CASES " != *" $c "* ]]; then continue; fi
  run_case "$c"
done

sandbox_end e2e
