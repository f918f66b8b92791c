#!/usr/bin/env python3
"""Runs an EPD suite through Tarvo's xboard loop at a fixed time a move and
counts the positions solved: the move played is one of "bm" (when the
record has one) and none of "am"; and those where it only avoids the "am".  Prints one line a position and the
totals, with the mean depth reached.

    scripts/suite.py tune/losses24.epd --st 2 [--options FILE] [--jobs 2]
"""

import argparse
import os
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from losses import tarvo_depths  # noqa: E402
from match import san  # noqa: E402
from referee import Referee  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read_epd(path):
    """(FEN, {opcode: [operands]}) of each record."""
    out = []
    for line in open(path):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        fields = line.split(None, 4)
        fen = " ".join(fields[:4]) + " 0 1"
        ops = {}
        for part in (fields[4] if len(fields) > 4 else "").split(";"):
            words = part.strip().split(None, 1)
            if words:
                ops[words[0]] = words[1].strip('"').split() if len(words) > 1 else []
        out.append((fen, ops))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("epd")
    ap.add_argument("--st", type=int, default=2, help="seconds a position (xboard st)")
    ap.add_argument("--depth", type=int, default=64, help="depth limit as well")
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "tarvo"))
    ap.add_argument("--options", default=os.path.join(ROOT, "option.ini"))
    ap.add_argument("--jobs", type=int, default=1)
    args = ap.parse_args()
    records = read_epd(args.epd)
    referee = Referee()

    def run(rec):
        fen, ops = rec
        lines = tarvo_depths(args.binary, args.options, fen, None, args.st, args.depth)
        return lines

    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(run, records))
    solved = avoided = depth_sum = 0
    for (fen, ops), lines in zip(records, results):
        legal, _, _ = referee.analyse(fen, [])
        move = lines[-1][2] if lines else None
        text = san(move, fen, legal, set(), False) if move in legal else str(move)
        good = (not ops.get("bm") or text in ops["bm"]) and text not in ops.get("am", [])
        solved += good
        avoided += text not in ops.get("am", [])
        depth = lines[-1][0] if lines else 0
        depth_sum += depth
        name = " ".join(ops.get("id", [])) or fen
        print(f"{'ok  ' if good else 'miss'} {name}: played {text} at depth {depth}"
              f" (bm {' '.join(ops.get('bm', ['-']))}, am {' '.join(ops.get('am', ['-']))})")
    referee.close()
    n = len(records)
    print(f"solved {solved} of {n} at st {args.st}, avoided the move played {avoided};"
          f" mean depth {depth_sum / max(n, 1):.1f}")


if __name__ == "__main__":
    main()
