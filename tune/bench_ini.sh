#!/bin/sh
# Node count and speed of the testing mode's bench (and optionally order)
# for each option file given, each run in a temporary directory of its own
# with the fixed key file, so that the counts are the search signature.
#
#   tune/bench_ini.sh [-o] [-r ROUNDS] FILE.ini ...
#
# -o also runs order (24 positions at depth 9; minutes per file).
# -r repeats the bench ROUNDS times, going round the files each time, so that
#    the load of a shared machine falls on every file alike.
# Prints one line per run: file, bench nodes, nodes per second, user CPU
# seconds of the whole run (and the order total with -o).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
binary=${TARVO:-$root/build/tarvo}
order=0 rounds=1
while getopts or: opt; do
    case $opt in
        o) order=1 ;;
        r) rounds=$OPTARG ;;
        *) echo "usage: $0 [-o] [-r ROUNDS] FILE.ini ..." >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: $0 [-o] [-r ROUNDS] FILE.ini ..." >&2; exit 2; }
r=1
while [ $r -le "$rounds" ]; do
    for ini in "$@"; do
        dir=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-bench-XXXXXX")
        cp "$ini" "$dir/option.ini"
        cp "$root/tests/fixtures/zobrist.dat" "$dir/"
        cmds="test\nbench\n"
        [ $order = 1 ] && cmds="${cmds}order\n"
        out=$(cd "$dir" && /usr/bin/time -f 'usercpu %U' sh -c "printf '${cmds}quit\nquit\n' | '$binary'" 2>&1)
        nodes=$(printf '%s\n' "$out" | awk '/^Nodes per second/ { exit } $1 == "8" && NF >= 4 { n = $4 } END { print n }')
        nps=$(printf '%s\n' "$out" | sed -n 's/^Nodes per second: *//p' | head -1)
        cpu=$(printf '%s\n' "$out" | sed -n 's/^usercpu //p')
        line="$(basename "$ini") bench $nodes nps $nps cpu $cpu"
        if [ $order = 1 ]; then
            total=$(printf '%s\n' "$out" | sed -n 's/^Nodes : *//p' | tail -1)
            line="$line order $total"
        fi
        echo "$line"
        rm -rf "$dir"
    done
    r=$((r + 1))
done
