#!/usr/bin/env bash
# Installs what the build and the tests need, only when it is missing;
# with the argument "soak", also what scripts/soak.py plays with, with
# "peers" the engines of the match gauntlet, with "package" the Debian
# packaging tools, with "clang" the compiler of CI's second build and
# clang-format, and with "gui" PyChess and what drives it headless (a
# virtual display, xdotool, and ImageMagick's import for
# screenshots).
set -euo pipefail
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
[ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
command -v python3 >/dev/null || need+=(python3)
[ -x /usr/games/stockfish ] || need+=(stockfish)  # the match runner's and the soak's referee
# "scripts/deps.sh soak": also the soak's opponent.
if [ "${1:-}" = soak ]; then
  [ -x /usr/games/fairymax ] || need+=(fairymax)
fi
# "scripts/deps.sh peers": the engines scripts/match.py plays against, and
# Stockfish's adapter for its "stockfish:ELO" entries.
if [ "${1:-}" = peers ]; then
  for p in fairymax phalanx hoichess sjeng gnuchess polyglot; do
    [ -x /usr/games/$p ] || need+=($p)
  done
fi
# "scripts/deps.sh package": also what scripts/package.sh builds and checks
# the Debian package with (hardening-check is in devscripts).
if [ "${1:-}" = package ]; then
  command -v dpkg-buildpackage >/dev/null || need+=(dpkg-dev)
  command -v dh >/dev/null || need+=(debhelper)
  command -v lintian >/dev/null || need+=(lintian)
  command -v hardening-check >/dev/null || need+=(devscripts)
fi
# "scripts/deps.sh clang": also clang++ and clang-format.
if [ "${1:-}" = clang ]; then
  command -v clang++ >/dev/null || need+=(clang)
  command -v clang-format >/dev/null || need+=(clang-format)
fi
# "scripts/deps.sh gui": a GUI checked by hand under xvfb-run.
if [ "${1:-}" = gui ]; then
  [ -x /usr/games/pychess ] || need+=(pychess)
  command -v xvfb-run >/dev/null || need+=(xvfb)
  command -v xdotool >/dev/null || need+=(xdotool)
  command -v import >/dev/null || need+=(imagemagick)
fi
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${need[@]}"
fi
