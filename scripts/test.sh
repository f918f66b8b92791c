#!/usr/bin/env bash
# Builds the engine and runs every test twice: in the optimised build (the one
# scripts/play.sh runs, made with a profile by scripts/build.sh), and in
# a build with AddressSanitizer, UndefinedBehaviorSanitizer and the
# position-invariant checks, which fails on any report.  Ends with one line
# "N passed, N failed" (", N skipped" when some were skipped) over both
# passes, and fails when any test failed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)

say() { printf 'test: %s\n' "$*" >&2; }

passed=0 failed=0 skipped=0
# Runs ctest in build directory $1 (further arguments go to ctest) and adds
# its counts, read from the JUnit report, to the totals.
run_tests() {
  local dir=$1; shift
  local report=$PWD/$dir/test-report.xml
  rm -f "$report"
  ctest --test-dir "$dir" --output-on-failure -j2 --timeout 900 --output-junit "$report" "$@" || true
  if [ ! -s "$report" ]; then
    say "ctest in $dir wrote no report"
    failed=$((failed + 1))
    return
  fi
  local count t f s d
  count() { sed -n "s/.*[[:space:]]$1=\"\\([0-9]*\\)\".*/\\1/p" "$report" | head -n 1; }
  t=$(count tests); f=$(count failures); s=$(count skipped); d=$(count disabled)
  passed=$((passed + ${t:-0} - ${f:-0} - ${s:-0} - ${d:-0}))
  failed=$((failed + ${f:-0}))
  skipped=$((skipped + ${s:-0} + ${d:-0}))
  say "$dir: $(( ${t:-0} - ${f:-0} - ${s:-0} - ${d:-0} )) passed, ${f:-0} failed, $(( ${s:-0} + ${d:-0} )) skipped"
}

say "building the optimised engine and the tests in build/"
scripts/build.sh
say "running the tests of the optimised build"
run_tests build

say "configuring the sanitizer build in build-sanitize/"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Release -DTARVO_SANITIZE=ON -DTARVO_CHECKS=ON >/dev/null
say "building the sanitizer build"
cmake --build build-sanitize -j"$jobs"
say "running the tests under the sanitizers (the Slow ones only in the optimised pass)"
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
run_tests build-sanitize -E Slow

summary="$passed passed, $failed failed"
[ "$skipped" -gt 0 ] && summary="$summary, $skipped skipped"
echo "$summary"
[ "$failed" -eq 0 ]
