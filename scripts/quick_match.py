#!/usr/bin/env python3
"""A quick A/B check of two option files by self-play.

Tarvo with option file A plays Tarvo with option file B through the real
xboard protocol, from random openings of 4 to 8 plies (fixed by --seed),
each opening once with each colour.  Stockfish referees every move and
the end of each game (mate, stalemate, fifty moves, threefold repetition,
bare kings or a lone minor piece); a game still going after --max-plies is
adjudicated a draw and counted apart.  Both engines search to a fixed depth,
so the result does not depend on the machine's load.

    scripts/quick_match.py --a tune/tuned.ini --b option.ini --pairs 500 --depth 5 --jobs 5

Prints a progress line and at the end the score of A, its Elo difference
with a 95% interval from the pentanomial model (the five outcomes of a game
pair; the interval maps score +- 1.96 standard errors through the Elo
formula) and, for comparison, the trinomial one.  This is a stopgap until
the project's match runner takes over.
"""

import argparse
import math
import os
import random
import shutil
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_data import play_game, random_opening  # noqa: E402
from soak import Failure, Player, Referee  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def elo(s):
    s = min(max(s, 1e-6), 1 - 1e-6)
    return -400 * math.log10(1 / s - 1)


def summary(pairs, wdl):
    """Score, Elo and 95% intervals (pentanomial, trinomial) of A."""
    w, d, l = wdl
    n = w + d + l
    if n == 0:
        return "no games"
    s = (w + d / 2) / n
    var3 = (w + d / 4) / n - s * s
    e3 = 1.96 * math.sqrt(max(var3, 0) / n)
    text = f"{n} games, A +{w} ={d} -{l}, score {100 * s:.1f}%, Elo {elo(s):+.1f}"
    if pairs:
        ps = [p / 2 for p in pairs]  # pair score per game, 0..1
        m = sum(ps) / len(ps)
        var5 = sum((x - m) ** 2 for x in ps) / len(ps)
        e5 = 1.96 * math.sqrt(var5 / len(ps))
        text += f" [{elo(m - e5):+.1f}, {elo(m + e5):+.1f}] (pentanomial, {len(ps)} pairs)"
    text += f" [{elo(s - e3):+.1f}, {elo(s + e3):+.1f}] (trinomial)"
    text += f", draws {100 * d / n:.0f}%"
    return text


def worker(args, index, next_pair, lock, pairs, wdl, stats):
    dirs = {}
    for name, path in (("a", args.a), ("b", args.b)):
        d = tempfile.mkdtemp(prefix=f"tarvo-quick-{name}{index}-")
        shutil.copy(path, os.path.join(d, "option.ini"))
        shutil.copy(os.path.join(ROOT, "tests", "fixtures", "zobrist.dat"), d)
        dirs[name] = d
    ref = Referee()
    players = None
    try:
        while True:
            with lock:
                if next_pair[0] >= args.pairs:
                    break
                k = next_pair[0]
                next_pair[0] += 1
            opening = random_opening(ref, random.Random(args.seed * 100003 + k))
            if players is None:
                players = {n: Player("tarvo", args.engine, dirs[n], f"tarvo-{n}{index}", args.depth) for n in dirs}
            pair, games = 0.0, []
            try:
                for a_white in (True, False):
                    white, black = (players["a"], players["b"]) if a_white else (players["b"], players["a"])
                    result, _ = play_game(ref, white, black, None, args.max_plies, opening)
                    if result is None:
                        result = 0.5
                        with lock:
                            stats["adjudicated"] = stats.get("adjudicated", 0) + 1
                    a_score = result if a_white else 1 - result
                    pair += a_score
                    games.append(0 if a_score == 1 else 1 if a_score == 0.5 else 2)
            except Failure as e:
                with lock:
                    stats["void pairs"] = stats.get("void pairs", 0) + 1
                    print("void:", str(e)[:300], flush=True)
                for p in players.values():
                    p.proc.p.kill()
                players = None
                continue
            with lock:
                pairs.append(pair)
                for g in games:
                    wdl[g] += 1
    finally:
        if players:
            for p in players.values():
                p.proc.p.kill()
        ref.sf.p.kill()
        for d in dirs.values():
            shutil.rmtree(d, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--a", required=True, help="option file of engine A")
    ap.add_argument("--b", default=os.path.join(ROOT, "option.ini"), help="option file of engine B")
    ap.add_argument("--engine", default=os.path.join(ROOT, "build", "tarvo"))
    ap.add_argument("--pairs", type=int, default=200)
    ap.add_argument("--depth", type=int, default=5)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--max-plies", type=int, default=300)
    args = ap.parse_args()
    args.engine = os.path.abspath(args.engine)
    next_pair, lock, pairs, wdl, stats = [0], threading.Lock(), [], [0, 0, 0], {}
    threads = [threading.Thread(target=worker, args=(args, i, next_pair, lock, pairs, wdl, stats), daemon=True)
               for i in range(args.jobs)]
    start = last = time.time()
    for t in threads:
        t.start()
    while any(t.is_alive() for t in threads):
        time.sleep(1)
        if time.time() - last >= 30:
            last = time.time()
            with lock:
                print(f"{time.time() - start:.0f}s: {summary(pairs, wdl)}", flush=True)
    print(f"final after {time.time() - start:.0f}s: {summary(pairs, wdl)}"
          + "".join(f"; {k}: {v}" for k, v in sorted(stats.items())))


if __name__ == "__main__":
    main()
