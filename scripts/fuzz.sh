#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   scripts/fuzz.sh [seconds per target] [target ...]
# The inputs in fuzz/regressions/<target> (each once found a fault) run
# first.  New inputs are collected in build-fuzz/corpus/<target>, seeded from
# the committed fuzz/corpus/<target>, with the words of fuzz/<target>.dict
# when there is one; findings (crash-*, leak-*, timeout-*)
# land in build-fuzz/findings and make the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

need=()
command -v clang++ >/dev/null || need+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-dev)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${need[@]}"
fi

CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release -DTARVO_FUZZ=ON -DTARVO_TESTS=OFF >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
cmake --build build-fuzz -j"$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}"

mkdir -p build-fuzz/findings
status=0
for t in "${targets[@]}"; do
  name=${t%_fuzz}
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  cp -n fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
  # Inputs that once found a fault run first, once each.
  if [ -d fuzz/regressions/"$name" ]; then
    echo "== $t: regression inputs"
    build-fuzz/"$t" -runs=1 "$PWD"/fuzz/regressions/"$name"/* </dev/null >/dev/null 2>build-fuzz/regressions-"$name".log \
      || { echo "regression input fails:"; tail -n 20 build-fuzz/regressions-"$name".log; status=1; }
  fi
  echo "== $t for ${seconds}s"
  # Absolute paths: the targets move into scratch directories of their own.
  dict=(); [ -f fuzz/"$name".dict ] && dict=(-dict="$PWD/fuzz/$name.dict")
  (build-fuzz/"$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 "${dict[@]}" \
      -artifact_prefix="$PWD"/build-fuzz/findings/"$name"- -print_final_stats=1 \
      "$PWD/$corpus" </dev/null 2>&1 >/dev/null | grep -E '^(#|stat::number_of_executed_units|==|SUMMARY|Done)' | tail -n 4) || status=1
  if ls build-fuzz/findings/"$name"-* >/dev/null 2>&1; then
    echo "findings for $t:"; ls build-fuzz/findings/"$name"-*; status=1
  fi
done
exit $status
