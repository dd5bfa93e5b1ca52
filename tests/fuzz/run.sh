#!/usr/bin/env bash
# Runs every fuzz target for SECONDS seconds each (fixed seed), from its seeds
# and the project's fixtures; the corpus grows in the build directory.
#   run.sh BUILD_DIR SECONDS
set -uo pipefail
build=$1 seconds=$2
src="$(cd "$(dirname "$0")/../.." && pwd)"
declare -A seeds=(
  [numeric]="$src/tests/fuzz/seeds/numeric"
  [config]="$src/tests/fuzz/seeds/config"
  [vault]="$src/tests/fuzz/seeds/vault"
  [report]="$src/tools/demo $src/tests/fixtures/reports $src/tests/fixtures/pages"
)
status=0 passed=0 failed=0
for name in numeric config vault report; do
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  dirs=()
  for d in ${seeds[$name]}; do [ -d "$d" ] && dirs+=("$d"); done
  echo "== fuzz_$name for ${seconds}s"
  if "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -max_len=65536 -seed=1 -print_final_stats=1 "$corpus" "${dirs[@]}" 2>"$build/fuzz_$name.log"; then
    grep -E '^(Done|stat::number_of_executed_units)' "$build/fuzz_$name.log"
    passed=$((passed + 1))
  else
    tail -n 40 "$build/fuzz_$name.log"
    failed=$((failed + 1)) status=1
  fi
done
echo "fuzz: $passed passed, $failed failed"
exit $status
