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

for c in case_one_cycle_then_ends case_state_column_and_metrics_file \
         case_second_start_is_refused case_stop_ends_the_running_copy \
         case_stop_in_any_letter_case_while_the_query_runs case_missing_configuration_is_named \
         case_missing_html_directory_is_named; do
  run_case "$c"
done
[ "$mode" = linux ] && run_case case_vault_holders_from_a_mounted_share

sandbox_end e2e
