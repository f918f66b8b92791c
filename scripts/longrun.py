#!/usr/bin/env python3
"""One long-lived engine process: many games in a row, memory and files steady.

A single Tarvo process plays game after game against itself through the
xboard loop ("new" or "setboard" between games, a random first move for
each side, then "go" for every move at a small fixed depth).  Every
--every games the script samples the process's resident memory (VmRSS in
/proc/PID/status) and its open files (/proc/PID/fd).  It fails when a
sample after the first game is larger than the one taken after the first
game (beyond --rss-slack kB of resident memory), when the engine dies,
hangs, prints an error, or does not quit cleanly.

    scripts/longrun.py --engine build/tarvo --games 1000
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from referee import Failure, Process  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIRST_MOVES = {
    "w": ["a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
          "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"],
}
FIRST_MOVES["b"] = [m[0] + str(9 - int(m[1])) + m[2] + str(9 - int(m[3])) for m in FIRST_MOVES["w"]]
# Set-ups for every tenth game: the middle game, a pawn ending, a position
# with en passant and castling rights, a bare-king ending.
POSITIONS = [
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "8/5pk1/6p1/8/5PP1/6K1/8/8 w - - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "8/8/4k3/8/8/3QK3/8/8 w - - 0 1",
]
MARK = "longrun-sync"
MAX_PLIES = 240


class Engine(Process):
    """The engine under test; a silence of `timeout` seconds is a failure."""

    def __init__(self, argv, cwd):
        super().__init__(argv, cwd, "engine")

    def readline(self, timeout):
        line = super().readline(timeout)
        if line is None:
            raise Failure(f"engine silent for {timeout}s")
        return line

    def sync(self, timeout=60):
        """Lines printed up to the marker: the engine answers an unknown word
        only after it has finished what came before it."""
        self.send(MARK + "\n")
        lines = []
        while True:
            line = self.readline(timeout)
            if line == f"Error (unknown command): {MARK}":
                return lines
            lines.append(line)


def sample(pid):
    rss = None
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1])
    return rss, len(os.listdir(f"/proc/{pid}/fd"))


def play(engine, rng, game):
    """One game; returns its result line (or "adjourned")."""
    depth = rng.randint(1, 3)
    if game % 10 == 9:
        engine.send(f"setboard {POSITIONS[(game // 10) % len(POSITIONS)]}\n")
        stm = "w" if " w " in POSITIONS[(game // 10) % len(POSITIONS)] else "b"
        plies = 0
    else:
        # Any first move of either side is legal.
        engine.send(f"new\nforce\n{rng.choice(FIRST_MOVES['w'])}\n{rng.choice(FIRST_MOVES['b'])}\n")
        plies = 2
    engine.send(f"sd {depth}\n")
    lines = engine.sync()
    bad = [l for l in lines if l.startswith(("Error", "Illegal"))]
    if bad:
        raise Failure(f"game {game}: set-up answered {bad}")
    while plies < MAX_PLIES:
        engine.send("go\n")
        lines = engine.sync()
        moves = [l for l in lines if l.startswith("move ")]
        bad = [l for l in lines if l.startswith(("Error", "Illegal"))]
        if bad or len(moves) != 1:
            raise Failure(f"game {game} ply {plies}: answered {lines[-5:]}")
        plies += 1
        results = [l for l in lines if l.startswith(("1-0", "0-1", "1/2-1/2"))]
        if results:
            return results[0]
    engine.send("force\n")
    return "adjourned"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", default=os.path.join(ROOT, "build", "tarvo"))
    ap.add_argument("--games", type=int, default=1000)
    ap.add_argument("--every", type=int, default=100)
    ap.add_argument("--seed", type=int, default=1)
    # A later game may reach a deeper ply than the first and touch a few
    # pages of stack and per-ply tables for the first time.
    ap.add_argument("--rss-slack", type=int, default=64,
                    help="kB of resident memory a later sample may exceed the first by")
    args = ap.parse_args()
    engine_path = os.path.abspath(args.engine)
    rng = random.Random(args.seed)

    work = tempfile.mkdtemp(prefix="tarvo-longrun-")
    shutil.copy(os.path.join(ROOT, "option.ini"), work)
    shutil.copy(os.path.join(ROOT, "tests", "fixtures", "zobrist.dat"), work)
    engine = Engine([engine_path], work)
    failures = []
    samples = []
    results = {}
    start = time.time()
    try:
        engine.send("xboard\nprotover 2\nnopost\n")
        engine.sync()
        for game in range(args.games):
            r = play(engine, rng, game)
            key = r.split(" {")[0] if r != "adjourned" else r
            results[key] = results.get(key, 0) + 1
            if game == 0 or (game + 1) % args.every == 0:
                rss, fds = sample(engine.p.pid)
                samples.append((game + 1, rss, fds))
                print(f"after game {game + 1:5d}: VmRSS {rss} kB, open files {fds}, "
                      f"{time.time() - start:.0f}s", flush=True)
        engine.send("quit\n")
        status = engine.p.wait(timeout=30)
        if status != 0:
            failures.append(f"exit status {status}")
    except (Failure, subprocess.TimeoutExpired) as e:
        failures.append(str(e))
        engine.p.kill()
    finally:
        shutil.rmtree(work, ignore_errors=True)

    if samples:
        _, rss0, fds0 = samples[0]
        for g, rss, fds in samples[1:]:
            if rss > rss0 + args.rss_slack:
                failures.append(f"resident memory grew: {rss0} kB after game 1, {rss} kB after game {g}")
            if fds != fds0:
                failures.append(f"open files changed: {fds0} after game 1, {fds} after game {g}")
    print(f"{sum(results.values())} games in {time.time() - start:.0f}s: "
          + ", ".join(f"{k}: {v}" for k, v in sorted(results.items())))
    for f in failures:
        print("FAIL:", f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
