#!/usr/bin/env bash
# Instruction counts of the engine's three speed figures, measured with
# callgrind on the optimised build (deterministic, unlike the timings):
#
#   per node        search_bench, depth 8 of the bench position, less a
#                   depth-1 run (start-up and table allocation)
#   per evaluation  eval_bench with the cache off: eval's inclusive cost
#                   over the evaluations it made
#   per made move   board_bench perft 5 from the start, less perft 3
#
#   bench/icount.sh [--no-build]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
[ "${1:-}" = "--no-build" ] || scripts/build.sh --target board_bench eval_bench search_bench >/dev/null
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
cp option.ini tests/fixtures/zobrist.dat "$run/"
cd "$run"

# Total instructions of one program run (the callgrind summary line).
ir() {
    local out=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >"$out.txt" 2>"$out.err"
    sed -n 's/^summary: \([0-9]*\).*/\1/p' "$out"
}

(
    a=$(ir s8 "$root/build/search_bench" . 8 1)
    b=$(ir s1 "$root/build/search_bench" . 1 1)
    na=$(sed -n 's/^depth 8: \([0-9]*\) nodes.*/\1/p' s8.txt)
    nb=$(sed -n 's/^depth 1: \([0-9]*\) nodes.*/\1/p' s1.txt)
    echo "node $(( (a - b) / (na - nb) )) $na"
) >node.res &
(
    a=$(ir p5 "$root/build/board_bench" 5 0)
    b=$(ir p3 "$root/build/board_bench" 3 0)
    ma=$(sed -n 's/.*leaves, \([0-9]*\) moves made.*/\1/p' p5.txt)
    mb=$(sed -n 's/.*leaves, \([0-9]*\) moves made.*/\1/p' p3.txt)
    echo "move $(( (a - b) / (ma - mb) ))"
) >move.res &
(
    ir e "$root/build/eval_bench" 2000 >/dev/null
    # The evaluations: 2000 of each of the suite positions, then each child once.
    n=$(sed -n 's/^repeated: \([0-9]*\) evaluations.*/\1/p;s/^varied: *\([0-9]*\) evaluations.*/\1/p' e.txt |
        awk '{s += $1} END {print s}')
    incl=$(callgrind_annotate --inclusive=yes e 2>/dev/null |
           awk '/:eval\(int\)/ && !found {gsub(",", "", $1); print $1; found = 1}')
    [ -n "$incl" ] || { echo "eval(int) not found in the profile" >&2; exit 1; }
    echo "eval $(( incl / n ))"
) >eval.res &
wait
read -r _ node nodes <node.res
read -r _ move <move.res
read -r _ evalc <eval.res
echo "bench nodes (depth 8):       $nodes"
echo "instructions per node:       $node"
echo "instructions per evaluation: $evalc"
echo "instructions per made move:  $move"
