"""What the game-playing scripts share: a line-by-line child process, and
Stockfish as the referee of legal moves and checks.

scripts/soak.py, scripts/match.py and scripts/make_data.py (and the scripts
built on them) drive engines over pipes and ask Stockfish after every move
which moves are legal, whether the side to move is in check, and what the
position's FEN is.  The rules built on those answers (results, repetition
keys) stay with each script, as each needs them in its own form.
"""

import os
import re
import select
import subprocess
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STOCKFISH = "/usr/games/stockfish"
PERFT_LINE = re.compile(r"^([a-h][1-8][a-h][1-8][qrbn]?): 1$")
SCORE = re.compile(r"\bscore (cp|mate) (-?\d+)")


class Failure(Exception):
    pass


class Process:
    """A child talking line by line on its standard input and output.

    Its standard error is kept (`err`, for the sanitizer check of close())
    unless keep_stderr is off; new_session puts the child in a session of
    its own, out of reach of the terminal's interrupt."""

    def __init__(self, argv, cwd, name, keep_stderr=True, new_session=False):
        self.name = name
        self.p = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE if keep_stderr else subprocess.DEVNULL,
                                  bufsize=0, start_new_session=new_session)
        self.buf = b""
        self.err = []
        if keep_stderr:
            threading.Thread(target=self._drain_stderr, daemon=True).start()

    def _drain_stderr(self):
        for line in self.p.stderr:
            self.err.append(line.decode(errors="replace"))

    def send(self, text):
        try:
            self.p.stdin.write(text.encode())
        except OSError:
            raise Failure(f"{self.name}: died (exit {self.p.poll()}): {''.join(self.err)[-2000:]}")

    def readline(self, timeout):
        """A line, or None after `timeout` seconds; Failure at end of output."""
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buf:
            left = deadline - time.monotonic()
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

    def _say_quit(self):
        try:
            self.send("quit\n")
            self.p.stdin.close()
        except (Failure, OSError):
            pass

    def close(self):
        """"quit", then a clean exit is required: Failure when the child
        does not quit within 30 s, exits with a status other than 0, or
        left a sanitizer report on its standard error."""
        self._say_quit()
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

    def quit(self, grace=2):
        """"quit", and the child is killed when it has not gone after
        `grace` seconds; how it ended is not judged."""
        self._say_quit()
        try:
            self.p.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            self.p.kill()
            self.p.wait()
        self.p.stdout.close()

    def kill(self):
        try:
            self.p.kill()
        except OSError:
            pass
        self.p.wait()
        for f in (self.p.stdin, self.p.stdout):
            try:
                f.close()
            except OSError:
                pass


class Referee:
    """Stockfish as the judge of legal moves and checks."""

    def __init__(self, path=STOCKFISH):
        self.sf = Process([path], ROOT, "stockfish")
        self.sf.send("uci\n")
        while self.sf.readline(30) != "uciok":
            pass

    def analyse(self, start_fen, moves):
        """(legal moves, in check, FEN) of the position after `moves` from
        the FEN `start_fen`, or from the initial position when it is None."""
        where = f"fen {start_fen}" if start_fen else "startpos"
        self.sf.send(f"position {where} moves {' '.join(moves)}\ngo perft 1\n")
        legal = set()
        while True:
            line = self.sf.readline(30)
            if line is None:
                raise Failure("stockfish hangs")
            if line.startswith("Nodes searched"):
                break
            m = PERFT_LINE.match(line)
            if m:
                legal.add(m.group(1))
        self.sf.send("d\n")
        fen, checkers = None, ""
        while True:
            line = self.sf.readline(30)
            if line is None:
                raise Failure("stockfish hangs")
            if line.startswith("Fen: "):
                fen = line[5:].strip()
            if line.startswith("Checkers:"):
                checkers = line[9:].strip()
                break
        return legal, bool(checkers), fen

    def close(self):
        self.sf.quit()


def search_score(sf, timeout):
    """("cp" or "mate", value) of the last score a UCI engine reports
    before its "bestmove", from the side to move; Failure when it stays
    silent for `timeout` seconds or reports no score."""
    score = None
    while True:
        line = sf.readline(timeout)
        if line is None:
            raise Failure(f"{sf.name} hangs")
        m = SCORE.search(line)
        if m:
            score = (m.group(1), int(m.group(2)))
        if line.startswith("bestmove"):
            if score is None:
                raise Failure(f"{sf.name} gave no score")
            return score


def board_of(fen):
    """The pieces of a FEN by square name ("e1": "K")."""
    cells = {}
    for r, row in enumerate(fen.split()[0].split("/")):
        f = 0
        for c in row:
            if c.isdigit():
                f += int(c)
            else:
                cells["abcdefgh"[f] + str(8 - r)] = c
                f += 1
    return cells


def ep_after(move, board):
    """The en passant field Tarvo's key carries after `move`: the skipped
    square after any double pawn push."""
    piece = board.get(move[:2], "")
    if piece in "Pp" and piece and abs(int(move[1]) - int(move[3])) == 2:
        return move[0] + str((int(move[1]) + int(move[3])) // 2)
    return "-"
