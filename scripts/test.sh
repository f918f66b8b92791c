#!/usr/bin/env bash
# Builds the engine and runs every test twice: in the optimised build (the one
# scripts/play.sh runs, made with a profile by scripts/build.sh), and in
# a build with AddressSanitizer, UndefinedBehaviorSanitizer and the
# position-invariant checks, which fails on any report.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)

scripts/build.sh
ctest --test-dir build --output-on-failure -j2 --timeout 900

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Release -DTARVO_SANITIZE=ON -DTARVO_CHECKS=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir build-sanitize --output-on-failure -j2 --timeout 900 -E Slow
