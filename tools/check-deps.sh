#!/usr/bin/env bash
# Proves that tools/install-deps.sh installs everything a set of Quorin's
# builds and tests calls, even on a machine where the commands happen to be
# installed by hand: each command of the set must exist, and the package
# that provides its file must be one of the set's packages, one of their
# dependencies (without recommends), or an essential package.
#
#   tools/check-deps.sh [SET...]     (default: test; the sets of install-deps.sh)
#
# Prints one line per missing piece, naming the command and the package, and
# exits 1; takes a few seconds.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=install-deps.sh
. "$here/install-deps.sh"

# Prints every package the given packages pull in without recommends,
# themselves included, one a line.
dependency_closure() {
  apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances "$@" 2>/dev/null |
    sed -n -e 's/^\([^ <][^ ]*\)$/\1/p' -e 's/^  \([^ <:][^ :]*\)$/\1/p' |
    sed 's/:.*//' | sort -u
}

# Prints the essential packages installed here: every Debian machine has them.
essential_packages() {
  dpkg-query -W -f='${Essential} ${Package}\n' 2>/dev/null | awk '$1 == "yes" { print $2 }'
}

# Prints the paths under which dpkg may have recorded the file of command
# $1: the path found on the PATH and the file it resolves to, each also with
# and without the /usr prefix (merged /usr keeps /bin and /usr/bin as one).
candidate_paths() {
  local found resolved p
  found=$(command -v "$1")
  resolved=$(readlink -f "$found")
  for p in "$found" "$resolved"; do
    echo "$p"
    case "$p" in
      /usr/*) echo "${p#/usr}" ;;
      *) echo "/usr$p" ;;
    esac
  done | awk '!seen[$0]++'
}

# Records in `owners_of` the packages that own each of the given paths, as
# "pkg1 pkg2" (one dpkg-query for all: each call reads dpkg's whole file list).
declare -A owners_of=()
find_owners() {
  local line path names
  while IFS= read -r line; do
    # "pkg1, pkg2:arch: /path"; diversions are recorded on lines of their own.
    case "$line" in diversion*) continue ;; esac
    path=${line##*: }
    names=$(echo "${line%: *}" | tr ',' '\n' | sed 's/^ *//; s/:.*//' | tr '\n' ' ')
    owners_of[$path]="${owners_of[$path]:-}$names"
  done < <(dpkg-query -S "$@" 2>/dev/null)
}

# Prints the packages that own command $1, one a line: the owners of the
# first of its candidate paths that dpkg knows, so a link on the PATH counts
# for its own package and only an unowned link (an alternative) for the file
# it resolves to.
owning_packages() {
  local path
  for path in $(candidate_paths "$1"); do
    if [ -n "${owners_of[$path]:-}" ]; then
      printf '%s\n' ${owners_of[$path]}
      return
    fi
  done
}

# Checks one "command=package" pair against the allowed packages (one a
# line in $allowed); prints the problem and fails when it is not covered.
check_command() {
  local command=${1%%=*} expected=${1#*=} owners owner
  if ! command -v "$command" >/dev/null 2>&1; then
    echo "check-deps: command '$command' is missing: tools/install-deps.sh must install package '$expected'"
    return 1
  fi
  owners=$(owning_packages "$command")
  if [ -z "$owners" ]; then
    echo "check-deps: command '$command' ($(command -v "$command")) belongs to no package; expected package '$expected'"
    return 1
  fi
  for owner in $owners; do
    grep -qxF "$owner" <<<"$allowed" && return 0
  done
  echo "check-deps: command '$command' comes from package '$(echo $owners)', which tools/install-deps.sh does not install (expected package '$expected')"
  return 1
}

check_main() {
  [ $# -eq 0 ] && set -- test
  local packages pair status=0 count=0
  mapfile -t packages < <(set_packages "$@")
  allowed=$( { dependency_closure "${packages[@]}"; essential_packages; } | sort -u)
  local paths=()
  for pair in $(set_commands "$@"); do
    command -v "${pair%%=*}" >/dev/null 2>&1 && paths+=($(candidate_paths "${pair%%=*}"))
  done
  [ ${#paths[@]} -gt 0 ] && find_owners "${paths[@]}"
  for pair in $(set_commands "$@"); do
    count=$((count + 1))
    check_command "$pair" || status=1
  done
  if [ $status -eq 0 ]; then
    echo "check-deps: all $count commands of '$*' come from the packages tools/install-deps.sh installs"
  fi
  return $status
}

check_main "$@"
