#!/usr/bin/env bash
# Installs what building and testing Quorin needs on Debian, when missing:
# the native tool chain, GoogleTest and Google Benchmark, mingw-w64, Wine,
# Chromium for the page checks, and clang's runtimes for the sanitizers and
# fuzzers. Runs apt-get only when something is missing.
set -euo pipefail

packages=(
  cmake make g++ googletest libgtest-dev libbenchmark-dev
  g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
  wine64 chromium clang libclang-rt-14-dev
  procps
  prometheus prometheus-node-exporter curl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
