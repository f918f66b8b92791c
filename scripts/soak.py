#!/usr/bin/env python3
"""Soak test: many refereed games through the real xboard protocol.

Plays Tarvo against itself and against the Debian xboard engines (Fairy-Max,
HoiChess, Sjeng, Phalanx, GNU Chess), driven in every way a GUI drives it:
fixed depths 1 to 6, "st 1", "level" with and without a moves count and
with "time" updates, pondering on, random moves forced on it with "force",
games from "setboard", take-backs (when the engine knows "undo" and
"remove").  Stockfish is the referee: its "go perft 1" lists the legal
moves, and every result line Tarvo prints (or fails to print) is compared
with the referee's decision.  Fails on a crash, a sanitizer report, a hang,
an illegal move, an error reply, or a result line that is wrong, missing or
early.  A game the other engine spoils (it hangs, crashes or plays an
illegal move) is void and counted apart.

    scripts/soak.py --engine build-sanitize/tarvo --games 500 --jobs 3
    scripts/soak.py --games 300 --modes sd1,sd2 --opponents self,fairymax
    scripts/soak.py --games 100 --set null_move=3 --set late_move_reduction=50

"--set KEY=VALUE" plays with that key of the shipped option.ini changed, so
that the techniques the shipped file leaves off are soaked too.
"""

import argparse
import os
import queue
import random
import re
import shutil
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from referee import Failure, Process, Referee, board_of, ep_after  # noqa: E402,F401

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RESULT_RE = re.compile(r"^(1-0|0-1|1/2-1/2) \{.*\}$")
MAX_PLIES = 300


def expected_result(legal, in_check, fen, keys):
    """The result line the engine must print now, or None."""
    fields = fen.split()
    if not legal:
        if in_check:
            return "0-1 {Black mates}" if fields[1] == "w" else "1-0 {White mates}"
        return "1/2-1/2 {Stalemate}"
    if int(fields[4]) >= 100:
        return "1/2-1/2 {Draw by fifty move rule}"
    if keys[:-1][-2::-2].count(keys[-1]) >= 2:
        return "1/2-1/2 {Draw by repetition}"
    return None


def key_of(fen, ep):
    return " ".join(fen.split()[:3]) + " " + ep


# How Tarvo is driven.  "tarvo": the commands after the position is set up
# (sd and the clocks last: "new" and "setboard" reset the depth limit);
# "clock": (base, increment) in centiseconds of a clock the soak keeps and
# reports with "time" and "otim" before each of Tarvo's moves; "ponder":
# thinking on the opponent's time; "start": "new" (a random opening fed
# after "force") or "setboard" (a random middle game position); "force":
# now and then a random move is forced on Tarvo's side ("force", the move,
# and "go" after the opponent's reply); "takeback": now and then the last
# two plies are taken back ("remove" to the side that waits, "force" and
# "undo" twice to the side on move, then "go").  Listed fastest first.
DEPTH = "sd {}\n"
MODES = {
    "sd1": dict(tarvo=DEPTH.format(1)),
    "sd2": dict(tarvo=DEPTH.format(2)),
    "level-40-0:10": dict(tarvo="level 40 0:10 0\n", clock=(1000, 0)),
    "level-0-0-1": dict(tarvo="level 0 0 1\n", clock=(0, 100)),
    "sd3": dict(tarvo=DEPTH.format(3)),
    "force": dict(tarvo=DEPTH.format(3), force=True),
    "setboard": dict(tarvo=DEPTH.format(3), start="setboard"),
    "takeback": dict(tarvo=DEPTH.format(3), takeback=True),
    "ponder-sd3": dict(tarvo=DEPTH.format(3), ponder=True),
    "sd4": dict(tarvo=DEPTH.format(4)),
    "level-0-0:10-time": dict(tarvo="level 0 0:10 0\n", clock=(1000, 0)),
    "ponder-level-0-0:10": dict(tarvo="level 0 0:10 0\n", clock=(1000, 0), ponder=True),
    "sd5": dict(tarvo=DEPTH.format(5), max_plies=160),
    "st1": dict(tarvo="st 1\n", max_plies=40),
    "sd6": dict(tarvo=DEPTH.format(6), max_plies=100),
}

# The Debian xboard engines: command line, their own limits (kept fast
# whatever the mode), whether they take "setboard", and the word before a
# move they are sent.
PEERS = {
    "fairymax": dict(argv=["/usr/games/fairymax"], limits="sd {d}\nst 1\n", setboard=False),
    "hoichess": dict(argv=["/usr/games/hoichess", "--xboard"], limits="sd {d}\nst 1\n"),
    "sjeng": dict(argv=["/usr/games/sjeng"], limits="sd {d}\nst 1\n"),
    # Phalanx knows no depth limit: a short clock keeps it quick.  No
    # learning file, no book (both would differ between runs).
    "phalanx": dict(argv=["/usr/games/phalanx", "-l-", "-b-"], limits="level 0 1 0\n",
                    before_move="time 30\notim 30\n"),
    # GNU Chess asks for "usermove" but takes bare moves, and after "force"
    # and "go" it moves only when they came bare.
    "gnuchess": dict(argv=["/usr/games/gnuchess", "-x"], limits="depth {d}\nst 1\n"),
}
# GNU Chess 6 holds back its output on a pipe until it exits, so it cannot
# be played move by move here; it stays out unless asked for.
OPPONENTS = ["self", "fairymax", "hoichess", "sjeng", "phalanx"]
MOVE_RE = re.compile(r"^(?:move|My move is\s*:)\s+(\S+)")
SYNC = "soak-sync"


def compatible(mode, opponent):
    m = MODES[mode]
    if m.get("takeback") and opponent != "self":
        return False  # only Tarvo is told to take moves back
    if m.get("start") == "setboard" and opponent != "self" and not PEERS[opponent].get("setboard", True):
        return False
    return True


class Player:
    def __init__(self, kind, engine, workdir, name, mode, rng):
        self.kind, self.name, self.mode = kind, name, MODES[mode]
        if kind == "tarvo":
            self.proc = Process([engine], workdir, name)
        else:
            self.peer = PEERS[kind]
            self.proc = Process(self.peer["argv"], workdir, name)
        self.proc.send("xboard\nprotover 2\n")
        if kind != "tarvo":
            self.proc.send("easy\n")  # no pondering on Tarvo's time
        self.rng = rng

    def new_game(self, start_fen, opening):
        """Sets up the game; the first call of play() starts the engine."""
        self.pending_go = True  # the next move request ends with "go"
        self.skip_send = False
        if self.kind == "tarvo":
            setup = f"setboard {start_fen}\n" if start_fen else ""
            self.proc.send("new\nforce\n" + setup + "".join(m + "\n" for m in opening) + self.mode["tarvo"])
            clock = self.mode.get("clock")
            self.clock = clock[0] if clock else None
            self.lines_sync()  # the set-up must be answered by nothing
        else:
            prefix = self.peer.get("prefix", "")
            setup = f"setboard {start_fen}\n" if start_fen else ""
            d = self.rng.randint(2, 4)
            self.proc.send("new\nforce\n" + setup + "".join(prefix + m + "\n" for m in opening)
                           + self.peer["limits"].format(d=d))

    def lines_sync(self, timeout=60):
        """Tarvo's lines up to the answer to an unknown word sent now: it
        reads that word only after it has dealt with everything before."""
        self.proc.send(SYNC + "\n")
        lines = []
        while True:
            line = self.proc.readline(timeout)
            if line is None:
                raise Failure(f"{self.name}: silent for {timeout}s")
            if line == f"Error (unknown command): {SYNC}":
                break
            lines.append(line)
        bad = [l for l in lines if l.startswith(("Error", "Illegal"))]
        if bad:
            raise Failure(f"{self.name}: answered {bad}")
        return lines

    def tell(self, move):
        """The text that passes the opponent's move."""
        return (self.peer.get("prefix", "") if self.kind != "tarvo" else "") + move + "\n"

    def clocks(self, other):
        if self.kind == "tarvo" and self.clock is not None:
            theirs = other.clock if other.kind == "tarvo" and other.clock is not None else self.clock
            return f"time {max(self.clock, 1)}\notim {max(theirs, 1)}\n"
        if self.kind != "tarvo":
            return self.peer.get("before_move", "")
        return ""

    def play(self, last_move, other, timeout):
        """Sends the opponent's move (if any) and returns this player's move
        and the lines printed before it."""
        text = ""
        if self.skip_send:
            self.skip_send = False  # taken back: it thinks at once
        else:
            text = self.clocks(other)
            if last_move:
                text += self.tell(last_move)
            if self.pending_go:
                text += "go\n"
                self.pending_go = False
        t0 = time.time()
        if text:
            self.proc.send(text)
        seen = []
        while True:
            line = self.proc.readline(timeout)
            if line is None:
                raise Failure(f"{self.name}: no move within {timeout}s")
            m = MOVE_RE.match(line)
            if m:
                if self.kind == "tarvo" and self.clock is not None:
                    self.clock += self.mode["clock"][1] - int((time.time() - t0) * 100)
                return m.group(1).lower(), seen
            seen.append(line)

    def collect(self, timeout, until=None):
        """Lines until `timeout` seconds of silence, or up to and including
        the first line matching `until`."""
        lines = []
        while True:
            line = self.proc.readline(timeout)
            if line is None:
                return lines
            lines.append(line)
            if until and until.match(line):
                return lines


def check_results(player, lines, expected, where):
    if player.kind != "tarvo":
        return
    results = [l for l in lines if RESULT_RE.match(l)]
    bad = [l for l in lines if l.startswith("Illegal move") or l.startswith("Error")]
    if bad:
        raise Failure(f"{player.name}: {where}: {bad}")
    if expected is None and results:
        raise Failure(f"{player.name}: {where}: early result {results}")
    if expected is not None and results != [expected]:
        raise Failure(f"{player.name}: {where}: expected {expected!r}, printed {results}")


def random_position(ref, rng):
    """A FEN some 10 to 40 random plies into a game, with no en passant
    square and a fresh fifty-move count (both programs get the same text)."""
    while True:
        moves = []
        legal, _, fen = ref.analyse(None, moves)
        for _ in range(rng.randint(10, 40)):
            if not legal:
                break
            moves.append(rng.choice(sorted(legal)))
            legal, _, fen = ref.analyse(None, moves)
        f = fen.split()
        f[3], f[4] = "-", "0"
        fen = " ".join(f)
        legal, _, _ = ref.analyse(fen, [])
        if legal:
            return fen


def play_game(ref, white, black, rng, mode_name, log):
    mode = MODES[mode_name]
    start = random_position(ref, rng) if mode.get("start") == "setboard" else None
    moves, keys = [], []
    legal, in_check, fen = ref.analyse(start, moves)
    keys.append(key_of(fen, "-"))
    if not start:
        # A random opening of 2 to 8 plies keeps the deterministic engines apart.
        for _ in range(rng.randint(2, 8)):
            if not legal:
                return "opening ended the game"
            m = rng.choice(sorted(legal))
            board = board_of(fen)
            moves.append(m)
            legal, in_check, fen = ref.analyse(start, moves)
            keys.append(key_of(fen, ep_after(m, board)))
        if not legal or expected_result(legal, in_check, fen, keys):
            return "opening ended the game"
    opening = list(moves)
    players = (black, white)
    for p in players:
        p.new_game(start, opening)
    last = None
    max_plies = mode.get("max_plies", MAX_PLIES)
    while len(moves) - len(opening) < max_plies:
        to_move = players[1 if fen.split()[1] == "w" else 0]
        other = players[0 if to_move is players[1] else 1]
        board_before = board_of(fen)
        if (mode.get("takeback") and to_move.kind == "tarvo" and other.kind == "tarvo"
                and len(moves) - len(opening) >= 2 and last and rng.random() < 0.06):
            # The waiting side is told "remove"; the side on move, which
            # has not seen the last move yet, gets "force", the move and two
            # "undo"; it then plays again with "go".
            other.proc.send("remove\n")
            other.lines_sync()
            to_move.proc.send("force\n" + to_move.tell(last) + "undo\nundo\n")
            to_move.lines_sync()
            to_move.pending_go = True
            moves = moves[:-2]
            keys = keys[:-2]
            legal, in_check, fen = ref.analyse(start, moves)
            last = None
            continue
        if (mode.get("force") and to_move.kind == "tarvo" and not to_move.pending_go
                and rng.random() < 0.08):
            # A move forced on Tarvo's side: it records the move and plays
            # on after "go".
            move = rng.choice(sorted(legal))
            # "force" first: told the opponent's move alone, it would move.
            to_move.proc.send("force\n" + (to_move.tell(last) if last else "") + move + "\n")
            forced_lines = to_move.lines_sync()
            to_move.pending_go = True
            before = []
        else:
            forced_lines = None
            move, before = to_move.play(last, other, 120 if to_move.kind == "tarvo" else 60)
            check_results(to_move, before, None, f"before its move after {' '.join(moves)}")
            if move in ("o-o", "0-0", "o-o-o", "0-0-0"):  # Phalanx castles so
                rank = "1" if fen.split()[1] == "w" else "8"
                move = "e" + rank + ("g" if len(move) == 3 else "c") + rank
            if move not in legal:
                raise Failure(f"{to_move.name}: illegal move {move} after {' '.join(moves)}"
                              + (f" from {start}" if start else ""))
        moves.append(move)
        legal, in_check, fen = ref.analyse(start, moves)
        keys.append(key_of(fen, ep_after(move, board_before)))
        expected = expected_result(legal, in_check, fen, keys)
        if forced_lines is not None:
            check_results(to_move, forced_lines, expected, f"after the forced move {move} after {' '.join(moves)}")
        if expected:
            # Both sides see the last move: the mover at once, the other when told.
            # (The Debian engines are not told: they may think on a draw they
            # do not see, and their move would linger into the next game.)
            if other.kind == "tarvo":
                other.proc.send(other.tell(move))
            for p in players:
                if p.kind == "tarvo" and not (p is to_move and forced_lines is not None):
                    lines = p.collect(20, RESULT_RE)
                    check_results(p, lines, expected, f"at the end after {' '.join(moves)}")
            log.write(f"{mode_name} {white.name}-{black.name} {len(moves)} plies {expected}\n")
            return expected
        last = move
    for p in players:
        p.proc.send("force\n")
        if p.kind == "tarvo":
            p.lines_sync(120)  # also ends a ponder search
        else:
            p.collect(0.3)
    log.write(f"{mode_name} {white.name}-{black.name} {len(moves)} plies adjourned\n")
    return "adjourned"


def takes_back(engine, workdir):
    """Whether Tarvo knows "undo" and "remove"."""
    p = Process([engine], workdir, "probe")
    p.send(f"xboard\nprotover 2\nnew\nforce\ne2e4\ne7e5\nundo\nremove\n{SYNC}\n")
    known = True
    while True:
        line = p.readline(30)
        if line is None or line == f"Error (unknown command): {SYNC}":
            break
        if line.startswith("Error (unknown command): undo") or line.startswith("Error (unknown command): remove"):
            known = False
    p.close()
    return known


class Stats:
    def __init__(self):
        self.lock = threading.Lock()
        self.games = {}     # mode -> opponent -> games played to an end or adjourned
        self.results = {}   # mode -> result -> count
        self.void = {}      # mode -> games voided by a peer's fault
        self.failures = []  # (mode, opponent, text)
        self.skipped = {}

    def add(self, table, mode, key, n=1):
        with self.lock:
            t = table.setdefault(mode, {})
            t[key] = t.get(key, 0) + n


def withkeys(ini, settings):
    """The option file `ini` with each "key=value" of `settings` in place of
    that key's line."""
    for setting in settings:
        key, _, value = setting.partition("=")
        ini, n = re.subn(rf"(?m)^{re.escape(key)}\s*=\s*-?\d+", f"{key}={value}", ini)
        if not n or not value.lstrip("-").isdigit():
            raise SystemExit(f"soak: --set {setting}: option.ini has no such key, or the value is not a number")
    return ini


def worker(args, index, batches, stats, deadline):
    rng = random.Random(args.seed * 1000 + index)
    work = tempfile.mkdtemp(prefix=f"tarvo-soak-{index}-")
    shutil.copy(os.path.join(ROOT, "tests", "fixtures", "zobrist.dat"), work)
    with open(os.path.join(ROOT, "option.ini")) as f:
        shipped = withkeys(f.read(), args.set)
    with open(os.path.join(work, "option.ini"), "w") as f:
        f.write(shipped)
    # Pondering is an option of the option file: a directory of its own.
    ponder_dir = os.path.join(work, "ponder")
    os.mkdir(ponder_dir)
    shutil.copy(os.path.join(work, "zobrist.dat"), ponder_dir)
    with open(os.path.join(ponder_dir, "option.ini"), "w") as f:
        pondering, n = re.subn(r"(?m)^thinking_on_opponent_time\s*=\s*\d+", "thinking_on_opponent_time=1", shipped)
        if not n:
            raise SystemExit("soak: option.ini has no thinking_on_opponent_time to turn on")
        f.write(pondering)
    ref = Referee()
    log = open(os.path.join(args.log_dir, f"games-{index}.log"), "w")
    can_take_back = None
    try:
        while time.time() < deadline:
            try:
                mode, opponent, n = batches.get_nowait()
            except queue.Empty:
                break
            if MODES[mode].get("takeback"):
                if can_take_back is None:
                    can_take_back = takes_back(args.engine, work)
                if not can_take_back:
                    stats.add(stats.skipped, mode, "engine answers Error (unknown command) to undo/remove", n)
                    continue
            tdir = ponder_dir if MODES[mode].get("ponder") else work
            players = []
            try:
                # Fresh processes for every batch: start-up and long sessions both get tested.
                players = [Player("tarvo", args.engine, tdir, f"tarvo{index}a", mode, rng),
                           Player("tarvo", args.engine, tdir, f"tarvo{index}b", mode, rng)
                           if opponent == "self" else Player(opponent, args.engine, work, opponent, mode, rng)]
                for _ in range(n):
                    if time.time() >= deadline:
                        break
                    a, b = players
                    white, black = (a, b) if rng.random() < 0.5 else (b, a)
                    result = play_game(ref, white, black, rng, mode, log)
                    log.flush()
                    stats.add(stats.games, mode, opponent)
                    stats.add(stats.results, mode, result)
                for p in players:
                    p.proc.close()
            except Failure as e:
                for p in players:
                    p.proc.p.kill()
                # The Debian engines now and then hang, crash or lose track
                # of the board; that game is void.  Any fault of Tarvo's
                # counts.
                if opponent != "self" and str(e).startswith(opponent):
                    log.write(f"void {mode} {opponent}: {e}\n")
                    stats.add(stats.void, mode, opponent)
                else:
                    log.write(f"FAIL {mode} {opponent}: {e}\n")
                    with stats.lock:
                        stats.failures.append((mode, opponent, str(e)))
                log.flush()
    except Failure as e:
        with stats.lock:
            stats.failures.append(("referee", "", str(e)))
    finally:
        log.close()
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", default=os.path.join(ROOT, "build-sanitize", "tarvo"))
    ap.add_argument("--games", type=int, default=100, help="games in all, spread over the modes")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--modes", default=",".join(MODES), help="comma-separated, from: " + " ".join(MODES))
    ap.add_argument("--opponents", default=",".join(OPPONENTS),
                    help="comma-separated, from: self " + " ".join(PEERS))
    ap.add_argument("--batch", type=int, default=5, help="games per pair of processes")
    ap.add_argument("--time-limit", type=float, default=0, help="seconds; no new game starts after it")
    ap.add_argument("--log-dir", default=None)
    ap.add_argument("--set", action="append", default=[], metavar="KEY=VALUE",
                    help="play with this key of the shipped option.ini changed (repeatable)")
    args = ap.parse_args()
    args.engine = os.path.abspath(args.engine)
    os.environ.setdefault("ASAN_OPTIONS", "abort_on_error=1:detect_leaks=1")
    os.environ.setdefault("UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1")
    if not os.path.exists("/usr/games/stockfish"):
        sys.exit("soak: needs /usr/games/stockfish (scripts/deps.sh soak installs it)")
    modes = [m for m in MODES if m in args.modes.split(",")]
    opponents = [o for o in args.opponents.split(",") if o == "self" or
                 (o in PEERS and os.path.exists(PEERS[o]["argv"][0]))]
    missing = [o for o in args.opponents.split(",") if o not in opponents]
    args.log_dir = os.path.abspath(args.log_dir or tempfile.mkdtemp(prefix="tarvo-soak-logs-"))
    os.makedirs(args.log_dir, exist_ok=True)

    # Rounds over every mode (fastest first) and every opponent it can
    # meet, one batch each, until the games are handed out.
    combos = [(m, o) for m in modes for o in opponents if compatible(m, o)]
    batches = queue.Queue()
    left = args.games
    while left > 0 and combos:
        for m, o in combos:
            n = min(args.batch, left)
            if n <= 0:
                break
            batches.put((m, o, n))
            left -= n
    stats = Stats()
    start = time.time()
    deadline = start + args.time_limit if args.time_limit > 0 else float("inf")
    threads = [threading.Thread(target=worker, args=(args, i, batches, stats, deadline))
               for i in range(args.jobs)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()

    played = 0
    print(f"soak: {args.engine}, logs in {args.log_dir}")
    for m in modes:
        per = stats.games.get(m, {})
        n = sum(per.values())
        played += n
        fails = sum(1 for f in stats.failures if f[0] == m)
        line = f"  {m:22s} {n:5d} games, {fails} failures"
        if per:
            line += "  (" + ", ".join(f"{o} {c}" for o, c in per.items()) + ")"
        if stats.results.get(m):
            line += "  [" + ", ".join(f"{k}: {v}" for k, v in sorted(stats.results[m].items())) + "]"
        if stats.void.get(m):
            line += "  void: " + ", ".join(f"{o} {c}" for o, c in stats.void[m].items())
        if stats.skipped.get(m):
            line += "  skipped: " + ", ".join(f"{c} games, {why}" for why, c in stats.skipped[m].items())
        print(line)
    if missing:
        print("  not installed:", " ".join(missing))
    print(f"{played} games in {time.time() - start:.0f}s, {len(stats.failures)} failures")
    for f in stats.failures:
        print("FAIL:", " ".join(x for x in f if x))
    skipped = sum(sum(v.values()) for v in stats.skipped.values())
    incomplete = args.time_limit <= 0 and played + skipped + sum(sum(v.values()) for v in stats.void.values()) < args.games
    sys.exit(1 if stats.failures or incomplete else 0)


if __name__ == "__main__":
    main()
