#!/usr/bin/env bash
# Builds the engine when needed and starts it in the repository root, where
# the shipped option.ini lives (zobrist.dat is created there on first run).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build --target tarvo -j"$(nproc 2>/dev/null || echo 2)" >/dev/null
exec build/tarvo
