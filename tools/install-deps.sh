#!/usr/bin/env bash
# Installs the Debian packages one part of Quorin's work needs, when missing.
#
#   tools/install-deps.sh [SET...]     (default: test)
#
# The sets:
#   demo      the native build of the program and one demo cycle
#   native    + GoogleTest, Google Benchmark and the tools the Linux tests call
#   windows   + mingw-w64 and Wine, for Quorin.exe and its tests
#   browser   + Chromium, for the page checks
#   sanitize  + clang and its runtimes, for the sanitizer and fuzz builds
#   dist      + what `make dist` and the package checks call
#   metrics   + Prometheus and its node exporter, for the metrics check
#   test      every set above
#
# Runs apt-get only when something is missing (as root, or through sudo).
# tools/check-deps.sh sources this file for the same lists and for the
# commands each set must put on the PATH.
set -euo pipefail

# The packages of each set, with --no-install-recommends: anything a set's
# commands need beyond these must be a dependency of one of them.
demo_packages=(cmake make g++)
native_packages=(googletest libgtest-dev libbenchmark-dev procps mount)
windows_packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 wine64 wine)
browser_packages=(chromium)
sanitize_packages=(clang libclang-rt-14-dev)
dist_packages=(dpkg-dev lintian systemd)
metrics_packages=(prometheus prometheus-node-exporter curl)

# The commands each set's builds and tests call, as "command=package" (the
# package that is expected to provide it, named when it is missing).
demo_commands=(cmake=cmake make=make c++=g++ g++=g++ sh=dash)
native_commands=(ctest=cmake timeout=coreutils setpriv=util-linux mount=mount ps=procps
                 cmp=diffutils)
windows_commands=(x86_64-w64-mingw32-g++-posix=g++-mingw-w64-x86-64-posix
                  x86_64-w64-mingw32-gcc-posix=gcc-mingw-w64-x86-64-posix
                  x86_64-w64-mingw32-windres=binutils-mingw-w64-x86-64
                  x86_64-w64-mingw32-strip=binutils-mingw-w64-x86-64
                  wine=wine wineboot=wine wineserver=wine)
browser_commands=(chromium=chromium)
sanitize_commands=(clang++=clang)
dist_commands=(cpack=cmake strip=binutils dpkg-deb=dpkg dpkg-shlibdeps=dpkg-dev lintian=lintian
               gzip=gzip zcat=gzip systemd-analyze=systemd unshare=util-linux chroot=coreutils)
metrics_commands=(prometheus=prometheus promtool=prometheus
                  prometheus-node-exporter=prometheus-node-exporter curl=curl)

all_sets=(demo native windows browser sanitize dist metrics)

# Prints the names of the sets that SET stands for, one a line; fails for
# an unknown set.
expand_set() {
  case "$1" in
    test) printf '%s\n' "${all_sets[@]}" ;;
    demo | native | windows | browser | sanitize | dist | metrics) echo "$1" ;;
    *) echo "install-deps: unknown set '$1' (demo native windows browser sanitize dist metrics test)" >&2
       return 1 ;;
  esac
}

# Prints the packages of the given sets, one a line, each once.
set_packages() {
  local name set
  for name in "$@"; do
    for set in $(expand_set "$name"); do
      local -n list="${set}_packages"
      printf '%s\n' "${list[@]}"
    done
  done | awk '!seen[$0]++'
}

# Prints the "command=package" pairs of the given sets, each once.
set_commands() {
  local name set
  for name in "$@"; do
    for set in $(expand_set "$name"); do
      local -n list="${set}_commands"
      printf '%s\n' "${list[@]}"
    done
  done | awk '!seen[$0]++'
}

install_main() {
  [ $# -eq 0 ] && set -- test
  local wanted missing=() p
  wanted=$(set_packages "$@")
  for p in $wanted; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  # Another apt-get may hold the lock for a while (unattended upgrades).
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -q
  $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  install_main "$@"
fi
