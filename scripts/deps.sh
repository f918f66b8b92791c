#!/usr/bin/env bash
# Installs what the build and the tests need, only when it is missing;
# with the argument "soak", also what scripts/soak.py plays with.
set -euo pipefail
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
[ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
# "scripts/deps.sh soak": also the referee and the opponent of the soak.
if [ "${1:-}" = soak ]; then
  [ -x /usr/games/stockfish ] || need+=(stockfish)
  [ -x /usr/games/fairymax ] || need+=(fairymax)
fi
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${need[@]}"
fi
