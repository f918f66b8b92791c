#!/usr/bin/env python3
"""Training positions for the evaluation tuner (tune/, tarvo_tune).

Plays fast games through the real xboard protocol: Tarvo against itself and
against Fairy-Max, from random openings of 4 to 8 plies, with Stockfish as
the referee of legality and of the game's end.  Every position after the
opening whose side to move is not in check is written with the game's
result from White's side:

    <FEN>|<result>          result 1, 0.5 or 0

Games end only by the rules (mate, stalemate, fifty moves, threefold
repetition, bare kings or a lone minor piece); a game still going after
--max-plies is dropped, its positions unlabelled and unused.  The tuner's
"filter" step then keeps the quiet positions (no winning capture for the
side to move, judged by the engine's own quiescence):

    scripts/build.sh --target tarvo tarvo_tune
    scripts/make_data.py --games 10000 --jobs 5      # writes build/data/*.txt
    build/tarvo_tune filter build/data/*.txt > build/quiet.txt

Optionally the positions can be relabelled with Stockfish's score at a
fixed depth (appended as a third field, centipawns from White's side):

    scripts/make_data.py relabel --depth 8 < build/quiet.txt > build/quiet-sf.txt

The runs are reproducible from --seed, apart from the engines' timing
(both play at fixed depths, so a game depends only on its opening).
"""

import argparse
import os
import random
import shutil
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from referee import Failure, Process, Referee, board_of, ep_after, search_score  # noqa: E402
from soak import MODES, Player  # noqa: E402

# Fixed depths: without a clock, "sd N" searches to depth N.
for _d in range(1, 10):
    MODES.setdefault(f"data-sd{_d}", dict(tarvo=f"sd {_d}\n"))

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def insufficient(fen):
    """Bare kings, or a single knight or bishop against a bare king."""
    pieces = [c for c in fen.split()[0] if c.isalpha() and c not in "Kk"]
    return not pieces or (len(pieces) == 1 and pieces[0] in "NBnb")


def outcome(legal, in_check, fen, keys):
    """The game's result from White's side (1, 0.5, 0) when it has ended."""
    fields = fen.split()
    if not legal:
        if in_check:
            return 0.0 if fields[1] == "w" else 1.0
        return 0.5
    if int(fields[4]) >= 100 or insufficient(fen):
        return 0.5
    if keys[:-1][-2::-2].count(keys[-1]) >= 2:
        return 0.5
    return None


def random_opening(ref, rng):
    """A random opening of 4 to 8 plies that does not end the game."""
    while True:
        moves = []
        legal, _, _ = ref.analyse(None, moves)
        for _ in range(rng.randint(4, 8)):
            moves.append(rng.choice(sorted(legal)))
            legal, _, _ = ref.analyse(None, moves)
            if not legal:
                break
        if legal:
            return moves


def play_game(ref, white, black, rng, max_plies, opening=None):
    """(result or None, [FEN of every position after the opening, not in
    check]).  The opening is random unless given."""
    if opening is None:
        opening = random_opening(ref, rng)
    moves, keys = [], []
    legal, in_check, fen = ref.analyse(None, moves)
    keys.append(" ".join(fen.split()[:3]) + " -")
    for m in opening:
        board_before = board_of(fen)
        moves.append(m)
        legal, in_check, fen = ref.analyse(None, moves)
        keys.append(" ".join(fen.split()[:3]) + " " + ep_after(m, board_before))
    players = (black, white)
    for p in players:
        p.new_game(None, moves)
    positions = []
    last = None
    while len(moves) < max_plies:
        if not in_check:
            positions.append(fen)
        side = 1 if fen.split()[1] == "w" else 0
        to_move, other = players[side], players[1 - side]
        move, _ = to_move.play(last, other, 120)
        if move not in legal:
            raise Failure(f"{to_move.name}: illegal move {move} after {' '.join(moves)}")
        board_before = board_of(fen)
        moves.append(move)
        legal, in_check, fen = ref.analyse(None, moves)
        keys.append(" ".join(fen.split()[:3]) + " " + ep_after(move, board_before))
        result = outcome(legal, in_check, fen, keys)
        if result is not None:
            for p in players:
                p.proc.send("force\n" if p is to_move else f"force\n{move}\n")
                p.collect(0.05)
            return result, positions
        last = move
    for p in players:
        p.proc.send("force\n")
        p.collect(0.05)
    return None, []


def worker(args, index, counter, lock, stats):
    rng = random.Random(args.seed * 1000 + index)
    work = tempfile.mkdtemp(prefix=f"tarvo-data-{index}-")
    shutil.copy(args.options, os.path.join(work, "option.ini"))
    shutil.copy(os.path.join(ROOT, "tests", "fixtures", "zobrist.dat"), work)
    ref = Referee()
    out = open(os.path.join(args.out, f"games-{args.seed}-{index}.txt"), "a")
    players, games_here = [], 0
    try:
        while True:
            with lock:
                if counter[0] >= args.games:
                    break
                counter[0] += 1
            if games_here % 20 == 0 or not players:
                for p in players:
                    p.proc.p.kill()
                # Each Tarvo plays at a fixed depth drawn for the pair;
                # Fairy-Max draws its own depth (2 to 4) for every game.
                def depth():
                    return f"data-sd{rng.randint(args.min_depth, args.max_depth)}"
                tarvo = Player("tarvo", args.engine, work, f"tarvo{index}a", depth(), rng)
                if rng.random() < args.fairymax:
                    other = Player("fairymax", args.engine, work, "fairymax", depth(), rng)
                else:
                    other = Player("tarvo", args.engine, work, f"tarvo{index}b", depth(), rng)
                players = [tarvo, other]
            games_here += 1
            a, b = players
            white, black = (a, b) if rng.random() < 0.5 else (b, a)
            try:
                result, positions = play_game(ref, white, black, rng, args.max_plies)
            except Failure as e:
                # A hung or confused player voids the game; both start afresh.
                with lock:
                    stats["void"] = stats.get("void", 0) + 1
                    stats.setdefault("faults", []).append(str(e)[:300])
                for p in players:
                    p.proc.p.kill()
                players = []
                continue
            label = {1.0: "1", 0.5: "0.5", 0.0: "0"}.get(result)
            for fen in positions:
                out.write(f"{fen}|{label}\n")
            out.flush()
            with lock:
                key = "dropped" if result is None else label
                stats[key] = stats.get(key, 0) + 1
                stats["positions"] = stats.get("positions", 0) + len(positions)
        for p in players:
            p.proc.p.kill()
    finally:
        out.close()
        ref.sf.p.kill()
        shutil.rmtree(work, ignore_errors=True)


def generate(args):
    os.makedirs(args.out, exist_ok=True)
    counter, lock, stats = [0], threading.Lock(), {}
    start = time.time()
    threads = [threading.Thread(target=worker, args=(args, i, counter, lock, stats), daemon=True)
               for i in range(args.jobs)]
    for t in threads:
        t.start()
    last = start
    while any(t.is_alive() for t in threads):
        time.sleep(1)
        if time.time() - last < 30 and any(t.is_alive() for t in threads):
            continue
        last = time.time()
        with lock:
            print(f"{time.time() - start:.0f}s: {counter[0]} games started, "
                  + ", ".join(f"{k}: {v}" for k, v in sorted(stats.items()) if k != "faults"), flush=True)
    for f in stats.get("faults", [])[:20]:
        print("void:", f)


def relabel(args):
    """Appends Stockfish's score at a fixed depth (White's side, centipawns)."""
    sf = Process(["/usr/games/stockfish"], ROOT, "stockfish")
    sf.send("uci\nsetoption name Threads value 1\nisready\n")
    while sf.readline(30) != "readyok":
        pass
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        fen = line.split("|")[0]
        sf.send(f"position fen {fen}\ngo depth {args.depth}\n")
        kind, value = search_score(sf, 300)
        score = value if kind == "cp" else (3000 if value > 0 else -3000)
        if fen.split()[1] == "b":
            score = -score
        print(f"{line}|{score}", flush=True)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "relabel":
        ap = argparse.ArgumentParser(prog="make_data.py relabel")
        ap.add_argument("--depth", type=int, default=8)
        relabel(ap.parse_args(sys.argv[2:]))
        return
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--engine", default=os.path.join(ROOT, "build", "tarvo"))
    ap.add_argument("--options", default=os.path.join(ROOT, "option.ini"))
    ap.add_argument("--games", type=int, default=100)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--min-depth", type=int, default=3)
    ap.add_argument("--max-depth", type=int, default=4)
    ap.add_argument("--fairymax", type=float, default=0.5, help="share of engine pairs against Fairy-Max")
    ap.add_argument("--max-plies", type=int, default=300)
    ap.add_argument("--out", default=os.path.join(ROOT, "build", "data"),
                    help="directory of the position files (default: build/data, beside the build)")
    args = ap.parse_args()
    args.engine = os.path.abspath(args.engine)
    args.options = os.path.abspath(args.options)
    generate(args)


if __name__ == "__main__":
    main()
