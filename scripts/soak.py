#!/usr/bin/env python3
"""Soak test: many fast games through the real xboard protocol.

Plays Tarvo against itself and against Fairy-Max, from random short
openings, with Stockfish as the referee of legality (its "go perft 1" lists
the legal moves).  Fails on a crash, a sanitizer report, a hang, an illegal
move, or a result line that is wrong, missing or early.

    scripts/soak.py --engine build-sanitize/tarvo --games 500 --jobs 2
"""

import argparse
import os
import queue
import random
import re
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RESULT_RE = re.compile(r"^(1-0|0-1|1/2-1/2) \{.*\}$")
MAX_PLIES = 300


class Failure(Exception):
    pass


class Process:
    """A child talking line by line on its standard input and output."""

    def __init__(self, argv, cwd, name):
        self.name = name
        self.p = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, bufsize=0)
        self.buf = b""
        self.err = []
        threading.Thread(target=self._drain_stderr, daemon=True).start()

    def _drain_stderr(self):
        for line in self.p.stderr:
            self.err.append(line.decode(errors="replace"))

    def send(self, text):
        try:
            self.p.stdin.write(text.encode())
        except BrokenPipeError:
            raise Failure(f"{self.name}: died (exit {self.p.poll()}): {''.join(self.err)[-2000:]}")

    def readline(self, timeout):
        deadline = time.time() + timeout
        while b"\n" not in self.buf:
            left = deadline - time.time()
            if left <= 0:
                return None
            r, _, _ = select.select([self.p.stdout], [], [], left)
            if r:
                chunk = os.read(self.p.stdout.fileno(), 65536)
                if not chunk:
                    raise Failure(f"{self.name}: exited (status {self.p.wait()}): "
                                  f"{''.join(self.err)[-2000:]}")
                self.buf += chunk
        line, self.buf = self.buf.split(b"\n", 1)
        return line.decode(errors="replace").rstrip("\r")

    def close(self):
        try:
            self.send("quit\n")
            self.p.stdin.close()
        except (Failure, OSError):
            pass
        try:
            status = self.p.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.p.kill()
            raise Failure(f"{self.name}: does not quit")
        time.sleep(0.05)
        err = "".join(self.err)
        if "Sanitizer" in err or "runtime error" in err:
            raise Failure(f"{self.name}: sanitizer report:\n{err[-4000:]}")
        if status != 0:
            raise Failure(f"{self.name}: exit status {status}")


class Referee:
    """Stockfish as the judge of legal moves and checks."""

    def __init__(self):
        self.sf = Process(["/usr/games/stockfish"], ROOT, "stockfish")
        self.sf.send("uci\n")
        while self.sf.readline(30) != "uciok":
            pass

    def analyse(self, moves):
        """(legal moves, in check, FEN) of the position after `moves`."""
        self.sf.send(f"position startpos moves {' '.join(moves)}\ngo perft 1\n")
        legal = set()
        while True:
            line = self.sf.readline(30)
            if line is None:
                raise Failure("stockfish hangs")
            if line.startswith("Nodes searched"):
                break
            m = re.match(r"^([a-h][1-8][a-h][1-8][qrbn]?): 1$", line)
            if m:
                legal.add(m.group(1))
        self.sf.send("d\n")
        fen, checkers = None, ""
        while True:
            line = self.sf.readline(30)
            if line.startswith("Fen: "):
                fen = line[5:]
            if line.startswith("Checkers:"):
                checkers = line[9:].strip()
                break
        return legal, bool(checkers), fen


def board_of(fen):
    rows = fen.split()[0].split("/")
    cells = {}
    for r, row in enumerate(rows):
        f = 0
        for c in row:
            if c.isdigit():
                f += int(c)
            else:
                cells["abcdefgh"[f] + str(8 - r)] = c
                f += 1
    return cells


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


class Player:
    def __init__(self, kind, engine, workdir, name, depth):
        self.kind, self.name = kind, name
        if kind == "tarvo":
            self.proc = Process([engine], workdir, name)
            self.proc.send("xboard\nprotover 2\n")
        else:
            self.proc = Process(["/usr/games/fairymax"], workdir, name)
            self.proc.send("xboard\nprotover 2\n")
        self.depth = depth

    def new_game(self, opening):
        self.proc.send(f"new\nforce\n{''.join(m + chr(10) for m in opening)}sd {self.depth}\nst 30\n")
        self.started = False

    def play(self, last_move, timeout):
        """Sends the opponent's move (if any) and returns this player's move
        and the lines printed before it."""
        if not self.started:
            if last_move:
                self.proc.send(last_move + "\n")
            self.proc.send("go\n")
            self.started = True
        else:
            self.proc.send(last_move + "\n")
        seen = []
        while True:
            line = self.proc.readline(timeout)
            if line is None:
                raise Failure(f"{self.name}: no move within {timeout}s")
            if line.startswith("move "):
                return line[5:].strip(), seen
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


def play_game(ref, white, black, rng, log):
    # A random opening of 2 to 8 plies keeps the deterministic engines apart.
    moves, keys = [], []
    legal, in_check, fen = ref.analyse(moves)
    keys.append(" ".join(fen.split()[:3]) + " -")
    for _ in range(rng.randint(2, 8)):
        m = rng.choice(sorted(legal))
        moves.append(m)
        legal, in_check, fen = ref.analyse(moves)
        keys.append(" ".join(fen.split()[:3]) + " " + ep_of(moves, fen, ref))
    if not legal:
        return "opening ended the game"
    players = (black, white)
    for p in players:
        p.new_game(moves)
    last = None
    while len(moves) < MAX_PLIES:
        to_move = players[1 if fen.split()[1] == "w" else 0]
        other = players[0 if to_move is players[1] else 1]
        move, before = to_move.play(last, 120)
        check_results(to_move, before, None, f"before its move after {moves}")
        if move not in legal:
            raise Failure(f"{to_move.name}: illegal move {move} after {' '.join(moves)}")
        board_before = board_of(fen)
        moves.append(move)
        legal, in_check, fen = ref.analyse(moves)
        keys.append(" ".join(fen.split()[:3]) + " " + ep_after(move, board_before))
        expected = expected_result(legal, in_check, fen, keys)
        if expected:
            # Both sides see the last move: the mover at once, the other when told.
            other.proc.send(move + "\n")
            for p in players:
                if p.kind == "tarvo":
                    lines = p.collect(20, RESULT_RE)
                    check_results(p, lines, expected, f"at the end after {' '.join(moves)}")
            log.write(f"{white.name}-{black.name} {len(moves)} plies {expected}\n")
            return expected
        last = move
    for p in players:
        p.proc.send("force\n")
        p.collect(0.3)
    log.write(f"{white.name}-{black.name} {len(moves)} plies adjourned\n")
    return "adjourned"


def ep_after(move, board):
    """The en passant field the engine's key carries after `move`: the
    skipped square after any double pawn push."""
    piece = board.get(move[:2], "")
    if piece in "Pp" and piece and abs(int(move[1]) - int(move[3])) == 2:
        return move[0] + str((int(move[1]) + int(move[3])) // 2)
    return "-"


def ep_of(moves, fen, ref):
    # Only used inside the random opening, where the boards are cheap to redo.
    if not moves:
        return "-"
    _, _, before = ref.analyse(moves[:-1])
    return ep_after(moves[-1], board_of(before))


def worker(args, index, games, failures, counts, lock):
    rng = random.Random(args.seed * 1000 + index)
    work = tempfile.mkdtemp(prefix=f"tarvo-soak-{index}-")
    shutil.copy(os.path.join(ROOT, "option.ini"), work)
    shutil.copy(os.path.join(ROOT, "tests", "fixtures", "zobrist.dat"), work)
    ref = Referee()
    log = open(os.path.join(work, "games.log"), "w")
    players = []
    try:
        while True:
            try:
                g = games.get_nowait()
            except queue.Empty:
                break
            if g % 25 == 0 or not players:
                # Fresh engines now and then: start-up and long sessions both get tested.
                for p in players:
                    p.proc.close()
                players = [Player("tarvo", args.engine, work, f"tarvo{index}a", rng.randint(1, 4))]
                if g % 2 == 0:
                    players.append(Player("tarvo", args.engine, work, f"tarvo{index}b", rng.randint(1, 4)))
                else:
                    players.append(Player("fairymax", args.engine, work, "fairymax", rng.randint(2, 4)))
            a, b = players
            white, black = (a, b) if rng.random() < 0.5 else (b, a)
            try:
                result = play_game(ref, white, black, rng, log)
            except Failure as e:
                # Debian's Fairy-Max now and then hangs, crashes or loses
                # track of the board; that game is void and both players
                # start afresh.  Any fault of Tarvo's ends the run.
                if not str(e).startswith("fairymax"):
                    raise
                log.write(f"void: {e}\n")
                result = "void (Fairy-Max fault)"
                for p in players:
                    p.proc.p.kill()
                players = []
            log.flush()
            with lock:
                counts[result] = counts.get(result, 0) + 1
        for p in players:
            p.proc.close()
    except Failure as e:
        with lock:
            failures.append(str(e))
    finally:
        log.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", default=os.path.join(ROOT, "build-sanitize", "tarvo"))
    ap.add_argument("--games", type=int, default=100)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    args.engine = os.path.abspath(args.engine)
    os.environ.setdefault("ASAN_OPTIONS", "abort_on_error=1:detect_leaks=1")
    os.environ.setdefault("UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1")

    games = queue.Queue()
    for g in range(args.games):
        games.put(g)
    failures, counts, lock = [], {}, threading.Lock()
    start = time.time()
    threads = [threading.Thread(target=worker, args=(args, i, games, failures, counts, lock))
               for i in range(args.jobs)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    played = sum(counts.values())
    print(f"{played} games in {time.time() - start:.0f}s: "
          + ", ".join(f"{k}: {v}" for k, v in sorted(counts.items())))
    for f in failures:
        print("FAIL:", f)
    sys.exit(1 if failures or played < args.games else 0)


if __name__ == "__main__":
    main()
