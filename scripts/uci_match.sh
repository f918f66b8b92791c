#!/usr/bin/env bash
# Plays Tarvo's UCI mode against fairymax: xboard drives Debian's polyglot,
# which speaks UCI to Tarvo (see scripts/match.sh, which does the work).
#
#   scripts/uci_match.sh [games] [minutes[:seconds]] [moves per control]
#
# Defaults: 40 games of 40 moves in 1 minute.  The same control in xboard
# mode, for comparison: TARVO_MPS=40 scripts/match.sh 40 1
set -euo pipefail
games=${1:-40}
tc=${2:-1}
TARVO_MPS=${3:-40} TARVO_UCI=1 exec "$(dirname "$0")/match.sh" "$games" "$tc"
