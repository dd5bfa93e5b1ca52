# Helpers shared by the end-to-end scripts of the real executable (e2e.sh,
# faults.sh). Each case lays out a program directory of its own in a temp
# sandbox (kept when a case fails), with the stand-in status utility beside
# Quorin. Source it after setting:
#
#   mode     linux | wine
#   quorin   the executable to test (Quorin or Quorin.exe)
#   lmutil   the stand-in utility (lmutil or lmutil.exe)
#   src      the source tree (support files, sample report)
#
# then call `sandbox_begin NAME`, set `delay` (seconds, Quorin.ini's Delay),
# run the cases with `run_case`, and end with `sandbox_end NAME`.
#
# Under Wine, Wine's own cmd.exe runs Quorin.bat and STOP closes the running
# copy through its stop event; message boxes go to the file named by
# QUORIN_MESSAGE_FILE.

export WINEDEBUG=-all
passed=0 failed=0 pending_failed=0 failures=()
exe=Quorin utility=lmutil
if [ "$mode" = wine ]; then exe=Quorin.exe utility=lmutil.exe; fi
delay=1
pid=""

sandbox_begin() {
  sandbox=$(mktemp -d "/tmp/quorin-$1.XXXXXX")
}

# Prints the closing line; keeps the sandbox when a case failed.
sandbox_end() {
  local pending_note=""
  [ "$pending_failed" -gt 0 ] && pending_note=", $pending_failed pending (failing on known faults)"
  echo "$1 ($mode): $passed passed, $failed failed$pending_note"
  if [ "$failed" -gt 0 ]; then
    echo "Sandbox kept for inspection: $sandbox (failed: ${failures[*]})"
    exit 1
  fi
  rm -rf "$sandbox"
}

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

# Starts Quorin in the background; sets $pid. Words before the executable
# (such as a command that changes the user) may be given as arguments.
start_quorin() {
  if [ "$mode" = wine ]; then
    QUORIN_MESSAGE_FILE="$(native_path "$prog/messages.txt")" wine "$prog/$exe" >/dev/null 2>&1 &
  else
    "$@" "$prog/$exe" 2>>"$prog/messages.txt" &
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

# Runs the case function $1; a case that a known fault of the program makes
# fail is named in `pending` ("name:reason" words) and does not fail the run
# unless QUORIN_PENDING_FAILS=1.
run_case() {
  case_ok=1
  echo "--- $1"
  local started=$SECONDS
  "$1"
  echo "    ($((SECONDS - started)) s)"
  local reason
  reason=$(pending_reason "$1")
  if [ $case_ok = 1 ]; then
    passed=$((passed + 1))
    [ -n "$reason" ] && echo "    (pending case now passes: take it off the pending list)"
  elif [ -n "$reason" ] && [ "${QUORIN_PENDING_FAILS:-0}" != 1 ]; then
    echo "    PENDING, fails as expected: $reason"
    pending_failed=$((pending_failed + 1))
  else
    failed=$((failed + 1)) failures+=("$1")
    [ -f "$prog/messages.txt" ] && sed 's/^/    message: /' "$prog/messages.txt"
  fi
  if [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null; fi
  pid=""
  [ "$mode" = wine ] && wineserver -w
  return 0
}

pending_reason() {
  local entry
  for entry in ${pending[@]+"${pending[@]}"}; do
    if [ "${entry%%:*}" = "$1" ]; then echo "${entry#*:}"; return; fi
  done
}

has_message() { grep -q -- "$1" "$prog/messages.txt" 2>/dev/null; }
alive() { kill -0 "$pid" 2>/dev/null; }
