#!/usr/bin/env bash
# The speed figures of the benchmark table (docs/benchmarks.md), measured in one run on
# the same machine (wall-clock figures swing with the machine's load; the
# ratios hold better): HoiChess (Debian's /usr/games/hoichess, xboard mode,
# its default 32 MB hash and one thread) on the bench position to depth 10,
# against Tarvo's testing-mode bench, taken in turns `rounds` times; then
# board_bench's perft 6 from the start.  Prints the best and the median of
# each.
#
#   bench/yardstick.sh [rounds] [--no-build]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rounds=${1:-3}
[ "${2:-}" = "--no-build" ] || scripts/build.sh --target tarvo board_bench >/dev/null
hoichess=/usr/games/hoichess
[ -x "$hoichess" ] || { echo "no $hoichess (apt-get install hoichess)" >&2; exit 1; }
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
cp option.ini tests/fixtures/zobrist.dat "$run/"
cd "$run"

# The bench position, as position/suite.h has it, with the move counters.
fen="$(sed -n 's/.*BENCH_POSITION = "\(.*[^ ]\) *";/\1/p' "$root/position/suite.h") 0 1"
[ -n "$fen" ] || { echo "no BENCH_POSITION in position/suite.h" >&2; exit 1; }

# HoiChess: nodes and centiseconds of its depth-10 thinking line.
hoi() {
    {
        printf 'xboard\nprotover 2\n'
        sleep 1
        printf 'new\nforce\nsetboard %s\nst 100000\nsd 10\npost\ngo\n' "$fen"
        # Wait for its move, then leave.
        while ! grep -q '^move ' hoi.out 2>/dev/null; do sleep 0.5; done
        printf 'quit\n'
    } | timeout 600 "$hoichess" -x >hoi.out 2>&1 || true
    awk '$1 == 10 && $3 > 0 {n = $4; t = $3} END {if (t) printf "%d\n", n * 100 / t}' hoi.out
}

tarvo() {
    printf 'test\nbench\nquit\nquit\n' | "$root/build/tarvo" 2>&1 | sed -n 's/^Nodes per second: \([0-9]*\).*/\1/p'
}

: >hoi.nps
: >tarvo.nps
for ((r = 1; r <= rounds; r++)); do
    hoi >>hoi.nps
    tarvo >>tarvo.nps
done
perft=$("$root/build/board_bench" 6 0 | sed -n 's/.* \([0-9.]*\) million moves\/s.*/\1/p')

stats() { sort -n "$1" | awk '{v[NR] = $1} END {printf "best %d, median %d", v[NR], v[int((NR + 1) / 2)]}'; }
echo "HoiChess nodes per second (depth 10): $(stats hoi.nps)   [$(tr '\n' ' ' <hoi.nps)]"
echo "Tarvo bench nodes per second:         $(stats tarvo.nps)   [$(tr '\n' ' ' <tarvo.nps)]"
paste hoi.nps tarvo.nps | awk 'BEGIN {printf "Tarvo / HoiChess by round:           "} {printf " %.2f", $2 / $1} END {print ""}'
sort -n hoi.nps | tail -1 >hoi.best
sort -n tarvo.nps | tail -1 >tarvo.best
paste hoi.best tarvo.best | awk '{printf "Tarvo / HoiChess, best against best: %.2f\n", $2 / $1}'
echo "perft 6, made and unmade:             $perft million moves per second"
