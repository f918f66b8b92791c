#!/usr/bin/env bash
# Plays a short match of Tarvo against fairymax under xboard on a virtual
# display, prints the results and fails when a game ended abnormally
# (illegal move, time forfeit, crash, a disconnected engine, no result).
#
#   scripts/match.sh [games] [minutes[:seconds] per game] [increment seconds]
#
# Defaults: 2 games of 1 minute without increment.  TARVO_BUILD names the
# build directory (default build/); TARVO_OPTIONS names the option file to
# use instead of the repository's option.ini; TARVO_PONDER=1 turns thinking
# on the opponent's time on for Tarvo.  TARVO_MPS=N makes the control N moves
# in the given time (repeating, no increment).  TARVO_UCI=1 plays Tarvo through
# its UCI mode with Debian's polyglot between xboard and the engine (the log
# of polyglot, with all UCI traffic, lands in the work directory).  The work
# directory with the PGN, xboard's
# debug log (all protocol traffic) and the option file is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
games=${1:-2}
tc=${2:-1}
inc=${3:-0}
build=${TARVO_BUILD:-$root/build}

# Tools, installed only when missing.
need=()
[ -x /usr/games/xboard ] || command -v xboard >/dev/null || need+=(xboard)
[ -x /usr/games/fairymax ] || command -v fairymax >/dev/null || need+=(fairymax)
command -v xvfb-run >/dev/null || need+=(xvfb)
command -v xauth >/dev/null || need+=(xauth)
if [ "${TARVO_UCI:-0}" = 1 ]; then
  [ -x /usr/games/polyglot ] || command -v polyglot >/dev/null || need+=(polyglot)
fi
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${need[@]}"
fi
xboard=$(command -v xboard || echo /usr/games/xboard)
fairymax=$(command -v fairymax || echo /usr/games/fairymax)

# The engine, built when missing.
if [ ! -x "$build/tarvo" ]; then
  if [ "$build" = "$root/build" ]; then
    "$root/scripts/build.sh" --target tarvo
  else
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target tarvo -j2
  fi
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-match.XXXXXX")
cp "${TARVO_OPTIONS:-$root/option.ini}" "$work/option.ini"
cp "$root/tests/fixtures/zobrist.dat" "$work/zobrist.dat"
if [ "${TARVO_PONDER:-0}" = 1 ]; then
  sed -i 's/^thinking_on_opponent_time=0/thinking_on_opponent_time=1/' "$work/option.ini"
  ponder=-ponder
else
  ponder=-xponder
fi

# Debian's fairymax 5.0b crashes now and then after xboard's "computer"
# command; it is kept from it, which changes nothing else in its play.
cat >"$work/fairymax.sh" <<EOF
#!/bin/sh
grep --line-buffered -v -x computer | exec "$fairymax"
EOF
chmod +x "$work/fairymax.sh"

# Through polyglot, Tarvo is started as usual; polyglot's first line, "uci",
# is the console word that enters the UCI loop.
engine=$build/tarvo
if [ "${TARVO_UCI:-0}" = 1 ]; then
  polyglot=$(command -v polyglot || echo /usr/games/polyglot)
  cat >"$work/tarvo-uci.ini" <<EOF
[PolyGlot]
EngineName = Tarvo UCI
EngineDir = $work
EngineCommand = $build/tarvo
Log = true
LogFile = $work/polyglot.log
Resign = false
[Engine]
EOF
  engine="$polyglot $work/tarvo-uci.ini"
fi
control=(-tc "$tc" -inc "$inc")
if [ -n "${TARVO_MPS:-}" ]; then
  control=(-tc "$tc" -mps "$TARVO_MPS" -inc -1)
fi

pgn=$work/match.pgn
log=$work/xboard.debug
echo "Tarvo vs fairymax: $games games, ${control[*]}, work directory $work"
set +e
# Generous overall limit: each game lasts at most two clock periods plus
# the increments of a long game.
minutes=${tc%%:*}
limit=$(( games * (2 * (minutes + 1) * 60 + 300 * ${inc%%.*}) + 120 ))
# A repeating control adds the period again every TARVO_MPS moves.
[ -n "${TARVO_MPS:-}" ] && limit=$(( limit * 4 ))
timeout "$limit" xvfb-run -a "$xboard" \
  -fcp "$engine" -fd "$work" \
  -scp "$work/fairymax.sh" -sd "$work" \
  -mg "$games" "${control[@]}" $ponder \
  -autoCallFlag true -xexit -noGUI -saveSettingsOnExit false -soundProgram true \
  -sgf "$pgn" -debug -nameOfDebugFile "$log" >"$work/xboard.out" 2>&1
rc=$?
set -e
cat "$work/xboard.out"

if [ ! -s "$pgn" ]; then
  echo "FAIL: no games were saved (xboard status $rc)"
  exit 1
fi

# One summary line per game: players, result, and how the game ended.
echo
echo "Games:"
awk -v summary="$work/summary.txt" '
  /^\[White / { white = $0; sub(/^\[White "/, "", white); sub(/"\]$/, "", white) }
  /^\[Black / { black = $0; sub(/^\[Black "/, "", black); sub(/"\]$/, "", black) }
  /^\[Result / { result = $0; sub(/^\[Result "/, "", result); sub(/"\]$/, "", result) }
  /^\[/ { next }
  { text = text " " $0 }
  /(1-0|0-1|1\/2-1\/2|\*)[ \t]*$/ && result != "" {
    ending = "?"
    if (match(text, /\{[^{}]*\}[ \t]*(1-0|0-1|1\/2-1\/2|\*)[ \t]*$/)) {
      ending = substr(text, RSTART + 1, RLENGTH)
      sub(/\}.*/, "", ending)
    }
    n++
    line = sprintf("%2d. %s - %s  %s  {%s}", n, white, black, result, ending)
    print line; print line > summary
    if (result == "1/2-1/2") d++
    else if ((result == "1-0") == (white ~ /Tarvo/)) w++
    else if (result == "1-0" || result == "0-1") l++
    text = ""; result = ""
  }
  END { printf "Tarvo: %d won, %d drawn, %d lost\n", w, d, l }
' "$pgn"
touch "$work/summary.txt"

fail=0
games_played=$(wc -l <"$work/summary.txt")
if [ "$games_played" -ne "$games" ]; then
  echo "FAIL: $games_played of $games games finished"
  fail=1
fi
if grep -E -i 'illegal|on time|time forfeit|exit|crash|error|disconnect|unexpected|  \*  ' "$work/summary.txt"; then
  echo "FAIL: a game ended abnormally (above)"
  fail=1
fi
# Protocol faults that do not end a game: Tarvo refusing a move xboard
# believed legal, or a set-up it refused.
if grep -E '<first : (Illegal move|tellusererror)' "$log"; then
  echo "FAIL: Tarvo refused a move or position of the game (above)"
  fail=1
fi
echo "PGN: $pgn"
echo "Protocol log: $log"
exit $fail
