#!/usr/bin/env bash
# Builds the optimised engine (and whatever else is asked for: the arguments
# go to "cmake --build") in build/, with profile-guided optimisation: an
# instrumented engine is built first and plays the testing mode's bench
# once, then the build is redone with that profile.  The profile is made
# again when a source file is newer than it.  Each step is announced on
# standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
profile=build/pgo-data
stamp=$profile/complete

say() { printf 'build: %s\n' "$*" >&2; }

# Why the profile must be made (anew), or nothing when it is up to date.
stale() {
  if [ ! -f "$stamp" ]; then
    echo "there is no profile yet"
  elif [ -n "$(find . -path ./build -prune -o -path './build-*' -prune -o -path ./obj-\* -prune -o -path ./debian -prune -o \
                 \( -name '*.cpp' -o -name '*.h' -o -name CMakeLists.txt \) -newer "$stamp" -print | head -n 1)" ]; then
    echo "a source is newer than the profile"
  fi
}

why=$(stale)
if [ -n "$why" ]; then
  say "building the instrumented engine in build/ for the profile run ($why)"
  rm -rf "$profile"
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTARVO_PGO=generate >/dev/null
  cmake --build build --target tarvo -j"$jobs" >/dev/null
  say "profiling: the instrumented engine plays the testing mode's bench"
  cmake --build build --target tarvo_profile_run >/dev/null
  touch "$stamp"
else
  say "the profile in $profile is up to date"
fi
say "configuring the optimised build in build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTARVO_PGO=use >/dev/null
say "building with the profile: cmake --build build${*:+ $*}"
cmake --build build -j"$jobs" "$@"
say "done"
