#!/usr/bin/env bash
# Builds the Debian package from debian/ as a distribution would
# (dpkg-buildpackage -us -uc -b) in a scratch copy of the tree, so that
# nothing is written beside the checkout, then runs lintian on it, which
# must report no error and no warning, and hardening-check on the packaged
# engine, which must pass.  The package is left in
# build-deb/ (or the directory given as the argument).  The tests are not
# run again here (DEB_BUILD_OPTIONS=nocheck); scripts/test.sh runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-deb}")
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8

say() { printf 'package: %s\n' "$*" >&2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
say "copying the tree into $scratch/tarvo"
mkdir "$scratch/tarvo"
git ls-files -z --cached --others --exclude-standard | tar -c --null -T - | tar -x -C "$scratch/tarvo"
say "dpkg-buildpackage -us -uc -b"
(cd "$scratch/tarvo" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc -b >"$scratch/build.log" 2>&1) || {
  tail -n 60 "$scratch/build.log" >&2
  exit 1
}
changes=$(ls "$scratch"/tarvo_*.changes)
say "lintian $(basename "$changes")"
lintian --fail-on error,warning "$changes" 2> >(grep -v '^running with root privileges' >&2)
# Control-flow protection is left out of the check: Debian 12's C start-up
# files lack its mark, so no program of the release has it.
say "hardening-check on the packaged engine"
dpkg-deb -x "$scratch"/tarvo_*_*.deb "$scratch/unpacked"
hardening-check --nocfprotection "$scratch/unpacked/usr/libexec/tarvo/tarvo"
rm -rf "$out"
mkdir -p "$out"
cp "$scratch"/*.deb "$out/"
say "done: $(cd "$out" && ls ./*.deb | tr '\n' ' ')"
