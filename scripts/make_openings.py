#!/usr/bin/env python3
"""Makes the opening suite for scripts/match.py: random legal lines of a
fixed number of plies from the start position, kept when Stockfish, on one
thread at a fixed depth, scores the final position within a margin of
equality.  The seed fixes the suite: the same arguments give the same file.

    scripts/make_openings.py --count 300 --plies 8 --depth 12 --margin 60 \\
        --seed 13 > openings/8ply.txt
"""

import argparse
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from match import decide, position_key  # noqa: E402
from referee import Failure, Referee, search_score  # noqa: E402


def evaluate(ref, moves, depth):
    """Stockfish's score in centipawns from the side to move, or None for a
    mate score."""
    sf = ref.sf
    sf.send(f"ucinewgame\nposition startpos moves {' '.join(moves)}\ngo depth {depth}\n")
    try:
        kind, value = search_score(sf, 120)
    except Failure:
        raise SystemExit("stockfish hangs")
    return value if kind == "cp" else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--count", type=int, default=300)
    ap.add_argument("--plies", type=int, default=8)
    ap.add_argument("--depth", type=int, default=12)
    ap.add_argument("--margin", type=int, default=60)
    ap.add_argument("--seed", type=int, default=13)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    ref = Referee()
    ref.sf.send("setoption name Threads value 1\nsetoption name Hash value 16\nisready\n")
    while ref.sf.readline(30) != "readyok":
        pass
    seen, tried = set(), 0
    print(f"# {args.count} openings of {args.plies} plies from the start, random legal moves,"
          f" kept when Stockfish at depth {args.depth} scores them within +/-{args.margin} cp.")
    print(f"# Made by: scripts/make_openings.py --count {args.count} --plies {args.plies}"
          f" --depth {args.depth} --margin {args.margin} --seed {args.seed}")
    print("# Each line: the moves in coordinate notation; the comment is the score and the FEN.")
    while len(seen) < args.count:
        tried += 1
        moves, keys = [], []
        legal, check, fen = ref.analyse(None, moves)
        keys.append(position_key(fen, legal))
        for _ in range(args.plies):
            moves.append(rng.choice(sorted(legal)))
            legal, check, fen = ref.analyse(None, moves)
            keys.append(position_key(fen, legal))
            if decide(legal, check, fen, keys):
                break
        if len(moves) < args.plies or decide(legal, check, fen, keys):
            continue
        key = " ".join(fen.split()[:4])
        if key in seen:
            continue
        score = evaluate(ref, moves, args.depth)
        if score is None or abs(score) > args.margin:
            continue
        seen.add(key)
        print(f"{' '.join(moves)}  # {score:+d} {fen}", flush=True)
        print(f"{len(seen)}/{args.count} kept of {tried}", file=sys.stderr, flush=True)
    ref.close()


if __name__ == "__main__":
    main()
