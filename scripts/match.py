#!/usr/bin/env python3
"""Headless match runner: Tarvo against Tarvo with another option file, or
against a Debian engine, over the xboard protocol, with statistics.

Every move is checked by Stockfish as the referee of legality ("go perft 1"
lists the legal moves, "d" gives the position and the checkers).  Games end
only by the rules (mate, stalemate, insufficient material, fifty moves,
threefold repetition) or by a labelled adjudication: a loss on time, an
illegal move, a wrong result claim, a refused legal move, a crashed or hung
engine, or a draw at the ply limit.  The runner keeps both clocks.

Each opening of the suite is played twice, with the colours swapped; the
pairs give the pentanomial counts that the error bars and the SPRT use.

    scripts/match.py --first tarvo --second fairymax --tc "level 40 1 0" \\
        --openings openings/8ply.txt --games 200 --concurrency 5 --pgn out.pgn
    scripts/match.py --first tarvo:new.ini --second tarvo --tc "st 1" \\
        --sprt 0 5 --games 20000 --concurrency 5
    scripts/match.py ... --shard 2/4 --json shard2.json   # on a second machine
    scripts/match.py --combine shard*.json

Engines: "tarvo" (the shipped option.ini), "tarvo:FILE.ini",
"fairymax", "hoichess", "sjeng", "phalanx", "gnuchess" (its UCI mode through
polyglot), "stockfish:ELO" (Stockfish through polyglot with
UCI_LimitStrength at that UCI_Elo), or
"cmd:NAME:COMMAND LINE" for any other xboard engine.
"""

import argparse
import datetime
import json
import math
import os
import random
import re
import shlex
import shutil
import signal
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from referee import Failure, Process, Referee, board_of  # noqa: E402,F401

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
RESULT_RE = re.compile(r"^\s*(1-0|0-1|1/2-1/2)\s*(\{.*\})?\s*$")
MOVE_RE = re.compile(r"^[a-h][1-8][a-h][1-8][qrbn]?$")

PEERS = {
    "fairymax": ["/usr/games/fairymax"],
    "hoichess": ["/usr/games/hoichess", "-x"],
    "sjeng": ["/usr/games/sjeng"],
    "phalanx": ["/usr/games/phalanx"],
}


# ---------------------------------------------------------------------------
# Statistics

def score_to_elo(s):
    s = min(max(s, 1e-6), 1 - 1e-6)
    return -400.0 * math.log10(1.0 / s - 1.0)


def elo_to_score(elo):
    return 1.0 / (1.0 + 10.0 ** (-elo / 400.0))


def trinomial(w, d, l):
    """(n, mean score, per-game variance) of game results."""
    n = w + d + l
    if n == 0:
        return 0, 0.5, 0.0
    s = (w + 0.5 * d) / n
    return n, s, (w + 0.25 * d) / n - s * s


def pentanomial(penta):
    """(pairs, mean score, per-pair variance of the pair score) of the five
    pair classes 0, 1/2, 1, 3/2, 2 points (the pair score is points / 2)."""
    n = sum(penta)
    if n == 0:
        return 0, 0.5, 0.0
    s = sum(k / 4.0 * c for k, c in enumerate(penta)) / n
    return n, s, sum((k / 4.0) ** 2 * c for k, c in enumerate(penta)) / n - s * s


def elo_interval(n, s, var, z=1.959964):
    """(Elo, low, high): the score and its 95% interval mapped through the
    Elo formula (the interval is not symmetric about the Elo)."""
    if n == 0 or var <= 0:
        return score_to_elo(s) + 0.0, -math.inf, math.inf
    se = math.sqrt(max(var, 0.0) / n)
    lo, hi = s - z * se, s + z * se
    low = score_to_elo(lo) if lo > 0 else -math.inf
    high = score_to_elo(hi) if hi < 1 else math.inf
    return score_to_elo(s) + 0.0, low, high


def sprt_bounds(alpha, beta):
    return math.log(beta / (1 - alpha)), math.log((1 - beta) / alpha)


def llr(n, s, var, elo0, elo1):
    """Log-likelihood ratio of H1 (elo1) against H0 (elo0), in the normal
    approximation: N (s1 - s0) (2s - s0 - s1) / (2 var)."""
    if n == 0 or var <= 0:
        return 0.0
    s0, s1 = elo_to_score(elo0), elo_to_score(elo1)
    return n * (s1 - s0) * (2 * s - s0 - s1) / (2 * var)


class Tally:
    """Counts of one match (or several shards of it), from the first
    engine's point of view."""

    def __init__(self):
        self.wdl = [0, 0, 0]
        self.penta = [0] * 5
        self.terminations = {}

    def add_game(self, points, termination):
        self.wdl[{1.0: 0, 0.5: 1, 0.0: 2}[points]] += 1
        self.terminations[termination] = self.terminations.get(termination, 0) + 1

    def add_pair(self, points):
        self.penta[int(round(points * 2))] += 1

    def merge(self, other):
        for i in range(3):
            self.wdl[i] += other.wdl[i]
        for i in range(5):
            self.penta[i] += other.penta[i]
        for k, v in other.terminations.items():
            self.terminations[k] = self.terminations.get(k, 0) + v

    def to_json(self):
        return {"wdl": self.wdl, "penta": self.penta, "terminations": self.terminations}

    @classmethod
    def from_json(cls, data):
        t = cls()
        t.wdl = list(data["wdl"])
        t.penta = list(data["penta"])
        t.terminations = dict(data.get("terminations", {}))
        return t

    def games(self):
        return sum(self.wdl)

    def sprt_state(self, elo0, elo1):
        """The LLR: on the pair scores when there are complete pairs, else on
        the game scores.  While results on only one side of even have been
        seen, the counts get one pseudo-result at each end (a pair lost 0-2
        and one won 2-0, or a lost and a won game): without them the
        variance is no estimate at all, so that one pair won 2-0 would
        decide the test, yet an engine that never loses a pair must still
        be found stronger in the end."""
        if sum(self.penta):
            penta = list(self.penta)
            if not (sum(penta[:2]) and sum(penta[3:])):
                penta[0] += 1
                penta[4] += 1
            return llr(*pentanomial(penta), elo0, elo1)
        w, d, l = self.wdl
        if not (w and l):
            w, l = w + 1, l + 1
        return llr(*trinomial(w, d, l), elo0, elo1)


def fmt_elo(elo, low, high):
    def f(x):
        return "inf" if x == math.inf else "-inf" if x == -math.inf else f"{x:+.1f}"
    half = (high - low) / 2 if math.isfinite(low) and math.isfinite(high) else math.inf
    pm = "inf" if half == math.inf else f"{half:.1f}"
    if abs(elo) >= 2399:  # a score of 0 or 1: no finite figure
        elo = math.copysign(math.inf, elo)
    return f"{f(elo)} +/- {pm} (95%: {f(low)} to {f(high)})"


def progress_line(t, sprt=None):
    w, d, l = t.wdl
    n, s, var = trinomial(w, d, l)
    line = f"games {n}: W {w} D {d} L {l}  score {100 * s:.1f}%  Elo {fmt_elo(*elo_interval(n, s, var))}"
    if sprt:
        lo, hi = sprt_bounds(sprt[2], sprt[3])
        line += f"  LLR {t.sprt_state(sprt[0], sprt[1]):+.2f} ({lo:+.2f}, {hi:+.2f})"
    return line


def report(t, names, sprt=None):
    w, d, l = t.wdl
    n, s, var = trinomial(w, d, l)
    out = [f"{names[0]} vs {names[1]}: {n} games, W {w} D {d} L {l}, "
           f"score {100 * s:.1f}%, draws {100 * d / n if n else 0:.1f}%",
           f"Elo (trinomial, per game):   {fmt_elo(*elo_interval(n, s, var))}"]
    if sum(t.penta):
        out.append(f"Elo (pentanomial, {sum(t.penta)} pairs): {fmt_elo(*elo_interval(*pentanomial(t.penta)))}"
                   f"  pairs [0, 1/2, 1, 3/2, 2] = {t.penta}")
    if sprt:
        lo, hi = sprt_bounds(sprt[2], sprt[3])
        v = t.sprt_state(sprt[0], sprt[1])
        verdict = "H1 accepted" if v >= hi else "H0 accepted" if v <= lo else "undecided"
        out.append(f"SPRT [{sprt[0]}, {sprt[1]}] alpha {sprt[2]} beta {sprt[3]}: "
                   f"LLR {v:+.3f} ({lo:+.3f}, {hi:+.3f}) {verdict}")
    if t.terminations:
        out.append("endings: " + ", ".join(f"{k}: {v}" for k, v in sorted(t.terminations.items())))
    return "\n".join(out)


# ---------------------------------------------------------------------------
# Openings and sharding

def load_openings(path):
    """Each line is a FEN (an EPD's first four fields are enough) or a list of
    moves in coordinate notation from the start; '#' starts a comment."""
    out = []
    with open(path) as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if "/" in line.split()[0]:
                fields = line.split(";")[0].split()
                fen = " ".join(fields[:4] + (fields[4:6] if len(fields) >= 6 and fields[4].isdigit()
                                              else ["0", "1"]))
                out.append((fen, []))
            else:
                out.append((None, line.split()))
    return out


def deal(count, shard, shards, seed):
    """The opening indices of shard `shard` (1-based) of `shards`: the
    suite shuffled by a fixed seed, then dealt round-robin."""
    order = list(range(count))
    random.Random(seed).shuffle(order)
    return order[shard - 1::shards]


# ---------------------------------------------------------------------------
# Referee and the rules

def insufficient_material(fen):
    """Neither side can mate by any series of legal moves: bare kings, a
    single minor piece, or bishops all on squares of one colour."""
    cells = board_of(fen)
    others = {sq: p for sq, p in cells.items() if p not in "Kk"}
    if any(p in "PpRrQq" for p in others.values()):
        return False
    if len(others) <= 1:
        return True
    if all(p in "Bb" for p in others.values()):
        colours = {("abcdefgh".index(sq[0]) + int(sq[1])) % 2 for sq in others}
        return len(colours) == 1
    return False


def position_key(fen, legal):
    """What makes two positions the same for the repetition rule: the
    pieces, the side to move, the castling rights and an en passant capture
    only when one is really possible."""
    fields = fen.split()
    ep = fields[3]
    if ep != "-":
        cells = board_of(fen)
        pawn = "P" if fields[1] == "w" else "p"
        if not any(m[2:4] == ep and cells.get(m[:2]) == pawn for m in legal):
            ep = "-"
    return " ".join(fields[:3] + [ep])


def decide(legal, in_check, fen, keys):
    """(result, reason) when the game is over by the rules, else None.
    `keys` holds the position keys of the game so far, the last one being
    the current position's."""
    side = fen.split()[1]
    if not legal:
        if in_check:
            return ("0-1", "Black mates") if side == "w" else ("1-0", "White mates")
        return "1/2-1/2", "Stalemate"
    if insufficient_material(fen):
        return "1/2-1/2", "Insufficient material"
    if int(fen.split()[4]) >= 100:
        return "1/2-1/2", "Draw by fifty move rule"
    if keys.count(keys[-1]) >= 3:
        return "1/2-1/2", "Draw by repetition"
    return None


def castling_move(move, fen):
    """Some engines write castling as O-O or O-O-O: the king's move."""
    text = move.replace("0", "O").rstrip("+#")
    if text in ("O-O", "O-O-O"):
        rank = "1" if fen.split()[1] == "w" else "8"
        return "e" + rank + ("g" if text == "O-O" else "c") + rank
    return move


def san(move, fen, legal, after_legal, after_check):
    """Standard algebraic notation of a legal move, for the PGN."""
    cells = board_of(fen)
    piece = cells[move[:2]]
    to = move[2:4]
    if piece in "Kk" and abs(ord(move[0]) - ord(move[2])) == 2:
        text = "O-O" if move[2] == "g" else "O-O-O"
    elif piece in "Pp":
        capture = move[0] != move[2]
        text = (move[0] + "x" if capture else "") + to
        if len(move) == 5:
            text += "=" + move[4].upper()
    else:
        kind = piece.upper()
        rivals = [m for m in legal if m[2:4] == to and m[:2] != move[:2] and cells.get(m[:2]) == piece]
        dis = ""
        if rivals:
            if all(m[0] != move[0] for m in rivals):
                dis = move[0]
            elif all(m[1] != move[1] for m in rivals):
                dis = move[1]
            else:
                dis = move[:2]
        text = kind + dis + ("x" if to in cells else "") + to
    if after_check:
        text += "#" if not after_legal else "+"
    return text


# ---------------------------------------------------------------------------
# Engines

class EngineEntry:
    """How to start one engine: its command, the files of its working
    directory, and its name in the PGN."""

    def __init__(self, text, tarvo_binary):
        self.text = text
        self.files = {}
        self.polyglot = None
        kind, _, arg = text.partition(":")
        self.tarvo = kind == "tarvo"
        if kind == "tarvo":
            ini = os.path.abspath(arg) if arg else os.path.join(ROOT, "option.ini")
            self.argv = [os.path.abspath(tarvo_binary)]
            # The files are read now, once: a match keeps the option file it
            # was started with even when the file is rewritten meanwhile.
            self.files = {}
            for name, src in (("option.ini", ini),
                              ("zobrist.dat", os.path.join(ROOT, "tests", "fixtures", "zobrist.dat"))):
                try:
                    with open(src, "rb") as f:
                        self.files[name] = f.read()
                except OSError as e:
                    raise SystemExit(f"{text}: cannot read {src} ({e.strerror})")
            self.name = "Tarvo" + (f" ({os.path.basename(arg)})" if arg else "")
        elif kind == "gnuchess":
            # Debian's GNU Chess 6.2.7 aborts on xboard's "new" ("buffer
            # overflow detected"); its UCI mode plays, through polyglot.
            self.polyglot = ("[PolyGlot]\nEngineDir = .\nEngineCommand = /usr/games/gnuchess --uci\n"
                             "Book = false\nResign = false\n\n[Engine]\nHash = 16\nOwnBook = false\n")
            self.polyglot_engine = "/usr/games/gnuchess"
            self.argv = ["/usr/games/polyglot", "polyglot.ini"]
            self.name = kind
        elif kind in PEERS:
            self.argv = list(PEERS[kind])
            self.name = kind
        elif kind == "stockfish":
            elo = int(arg or 1500)
            self.polyglot = ("[PolyGlot]\nEngineDir = .\nEngineCommand = /usr/games/stockfish\n"
                             "Book = false\nResign = false\n\n[Engine]\nThreads = 1\nHash = 16\n"
                             f"UCI_LimitStrength = true\nUCI_Elo = {elo}\n")
            self.polyglot_engine = "/usr/games/stockfish"
            self.argv = ["/usr/games/polyglot", "polyglot.ini"]
            self.name = f"Stockfish (UCI_Elo {elo})"
        elif kind == "cmd":
            self.name, _, command = arg.partition(":")
            self.argv = shlex.split(command)
        else:
            raise SystemExit(f"unknown engine {text!r}")
        needed = [self.polyglot_engine, "/usr/games/polyglot"] if self.polyglot else self.argv[:1]
        for path in needed:
            if os.sep in path and not os.path.exists(path):
                raise SystemExit(f"{text}: {path} is missing"
                                 + (f" (apt-get install {os.path.basename(path)})"
                                    if path.startswith("/usr/games/") else ""))


class Engine:
    """One xboard engine process in a working directory of its own."""

    def __init__(self, entry):
        self.entry = entry
        self.dir = tempfile.mkdtemp(prefix="tarvo-match-")
        for name, content in entry.files.items():
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(content)
        if entry.polyglot:
            with open(os.path.join(self.dir, "polyglot.ini"), "w") as f:
                f.write(entry.polyglot)
        self.proc = Process(entry.argv, self.dir, entry.name, keep_stderr=False, new_session=True)
        self.features = {}
        self.proc.send("xboard\nprotover 2\n")
        # Features until done=1; an engine that never says done=0 gets two
        # seconds, one that says done=0 gets up to a minute.
        deadline, waiting = time.monotonic() + 2, False
        while True:
            line = self.proc.readline(max(0.01, deadline - time.monotonic()))
            if line is None:
                break
            if line.startswith("feature "):
                for key, value in re.findall(r'(\w+)=("[^"]*"|\S+)', line[8:]):
                    value = value.strip('"')
                    self.features[key] = value
                    self.proc.send(("rejected " if key == "san" and value == "1" else "accepted ")
                                   + key + "\n")
                    if key == "done":
                        if value == "1":
                            return
                        waiting, deadline = True, time.monotonic() + 60
        if waiting:
            raise Failure(f"{entry.name} never finished its features")

    def send_move(self, move):
        self.proc.send(("usermove " if self.features.get("usermove") == "1" else "") + move + "\n")

    def close(self):
        self.proc.quit()
        shutil.rmtree(self.dir, ignore_errors=True)

    def kill(self):
        self.proc.kill()
        shutil.rmtree(self.dir, ignore_errors=True)


class TimeControl:
    """"level MOVES BASE INC" (BASE in minutes or minutes:seconds, INC in
    seconds), "st SECONDS" or "sd DEPTH"."""

    def __init__(self, text, tolerance_ms=200, hang_s=120):
        self.text = text
        parts = text.split()
        self.kind = parts[0]
        self.tolerance = tolerance_ms
        self.hang = hang_s
        if self.kind == "level" and len(parts) == 4:
            self.moves = int(parts[1])
            m, _, s = parts[2].partition(":")
            self.base = int((float(m) * 60 + float(s or 0)) * 1000)
            self.inc = int(float(parts[3]) * 1000)
        elif self.kind == "st" and len(parts) == 2 and parts[1].isdigit():
            self.per_move = int(parts[1]) * 1000  # the protocol's st is whole seconds
        elif self.kind == "sd" and len(parts) == 2:
            self.depth = int(parts[1])
        else:
            raise SystemExit(f"bad time control {text!r}")

    def commands(self, tarvo=False):
        if self.kind == "sd" and not tarvo:
            # A depth limit alone leaves other engines on a clock of their
            # own (Fairy-Max's stops "sd 8" at depth 6): give every move as
            # long as the hang limit allows.  Tarvo searches to the depth.
            return f"st {int(self.hang)}\n{self.text}\n"
        return self.text + "\n"

    def pgn(self):
        if self.kind == "level":
            return (f"{self.moves}/" if self.moves else "") + f"{self.base / 1000:g}" + \
                   (f"+{self.inc / 1000:g}" if self.inc else "")
        if self.kind == "st":
            return f"{self.per_move / 1000:g}/move"
        return "-"


# ---------------------------------------------------------------------------
# One game

class Game:
    def __init__(self):
        self.moves, self.sans, self.comments = [], [], []
        self.result, self.reason, self.termination = "*", "", "unterminated"


class Abandoned(Exception):
    pass


def play_game(referee, white_spec, black_spec, start_fen, opening, tc, max_plies=400, stop=None,
              resign=None):
    """Plays one game; returns a Game.  The engines are started for this
    game and stopped at its end, so nothing of one game leaks into the next."""
    g = Game()
    specs = (white_spec, black_spec)
    engines = [None, None]
    try:
        for i in range(2):
            try:
                engines[i] = Engine(specs[i])
            except Failure:
                return end(g, i, "crashed at start", "abandoned")
        moves, keys = [], []
        legal, in_check, fen = referee.analyse(start_fen, moves)
        keys.append(position_key(fen, legal))
        for m in opening:
            if m not in legal:
                raise SystemExit(f"opening move {m} is illegal after {' '.join(moves)}")
            moves.append(m)
            legal, in_check, fen = referee.analyse(start_fen, moves)
            keys.append(position_key(fen, legal))
        g.opening_plies = len(moves)
        g.moves = list(moves)
        over = decide(legal, in_check, fen, keys)
        if over:
            g.result, g.reason = over
            g.termination = "normal"
            return g
        for i, e in enumerate(engines):
            # The time control goes last: a set-up resets an engine's depth limit.
            try:
                e.proc.send("new\neasy\npost\nforce\n" + (f"setboard {start_fen}\n" if start_fen else "")
                            + tc.commands(e.entry.tarvo))
                for m in moves:
                    e.send_move(m)
            except Failure:
                return end(g, i, "crashed", "abandoned")
        # A control without a base ("level 0 0 INC") starts with one increment.
        clock = [getattr(tc, "base", 0) or getattr(tc, "inc", 0)] * 2
        done_moves = [0, 0]
        started = [False, False]
        last = None
        scores = []  # (side, the mover's last reported score) of each move
        while True:
            if stop is not None and stop.is_set():
                raise Abandoned()
            side = 0 if fen.split()[1] == "w" else 1
            e = engines[side]
            try:
                if tc.kind == "level":
                    e.proc.send(f"time {max(clock[side], 0) // 10}\notim {max(clock[1 - side], 0) // 10}\n")
                if last:
                    e.send_move(last)
                if not started[side]:
                    e.proc.send("go\n")
                    started[side] = True
            except Failure:
                return end(g, side, "crashed", "abandoned")
            t0 = time.monotonic()
            if tc.kind == "level":
                limit = (clock[side] + tc.tolerance) / 1000
            elif tc.kind == "st":
                limit = (tc.per_move + tc.tolerance) / 1000
            else:
                limit = tc.hang
            move, info, score = None, "", None
            try:
                while move is None:
                    line = e.proc.readline(max(0.0, limit - (time.monotonic() - t0)))
                    if line is None:
                        if tc.kind == "sd":
                            return end(g, side, "hangs", "stalled connection")
                        return end(g, side, "loses on time", "time forfeit")
                    words = line.split()
                    if not words:
                        continue
                    if words[0] == "move" and len(words) >= 2:
                        move = words[1]
                    elif re.match(r"^My move is\s*:?\s*\S", line):
                        move = re.match(r"^My move is\s*:?\s*(\S+)", line).group(1)
                    elif words[0] == "resign":
                        return end(g, side, "resigns", "normal")
                    elif line.startswith("Illegal move") and last and last in line:
                        return end(g, side, f"refuses the legal move {last}", "rules infraction")
                    elif RESULT_RE.match(line):
                        claim = RESULT_RE.match(line).group(1)
                        loser_claim = (claim == "0-1") if side == 0 else (claim == "1-0")
                        if loser_claim:
                            return end(g, side, "resigns", "normal")
                        return end(g, side, f"claims {line.strip()} wrongly", "rules infraction")
                    elif re.match(r"^\s*\d+\s+-?\d+\s+\d+\s+\d+", line):
                        f = line.split()
                        info = f"{int(f[1]) / 100:+.2f}/{f[0]}"
                        score = int(f[1])
            except Failure:
                return end(g, side, "crashed", "abandoned")
            elapsed = int((time.monotonic() - t0) * 1000)
            if tc.kind == "level":
                clock[side] -= elapsed
                if clock[side] < -tc.tolerance:
                    return end(g, side, "loses on time", "time forfeit")
                clock[side] += tc.inc
                done_moves[side] += 1
                if tc.moves and done_moves[side] % tc.moves == 0:
                    clock[side] += tc.base
            elif tc.kind == "st" and elapsed > tc.per_move + tc.tolerance:
                return end(g, side, "loses on time", "time forfeit")
            move = castling_move(move, fen)
            if move not in legal:
                return end(g, side, f"plays the illegal move {move}", "rules infraction")
            before_fen, before_legal = fen, legal
            moves.append(move)
            legal, in_check, fen = referee.analyse(start_fen, moves)
            keys.append(position_key(fen, legal))
            g.moves.append(move)
            g.sans.append(san(move, before_fen, before_legal, legal, in_check))
            g.comments.append(f"{info}{' ' if info else ''}{elapsed / 1000:.3f}s")
            over = decide(legal, in_check, fen, keys)
            if over:
                g.result, g.reason = over
                g.termination = "normal"
                return g
            scores.append((side, score))
            if resign and resigned(scores, *resign):
                winner = 0 if resigned(scores, *resign) > 0 else 1
                g.result = "1-0" if winner == 0 else "0-1"
                g.reason = (("White" if winner == 0 else "Black") + " wins by adjudication: both engines"
                            f" score it beyond {resign[1] / 100:.2f} for {resign[0]} moves")
                g.termination = "adjudication"
                return g
            if len(moves) - g.opening_plies >= max_plies:
                g.result, g.reason, g.termination = "1/2-1/2", "Draw by adjudication: ply limit", "adjudication"
                return g
            last = move
    finally:
        for e in engines:
            if e is not None:
                if g.termination in ("normal", "adjudication"):
                    try:
                        e.proc.send(f"result {g.result} {{{g.reason}}}\n")
                    except Failure:
                        pass
                    e.close()
                else:
                    e.kill()


def resigned(scores, count, margin):
    """+1 when the last `count` moves of each side came with scores that put
    White `margin` or more ahead (each engine scores from its own side), -1
    when they put Black so far ahead, else 0."""
    last = scores[-2 * count:]
    if len(last) < 2 * count or any(sc is None for _, sc in last):
        return 0
    white = [sc if side == 0 else -sc for side, sc in last]
    return 1 if min(white) >= margin else -1 if max(white) <= -margin else 0


def end(g, side, what, termination):
    g.result = "0-1" if side == 0 else "1-0"
    g.reason = ("White " if side == 0 else "Black ") + what
    g.termination = termination
    return g


def pgn_text(g, white, black, round_no, tc, start_fen):
    tags = [("Event", "Tarvo match"), ("Site", os.uname().nodename),
            ("Date", datetime.date.today().strftime("%Y.%m.%d")), ("Round", str(round_no)),
            ("White", white), ("Black", black), ("Result", g.result),
            ("TimeControl", tc.pgn()), ("Termination", g.termination)]
    if start_fen:
        tags += [("SetUp", "1"), ("FEN", start_fen)]
    out = [f'[{k} "{v}"]' for k, v in tags]
    opening = getattr(g, "opening_plies", 0)
    body = []
    if opening:
        body.append("{opening: " + " ".join(g.moves[:opening]) + "}")
    fullmove = int(start_fen.split()[5]) if start_fen else 1
    black_first = bool(start_fen) and start_fen.split()[1] == "b"
    ply = opening + (1 if black_first else 0)
    for i, text in enumerate(g.sans):
        n = fullmove + ply // 2
        if ply % 2 == 0:
            body.append(f"{n}.")
        elif i == 0:
            body.append(f"{n}...")
        body.append(text)
        if i < len(g.comments):
            body.append("{" + g.comments[i] + "}")
        ply += 1
    body.append("{" + g.reason + "}")
    body.append(g.result)
    lines, cur = [], ""
    for word in body:
        if cur and len(cur) + 1 + len(word) > 79:
            lines.append(cur)
            cur = word
        else:
            cur = (cur + " " + word) if cur else word
    lines.append(cur)
    return "\n".join(out) + "\n\n" + "\n".join(lines) + "\n\n"


# ---------------------------------------------------------------------------
# The match

def points_of_first(result, first_is_white):
    p = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}[result]
    return p if first_is_white else 1.0 - p


def run_match(args):
    openings = load_openings(args.openings) if args.openings else [(None, [])]
    shard, shards = args.shard
    indices = deal(len(openings), shard, shards, args.seed)
    pairs = args.games // 2 if args.games else len(indices)
    jobs = []  # (pair number, opening index, first engine plays white)
    for p in range(pairs):
        idx = indices[p % len(indices)]
        jobs.append((p, idx, True))
        jobs.append((p, idx, False))
    if args.games and args.games % 2:
        jobs.append((pairs, indices[pairs % len(indices)], True))
    first, second = EngineEntry(args.first, args.binary), EngineEntry(args.second, args.binary)
    if first.name == second.name:
        first.name += " [1]"
        second.name += " [2]"
    tc = TimeControl(args.tc, args.tolerance, args.hang)
    sprt = tuple(args.sprt) + (args.alpha, args.beta) if args.sprt else None

    tally = Tally()
    lock = threading.Lock()
    stop = threading.Event()
    pair_points = {}
    pgn = open(args.pgn, "a") if args.pgn else None
    next_job = [0]
    verdict = [None]
    errors = []
    tty = sys.stdout.isatty()

    def worker():
        referee = Referee(args.stockfish)
        try:
            while not stop.is_set():
                with lock:
                    if next_job[0] >= len(jobs):
                        return
                    j = jobs[next_job[0]]
                    next_job[0] += 1
                pair, idx, first_white = j
                start_fen, opening = openings[idx]
                w, b = (first, second) if first_white else (second, first)
                try:
                    g = play_game(referee, w, b, start_fen, opening, tc, args.max_plies, stop,
                                  args.resign)
                except Abandoned:
                    return
                pts = points_of_first(g.result, first_white)
                with lock:
                    if verdict[0] is not None:
                        return  # the SPRT has decided on the games before this one
                    tally.add_game(pts, g.reason if g.termination in ("normal", "adjudication")
                                   else f"{g.termination}: {g.reason}")
                    pair_points.setdefault(pair, []).append(pts)
                    if len(pair_points[pair]) == 2:
                        tally.add_pair(sum(pair_points.pop(pair)))
                    if pgn:
                        pgn.write(pgn_text(g, w.name, b.name, 2 * pair + (0 if first_white else 1) + 1,
                                           tc, start_fen))
                        pgn.flush()
                    line = progress_line(tally, sprt)
                    if g.termination != "normal":
                        print(("\n" if tty else "") + f"game {tally.games()}: {g.result} {{{g.reason}}}"
                              f" (opening {idx + 1}, {w.name} - {b.name})", flush=True)
                    print(("\r" + line + "   ") if tty else line, end="" if tty else "\n", flush=True)
                    if sprt and verdict[0] is None and sum(tally.penta):
                        lo, hi = sprt_bounds(sprt[2], sprt[3])
                        v = tally.sprt_state(sprt[0], sprt[1])
                        if v >= hi or v <= lo:
                            verdict[0] = "H1" if v >= hi else "H0"
                            stop.set()
        except Exception as exc:  # a referee failure ends the run
            errors.append(repr(exc))
            stop.set()
        finally:
            referee.close()

    threads = [threading.Thread(target=worker, daemon=True) for _ in range(args.concurrency)]
    start = time.time()

    def interrupted(signum, frame):
        # The games under way are abandoned, not counted; the report follows.
        print(f"\nsignal {signum}: stopping", flush=True)
        stop.set()
    signal.signal(signal.SIGINT, interrupted)
    signal.signal(signal.SIGTERM, interrupted)
    for t in threads:
        t.start()
    for t in threads:
        while t.is_alive():
            t.join(0.5)
    if tty:
        print()
    if pgn:
        pgn.close()
    names = (first.name, second.name)
    print(report(tally, names, sprt))
    print(f"{time.time() - start:.0f} s, {args.concurrency} at once, time control {tc.text}, "
          f"shard {shard}/{shards}, seed {args.seed}"
          + (f", resign adjudication {args.resign[0]} moves at {args.resign[1]} cp" if args.resign else ""))
    for e in errors:
        print("ERROR:", e)
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"first": names[0], "second": names[1], "tc": tc.text,
                       "shard": f"{shard}/{shards}", "seed": args.seed,
                       "sprt": list(sprt) if sprt else None, **tally.to_json()}, f, indent=1)
            f.write("\n")
    return 1 if errors else 0


def combine(paths):
    tally, names, sprt, tcs, shards, seeds = Tally(), None, None, set(), [], set()
    for p in paths:
        with open(p) as f:
            data = json.load(f)
        tally.merge(Tally.from_json(data))
        names = names or (data.get("first", "first"), data.get("second", "second"))
        sprt = sprt or data.get("sprt")
        tcs.add(data.get("tc"))
        shards.append(data.get("shard"))
        seeds.add(data.get("seed"))
    if len(tcs) > 1:
        print("warning: the shards were played at different time controls:", sorted(map(str, tcs)))
    if len(seeds) > 1:
        print("warning: the shards were dealt with different seeds:", sorted(map(str, seeds)))
    repeated = sorted({str(x) for x in shards if x is not None and shards.count(x) > 1})
    if repeated:
        print("warning: shards given more than once:", ", ".join(repeated))
    print(report(tally, names, tuple(sprt) if sprt else None))
    return tally


def parse_shard(text):
    m = re.match(r"^(\d+)/(\d+)$", text)
    if not m or not 1 <= int(m.group(1)) <= int(m.group(2)):
        raise argparse.ArgumentTypeError("--shard wants i/n with 1 <= i <= n")
    return int(m.group(1)), int(m.group(2))


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--first", default="tarvo", help="engine (see the script's header)")
    ap.add_argument("--second", default="fairymax")
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "tarvo"), help="Tarvo's binary")
    ap.add_argument("--tc", default="level 40 1 0", help='"level M B I", "st S" or "sd D"')
    ap.add_argument("--openings", default=os.path.join(ROOT, "openings", "8ply.txt"))
    ap.add_argument("--games", type=int, default=0, help="games to play (default: each opening twice)")
    ap.add_argument("--concurrency", type=int, default=1)
    ap.add_argument("--pgn")
    ap.add_argument("--json", help="write the counts here, for --combine")
    ap.add_argument("--shard", type=parse_shard, default=(1, 1))
    ap.add_argument("--seed", type=int, default=1, help="deals the openings to shards")
    ap.add_argument("--sprt", type=float, nargs=2, metavar=("ELO0", "ELO1"))
    ap.add_argument("--alpha", type=float, default=0.05)
    ap.add_argument("--beta", type=float, default=0.05)
    ap.add_argument("--max-plies", type=int, default=400, help="draw adjudication after this many plies")
    ap.add_argument("--resign", type=int, nargs=2, metavar=("MOVES", "CENTIPAWNS"),
                    help="adjudicate a win when both engines' scores agree for so many moves each")
    ap.add_argument("--tolerance", type=int, default=200, help="milliseconds over the clock forgiven")
    ap.add_argument("--hang", type=float, default=120, help="seconds without a move at sd: hung")
    ap.add_argument("--stockfish", default="/usr/games/stockfish", help="the referee")
    ap.add_argument("--combine", nargs="+", metavar="JSON", help="sum shard results and report")
    args = ap.parse_args(argv)
    if args.combine:
        combine(args.combine)
        return 0
    if not os.path.exists(args.stockfish):
        raise SystemExit("the referee, Stockfish, is missing: apt-get install stockfish")
    return run_match(args)


if __name__ == "__main__":
    sys.exit(main())
