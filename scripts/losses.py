#!/usr/bin/env python3
"""Where Tarvo loses its games against other engines.

For every game of a PGN written by scripts/match.py that Tarvo lost, or drew
after Stockfish had it winning, Stockfish at a fixed depth (the oracle)
scores the position before and after each of Tarvo's moves and finds the
first move after which Tarvo's position fell by a pawn or more (scores
clamped to +/-5 pawns, so that a won position staying won is no fall).
The move gets a kind, the first that applies:

  time      it moved fast with much of its clock left (under 40% of an even
            share of the clock over the moves to the next control), or had
            under 3 seconds left;
  king      Stockfish's refutation mates Tarvo's king, or checks it twice
            or more in its first ten plies;
  tactic    the refutation wins 1.5 pawns of material or more (1/3/3/5/9)
            within its first eight plies (longer while captures go on);
  endgame   few pieces left: each side has at most a rook and a minor
            piece's worth (8) of pieces besides pawns;
  misjudged Tarvo's own score of the move is a pawn or more above
            Stockfish's score after it;
  foreseen  Tarvo's score already showed the fall: the fault lies earlier.

Each move also names the evaluation term it most plainly points to:
"castling" when it gives up the right to castle (or Stockfish would have
castled instead), "piece values" when the sides hold different pieces.

For each such position Tarvo's own search runs again (xboard, "sd" with
"st", since a depth limit alone stops early) and reports the depth from
which it no longer plays the losing move.  The positions go to an EPD
("bm" Stockfish's move, "am" the move played) for scripts/suite.py.

    scripts/losses.py base-*.pgn --depth 16 --epd losses.epd \\
        --out losses.md
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import threading
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from match import START_FEN, san  # noqa: E402
from referee import Process, Referee, board_of  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLAMP = 500
VALUES = {"p": 1, "n": 3, "b": 3, "r": 5, "q": 9, "k": 0}
INFO = re.compile(r"\bdepth (\d+)\b.*\bscore (cp|mate) (-?\d+)(?:.*\bpv (.*))?")
THINK = re.compile(r"^\s*(\d+)\s+(-?\d+)\s+(\d+)\s+(\d+)\s+(\S.*)$")
COMMENT = re.compile(r"^([+-]?\d+\.\d+)/(\d+) ([0-9.]+)s$")


# ---------------------------------------------------------------------------
# The runner's PGN

def read_games(path):
    """Games of a match.py PGN: tags, opening moves, SAN moves with their
    comments ("score/depth seconds"), the result."""
    text = open(path).read()
    for chunk in re.split(r"\n\n(?=\[Event )", text.strip()):
        head, _, body = chunk.partition("\n\n")
        tags = dict(re.findall(r'^\[(\w+) "(.*)"\]$', head, re.M))
        opening, sans, comments = [], [], []
        for tok in re.findall(r"\{[^}]*\}|\S+", body):
            if tok.startswith("{"):
                inner = tok[1:-1]
                if inner.startswith("opening: "):
                    opening = inner[9:].split()
                elif sans and len(comments) < len(sans):
                    comments.append(inner)
            elif re.match(r"^\d+\.+$", tok) or tok in ("1-0", "0-1", "1/2-1/2", "*"):
                continue
            else:
                while len(comments) < len(sans):
                    comments.append("")
                sans.append(tok)
        while len(comments) < len(sans):
            comments.append("")
        yield {"tags": tags, "opening": opening, "sans": sans, "comments": comments, "file": path}


def clock_rule(tc):
    """(moves per control, base ms, increment ms) of a PGN TimeControl
    ("40/60", "60+1", "0+1"), or None for st/sd."""
    m = re.match(r"^(?:(\d+)/)?([0-9.]+)(?:\+([0-9.]+))?$", tc or "")
    if not m:
        return None
    return int(m.group(1) or 0), float(m.group(2)) * 1000, float(m.group(3) or 0) * 1000


# ---------------------------------------------------------------------------
# Engines

class Oracle:
    """Stockfish at a fixed depth."""

    def __init__(self, path, depth, hash_mb=64):
        self.depth = depth
        self.sf = Process([path], ROOT, "stockfish")
        self.sf.send(f"uci\nsetoption name Threads value 1\nsetoption name Hash value {hash_mb}\n"
                     "isready\n")
        while self.sf.readline(60) != "readyok":
            pass

    def analyse(self, fen):
        """(centipawns from the side to move, mate distance or None, pv)."""
        self.sf.send(f"position fen {fen}\ngo depth {self.depth}\n")
        cp, mate, pv = 0, None, []
        while True:
            line = self.sf.readline(600)
            if line is None:
                raise RuntimeError("stockfish hangs")
            m = INFO.search(line)
            if m and " multipv " not in line.replace("multipv 1 ", ""):
                kind, value = m.group(2), int(m.group(3))
                if kind == "mate":
                    mate = value
                    cp = (10000 - abs(value)) * (1 if value > 0 else -1) if value else -10000
                else:
                    cp, mate = value, None
                pv = (m.group(4) or "").split()
            if line.startswith("bestmove"):
                return cp, mate, pv

    def close(self):
        self.sf.quit()


def tarvo_depths(binary, options, fen, played, seconds, depth):
    """Tarvo's thinking lines on `fen`: [(depth, score, best move)]."""
    run = tempfile.mkdtemp(prefix="losses-")
    for name, src in (("option.ini", options), ("zobrist.dat", os.path.join(ROOT, "tests", "fixtures",
                                                                              "zobrist.dat"))):
        with open(src, "rb") as f, open(os.path.join(run, name), "wb") as g:
            g.write(f.read())
    proc = subprocess.Popen([os.path.abspath(binary)], cwd=run, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    proc.stdin.write(f"xboard\nprotover 2\nnew\nforce\nsetboard {fen}\npost\n"
                     f"st {seconds}\nsd {depth}\ngo\n")
    proc.stdin.flush()
    lines = []
    for line in proc.stdout:
        m = THINK.match(line)
        if m:
            lines.append((int(m.group(1)), int(m.group(2)), m.group(5).split()[0]))
        if line.startswith("move "):
            break
    try:
        proc.stdin.write("quit\n")
        proc.stdin.flush()
        proc.wait(5)
    except (BrokenPipeError, subprocess.TimeoutExpired):
        proc.kill()
    for name in os.listdir(run):
        os.unlink(os.path.join(run, name))
    os.rmdir(run)
    # The last line of each depth is that depth's answer.
    best = {}
    for d, sc, mv in lines:
        best[d] = (d, sc, mv)
    return [best[d] for d in sorted(best)]


def found_depth(lines, played):
    """The depth from which Tarvo's best move is no longer `played`."""
    found = None
    for d, _, mv in lines:
        if mv == played:
            found = None
        elif found is None:
            found = d
    return found


# ---------------------------------------------------------------------------
# Positions

def material(fen):
    """Points (1/3/3/5/9) of White and Black, and their pieces besides pawns."""
    w = b = wp = bp = 0
    for c in fen.split()[0]:
        if c.isalpha():
            v = VALUES[c.lower()]
            if c.isupper():
                w += v
                wp += v if c not in "P" else 0
            else:
                b += v
                bp += v if c != "p" else 0
    return w, b, wp, bp


def imbalance(fen, tarvo):
    """The pieces Tarvo has and its opponent lacks and the other way round,
    as "N+B v R", and the difference in pawns, from Tarvo's side."""
    cells = board_of(fen).values()
    names = []
    for side in ((str.isupper, str.islower) if tarvo == 0 else (str.islower, str.isupper)):
        names.append({p: sum(1 for c in cells if side(c) and c.lower() == p) for p in "qrbnp"})
    more = {p: names[0][p] - names[1][p] for p in "qrbnp"}
    white = "+".join(f"{v if v > 1 else ''}{p.upper()}" for p, v in more.items() if v > 0 and p != "p")
    black = "+".join(f"{-v if v < -1 else ''}{p.upper()}" for p, v in more.items() if v < 0 and p != "p")
    pawns = more["p"]
    text = f"{white or '-'} v {black or '-'}" if white or black else "same pieces"
    if pawns:
        text += f", pawns {pawns:+d}"
    return text


def named_term(fen, after, tarvo, played, best, legal):
    """The evaluation term a move most plainly points to, or "-":
    "castling" when the move gives up the right to castle or Stockfish
    would have castled, "piece values" when the sides hold different pieces."""
    rights = "KQ" if tarvo == 0 else "kq"
    had = [c for c in fen.split()[2] if c in rights]
    kept = [c for c in after.split()[2] if c in rights]
    cells = board_of(fen)
    castles = best in legal and cells.get(best[:2], "") in "Kk" and abs(ord(best[0]) - ord(best[2])) == 2
    played_castles = cells.get(played[:2], "") in "Kk" and abs(ord(played[0]) - ord(played[2])) == 2
    if (had and len(kept) < len(had) and not played_castles) or (castles and not played_castles):
        return "castling"
    if not imbalance(fen, tarvo).startswith("same pieces"):
        return "piece values"
    return "-"


def side_view(cp, tarvo_to_move):
    return cp if tarvo_to_move else -cp


def clamp(cp):
    return max(-CLAMP, min(CLAMP, cp))


# ---------------------------------------------------------------------------
# One game

def analyse_game(game, args, oracle, referee, lock):
    tags = game["tags"]
    white_tarvo = tags.get("White", "").startswith("Tarvo")
    black_tarvo = tags.get("Black", "").startswith("Tarvo")
    if white_tarvo == black_tarvo:
        return None
    tarvo = 0 if white_tarvo else 1
    result = tags.get("Result")
    lost = result == ("0-1" if tarvo == 0 else "1-0")
    if not lost and result != "1/2-1/2":
        return None
    start = tags.get("FEN") or START_FEN
    # Replay: coordinate moves and the FEN before every ply.
    moves = list(game["opening"])
    fens = []
    for i in range(len(moves)):
        fens.append(referee.analyse(start if tags.get("FEN") else None, moves[:i])[2])
    for text in game["sans"]:
        legal, _, fen = referee.analyse(start if tags.get("FEN") else None, moves)
        want = text.rstrip("+#")
        hit = [m for m in legal if san(m, fen, legal, set(), False) == want]
        if len(hit) != 1:
            raise RuntimeError(f"{game['file']} round {tags.get('Round')}: cannot read {text}")
        fens.append(fen)
        moves.append(hit[0])
    fens.append(referee.analyse(start if tags.get("FEN") else None, moves)[2])
    n_open = len(game["opening"])
    side0 = 0 if start.split()[1] == "w" else 1
    rule = clock_rule(tags.get("TimeControl"))
    clock = rule[1] if rule else 0
    since_control = 0
    winning = lost  # a lost game is looked at from its first move
    worst = first_fall = None
    pick = None
    for ply in range(n_open, len(moves)):
        side = (side0 + ply) % 2
        k = ply - n_open
        c = COMMENT.match(game["comments"][k]) if k < len(game["comments"]) else None
        spent = float(c.group(3)) * 1000 if c else 0
        if side != tarvo:
            continue
        clock_before = clock
        if rule:
            clock = clock - spent + rule[2]
            since_control += 1
            if rule[0] and since_control == rule[0]:
                clock += rule[1]
                since_control = 0
        before = oracle.analyse(fens[ply])
        after = oracle.analyse(fens[ply + 1])
        b_cp = clamp(before[0])
        a_cp = clamp(-after[0])
        if not winning:
            winning = b_cp >= 200
            if not winning:
                continue
        drop = b_cp - a_cp
        info = {"ply": ply, "before": before, "after": after, "drop": drop, "spent": spent,
                "clock": clock_before, "to_control": (rule[0] - since_control + 1) if rule and rule[0] else 0,
                "tarvo_score": float(c.group(1)) * 100 if c else None, "tarvo_depth": int(c.group(2)) if c else None}
        if b_cp < -200 and lost:
            # Already lost: a fall from here is not where the game went.
            first_fall = first_fall or (info if drop >= 100 else None)
            continue
        if worst is None or drop > worst["drop"]:
            worst = info
        if drop >= 100:
            pick = info
            break
    if pick is None:
        if not lost:
            return None  # never winning, or no fall: a fair draw
        # No single fall of a pawn: the largest fall while the game was
        # still open, else the first fall of a lost position.
        pick = worst if worst and worst["drop"] > 0 else first_fall or worst
        if pick is None:
            return None
    return classify(game, args, oracle, referee, start, moves, fens, tarvo, lost, pick, rule, lock)


def classify(game, args, oracle, referee, start, moves, fens, tarvo, lost, p, rule, lock):
    ply = p["ply"]
    fen = fens[ply]
    setup = start if game["tags"].get("FEN") else None
    legal, _, _ = referee.analyse(setup, moves[:ply])
    played = moves[ply]
    best = p["before"][2][0] if p["before"][2] else played
    # Stockfish's refutation, played out.
    refutation = p["after"][2][:12]
    checks, plies, mated = 0, 0, False
    line = moves[:ply + 1]
    end_fen = fens[ply + 1]
    for i, mv in enumerate(refutation):
        legal_now, _, fen_now = referee.analyse(setup, line)
        if mv not in legal_now:
            break
        cells = board_of(fen_now)
        capture = mv[2:4] in cells
        line = line + [mv]
        plies += 1
        l2, check, end_fen = referee.analyse(setup, line)
        if check and i % 2 == 0 and i < 10:
            checks += 1
        if check and not l2 and i % 2 == 0:
            mated = True
        if plies >= 8 and not capture:
            break
    w0, b0, _, _ = material(fen)
    w1, b1, _, _ = material(end_fen)
    lost_points = ((w0 - b0) - (w1 - b1)) * (1 if tarvo == 0 else -1)
    after_mate = p["after"][1]
    _, _, wpieces, bpieces = material(fen)
    fair = 0
    if rule:
        to_go = p["to_control"] or 30
        fair = (p["clock"] + to_go * rule[2]) / to_go
    if rule and (p["clock"] < 3000 or (p["spent"] < 0.4 * fair and fair >= 1000)):
        kind = "time"
    elif mated or (after_mate is not None and after_mate > 0 and after_mate <= 5) or checks >= 2:
        kind = "king"
    elif lost_points >= 1.5:
        kind = "tactic"
    elif wpieces <= 8 and bpieces <= 8:
        kind = "endgame"
    elif p["tarvo_score"] is not None and p["tarvo_score"] - clamp(-p["after"][0]) >= 100:
        kind = "misjudged"
    else:
        kind = "foreseen"
    term = named_term(fen, fens[ply + 1], tarvo, played, best, legal)
    lines = tarvo_depths(args.binary, args.options, fen, played, args.tarvo_time, args.tarvo_depth) \
        if args.tarvo_time else []
    found = found_depth(lines, played)
    reached = lines[-1][0] if lines else 0
    played_san = san(played, fen, legal, set(), False)
    best_san = san(best, fen, legal, set(), False) if best in legal else best
    return {
        "file": os.path.basename(game["file"]), "round": game["tags"].get("Round"),
        "opponent": game["tags"]["Black" if tarvo == 0 else "White"], "result": "loss" if lost else "draw",
        "move": f"{ply // 2 + 1}{'.' if ply % 2 == 0 else '...'}{played_san}", "fen": fen,
        "played": played_san, "best": best_san, "before": clamp(p["before"][0]),
        "after": clamp(-p["after"][0]), "tarvo_score": p["tarvo_score"], "tarvo_depth": p["tarvo_depth"],
        "spent": p["spent"], "clock": p["clock"], "kind": kind, "found": found, "reached": reached,
        "lost_points": lost_points, "checks": checks, "imbalance": imbalance(fen, tarvo), "term": term,
        "refutation": " ".join(refutation[:8]),
    }


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("pgn", nargs="+")
    ap.add_argument("--depth", type=int, default=16, help="Stockfish's depth")
    ap.add_argument("--stockfish", default="/usr/games/stockfish")
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "tarvo"))
    ap.add_argument("--options", default=os.path.join(ROOT, "option.ini"), help="Tarvo's option file")
    ap.add_argument("--tarvo-time", type=int, default=10, help="seconds of Tarvo's search per position (0: none)")
    ap.add_argument("--tarvo-depth", type=int, default=14, help="Tarvo's depth limit per position")
    ap.add_argument("--jobs", type=int, default=1, help="games analysed at once (one Stockfish each)")
    ap.add_argument("--epd", help="write the positions here")
    ap.add_argument("--out", help="write the tables here (markdown) as well as to standard output")
    args = ap.parse_args()

    games = [g for path in args.pgn for g in read_games(path)]
    local = threading.local()
    lock = threading.Lock()
    engines = []

    def work(game):
        if not hasattr(local, "oracle"):
            local.oracle = Oracle(args.stockfish, args.depth)
            local.referee = Referee(args.stockfish)
            with lock:
                engines.extend([local.oracle, local.referee])
        return analyse_game(game, args, local.oracle, local.referee, lock)

    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        rows = [r for r in pool.map(work, games) if r]
    for e in engines:
        e.close()

    out = []
    out.append(f"Games: {len(games)}; looked at (lost, or drawn from a winning position): {len(rows)}; "
               f"Stockfish depth {args.depth}; Tarvo's search {args.tarvo_time} s, depth {args.tarvo_depth}")
    out.append("")
    # Mean depth and seconds a move of each side, over every game.
    out.append("| opponent | games | Tarvo's depth, s a move | opponent's depth, s a move |")
    out.append("|---|---|---|---|")
    sides = {}
    for g in games:
        tags = g["tags"]
        tarvo = 0 if tags.get("White", "").startswith("Tarvo") else 1
        opp = tags["Black" if tarvo == 0 else "White"]
        first = 0 if (tags.get("FEN") or START_FEN).split()[1] == "w" else 1
        acc = sides.setdefault(opp, [0, [0, 0, 0], [0, 0, 0]])
        acc[0] += 1
        for k, text in enumerate(g["comments"]):
            c = COMMENT.match(text)
            if not c or abs(float(c.group(1))) >= 90:  # mate scores come at any depth
                continue
            mover = (first + len(g["opening"]) + k) % 2
            a = acc[1] if mover == tarvo else acc[2]
            a[0] += int(c.group(2))
            a[1] += float(c.group(3))
            a[2] += 1
    for opp, (n, t, o) in sorted(sides.items()):
        out.append(f"| {opp} | {n} | {t[0] / max(t[2], 1):.1f}, {t[1] / max(t[2], 1):.2f} | "
                   f"{o[0] / max(o[2], 1):.1f}, {o[1] / max(o[2], 1):.2f} |")
    out.append("")
    kinds = ["time", "king", "tactic", "endgame", "misjudged", "foreseen"]
    opponents = sorted({r["opponent"] for r in rows})
    out.append("| kind | " + " | ".join(opponents) + " | all |")
    out.append("|---|" + "---|" * (len(opponents) + 1))
    for k in kinds:
        counts = [sum(1 for r in rows if r["kind"] == k and r["opponent"] == o) for o in opponents]
        out.append(f"| {k} | " + " | ".join(map(str, counts)) + f" | {sum(counts)} |")
    out.append("| all | " + " | ".join(str(sum(1 for r in rows if r["opponent"] == o)) for o in opponents)
               + f" | {len(rows)} |")
    out.append("")
    terms = sorted({r["term"] for r in rows})
    out.append("| kind | " + " | ".join(f"term: {t}" for t in terms) + " |")
    out.append("|---|" + "---|" * len(terms))
    for k in kinds:
        out.append(f"| {k} | " + " | ".join(str(sum(1 for r in rows if r["kind"] == k and r["term"] == t))
                                           for t in terms) + " |")
    out.append("")
    out.append("| game | result | move | kind | SF before/after | Tarvo's score/depth | "
               "time / clock | SF's move | refutation | Tarvo avoids it at depth | imbalance | term |")
    out.append("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for r in rows:
        ts = f"{r['tarvo_score'] / 100:+.2f}/{r['tarvo_depth']}" if r["tarvo_score"] is not None else "-"
        found = str(r["found"]) if r["found"] else f">{r['reached']}"
        out.append(f"| {r['file']} #{r['round']} {r['opponent']} | {r['result']} | {r['move']} | {r['kind']} | "
                   f"{r['before'] / 100:+.2f}/{r['after'] / 100:+.2f} | {ts} | "
                   f"{r['spent'] / 1000:.2f}/{r['clock'] / 1000:.1f} s | {r['best']} | {r['refutation']} | "
                   f"{found} | {r['imbalance']} | {r['term']} |")
    text = "\n".join(out) + "\n"
    sys.stdout.write(text)
    if args.out:
        with open(args.out, "w") as f:
            f.write(text)
    if args.epd:
        with open(args.epd, "w") as f:
            for r in rows:
                epd = " ".join(r["fen"].split()[:4])
                f.write(f'{epd} bm {r["best"]}; am {r["played"]}; id "{r["file"]} #{r["round"]} '
                        f'{r["opponent"]} {r["move"]}"; c0 "{r["kind"]}";\n')


if __name__ == "__main__":
    main()
