#!/usr/bin/env bash
# Builds the engine when needed (optimised with a profile, see build.sh) and
# starts it in the repository root, where the shipped option.ini lives
# (zobrist.dat is created there on first run).  The build's steps are
# announced on standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh --target tarvo >/dev/null
exec build/tarvo
