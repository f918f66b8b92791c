"""Tests of scripts/losses.py and scripts/suite.py: the losing move of a
lost game found by Stockfish, its kind, and the suite made of it."""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
STOCKFISH = "/usr/games/stockfish"
TARVO = os.environ.get("TARVO_BINARY", os.path.join(ROOT, "build", "tarvo"))

# Tarvo (Black) walks into the scholar's mate, once on its budget and once
# in a fifth of it (a move made in haste); Tarvo wins the third game, and the
# fourth is a quiet draw: neither is looked at.
PGN = """[Event "Tarvo match"]
[White "fairymax"]
[Black "Tarvo"]
[Result "1-0"]
[TimeControl "40/60"]
[Termination "normal"]

{opening: e2e4 e7e5} 2. Bc4 {+0.20/9 1.000s} Nc6 {+0.10/8 1.460s} 3. Qh5
{+0.30/9 1.000s} Nf6 {+0.25/8 1.460s} 4. Qxf7# {+99.99/9 1.000s} {White mates} 1-0

[Event "Tarvo match"]
[Round "4"]
[White "fairymax"]
[Black "Tarvo"]
[Result "1-0"]
[TimeControl "40/60"]
[Termination "normal"]

{opening: e2e4 e7e5} 2. Bc4 {+0.20/9 1.000s} Nc6 {+0.10/8 1.460s} 3. Qh5
{+0.30/9 1.000s} Nf6 {+0.25/8 0.200s} 4. Qxf7# {+99.99/9 1.000s} {White mates} 1-0

[Event "Tarvo match"]
[White "Tarvo"]
[Black "fairymax"]
[Result "1-0"]
[TimeControl "40/60"]
[Termination "normal"]

{opening: e2e4 e7e5} 2. Bc4 {+0.20/9 1.460s} Nc6 {+0.10/8 1.000s} 3. Qh5
{+0.30/9 1.460s} Nf6 {+0.25/8 1.000s} 4. Qxf7# {+99.99/9 1.460s} {White mates} 1-0

[Event "Tarvo match"]
[White "Tarvo"]
[Black "fairymax"]
[Result "1/2-1/2"]
[TimeControl "40/60"]
[Termination "normal"]
[SetUp "1"]
[FEN "4k3/8/8/8/8/8/8/4K3 w - - 0 1"]

1. Kd2 {+0.00/9 1.460s} {Insufficient material} 1/2-1/2

"""


@unittest.skipUnless(os.path.exists(STOCKFISH) and os.path.exists(TARVO), "needs Stockfish and the engine")
class Losses(unittest.TestCase):
    def test_the_losing_move_its_kind_and_the_suite(self):
        with tempfile.TemporaryDirectory() as d:
            pgn, epd = os.path.join(d, "g.pgn"), os.path.join(d, "l.epd")
            with open(pgn, "w") as f:
                f.write(PGN)
            out = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "losses.py"), pgn, "--depth", "8",
                                  "--tarvo-time", "1", "--tarvo-depth", "4", "--binary", TARVO, "--epd", epd],
                                 capture_output=True, text=True, timeout=300)
            self.assertEqual(out.returncode, 0, out.stderr)
            self.assertIn("looked at (lost, or drawn from a winning position): 2;", out.stdout)
            self.assertIn("| king | 1 | 1 |", out.stdout)
            self.assertIn("| time | 1 | 1 |", out.stdout)
            self.assertIn("| loss | 3...Nf6 | king |", out.stdout)
            self.assertIn("| loss | 3...Nf6 | time |", out.stdout)
            records = open(epd).read().splitlines()
            self.assertEqual(len(records), 2)
            for r in records:
                self.assertTrue(r.startswith("r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq -"), r)
                self.assertIn("am Nf6;", r)
            # Tarvo's own search, given a second, avoids the blunder.
            suite = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "suite.py"), epd, "--st", "1",
                                    "--binary", TARVO], capture_output=True, text=True, timeout=120)
            self.assertEqual(suite.returncode, 0, suite.stderr)
            self.assertIn("avoided the move played 2;", suite.stdout)


if __name__ == "__main__":
    unittest.main()
