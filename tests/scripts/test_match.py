"""Tests of scripts/match.py: how games end, the Elo and SPRT arithmetic,
shards combining into the figure of one run, and tune/pgn_counts.py, which
reads the same counts back from a run's PGN."""

import json
import math
import os
import re
import shlex
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import match  # noqa: E402

STOCKFISH = "/usr/games/stockfish"
FAKE = os.path.join(ROOT, "tests", "scripts", "fake_engine.py")
TARVO = os.environ.get("TARVO_BINARY", os.path.join(ROOT, "build", "tarvo"))


def fake(name, *steps):
    return match.EngineEntry("cmd:%s:%s" % (name, " ".join(shlex.quote(a) for a in
                                                     [sys.executable, FAKE, *steps])), TARVO)


class Arithmetic(unittest.TestCase):
    def test_elo_and_its_interval_of_the_worked_match(self):
        # W 27, D 1, L 12: s = 0.6875, +137 Elo, 95% from +32 to +274.
        n, s, var = match.trinomial(27, 1, 12)
        self.assertAlmostEqual(s, 0.6875)
        self.assertAlmostEqual(var, 0.2086, places=4)
        self.assertAlmostEqual(math.sqrt(var / n), 0.0722, places=4)
        elo, low, high = match.elo_interval(n, s, var)
        self.assertEqual((round(elo), round(low), round(high)), (137, 32, 274))
        self.assertIn("+137.0 +/- 121.1 (95%: +32.0 to +274.3)",
                      match.progress_line(match.Tally.from_json({"wdl": [27, 1, 12], "penta": [0] * 5})))

    def test_a_clean_sweep_has_no_finite_elo(self):
        t = match.Tally.from_json({"wdl": [0, 0, 8], "penta": [4, 0, 0, 0, 0]})
        self.assertIn("Elo -inf +/- inf (95%: -inf to inf)", match.progress_line(t))

    def test_even_score_is_zero_elo(self):
        self.assertEqual(match.score_to_elo(0.5), 0.0)
        self.assertAlmostEqual(match.elo_to_score(match.score_to_elo(0.3)), 0.3)

    def test_sprt_bounds(self):
        lo, hi = match.sprt_bounds(0.05, 0.05)
        self.assertAlmostEqual(lo, -2.944, places=3)
        self.assertAlmostEqual(hi, 2.944, places=3)
        lo, hi = match.sprt_bounds(0.05, 0.10)
        self.assertAlmostEqual(lo, math.log(0.10 / 0.95))
        self.assertAlmostEqual(hi, math.log(0.90 / 0.05))

    def test_llr_of_the_worked_trinomial_figure(self):
        # W 4307, L 4063, D 8620 on [0, 3]: LLR 2.99, just above 2.944: H1.
        t = match.Tally.from_json({"wdl": [4307, 8620, 4063], "penta": [0] * 5})
        self.assertAlmostEqual(t.sprt_state(0, 3), 2.99, places=2)
        self.assertIn("H1 accepted", match.report(t, ("a", "b"), (0, 3, 0.05, 0.05)))
        # The same counts with the first engine's wins and losses swapped
        # speak for H0.
        t = match.Tally.from_json({"wdl": [4063, 8620, 4307], "penta": [0] * 5})
        self.assertLess(t.sprt_state(0, 3), -2.944)
        self.assertIn("H0 accepted", match.report(t, ("a", "b"), (0, 3, 0.05, 0.05)))

    def test_llr_of_pair_counts_worked_by_hand(self):
        # Pairs 10, 20, 40, 20, 10 over the scores 0, 1/4, 1/2, 3/4, 1:
        # s = 1/2, variance (20/16 + 40/4 + 20 * 9/16 + 10) / 100 - 1/4 = 0.075.
        # On [0, 5]: s1 = 0.507195, LLR = 100 * 0.007195 * (-0.007195) / 0.15.
        n, s, var = match.pentanomial([10, 20, 40, 20, 10])
        self.assertEqual((n, s), (100, 0.5))
        self.assertAlmostEqual(var, 0.075)
        self.assertAlmostEqual(match.elo_to_score(5), 0.507195, places=6)
        t = match.Tally.from_json({"wdl": [80, 40, 80], "penta": [10, 20, 40, 20, 10]})
        self.assertAlmostEqual(t.sprt_state(0, 5), -0.03451, places=5)

    def test_pairs_that_split_give_a_smaller_error_than_the_games(self):
        # Every pair a win and a loss: the games look random, the pairs do not.
        t = match.Tally.from_json({"wdl": [60, 0, 40], "penta": [0, 0, 40, 10, 0]})
        _, lo_g, hi_g = match.elo_interval(*match.trinomial(*t.wdl))
        _, lo_p, hi_p = match.elo_interval(*match.pentanomial(t.penta))
        self.assertLess(hi_p - lo_p, hi_g - lo_g)

    def test_one_sided_results_decide_only_in_the_long_run(self):
        # Without a loss there is no variance to speak of: one pair won 2-0,
        # or fifty games without a loss, must not decide.
        upper = match.sprt_bounds(0.05, 0.05)[1]
        self.assertLess(match.Tally.from_json({"wdl": [2, 0, 0], "penta": [0, 0, 0, 0, 1]})
                        .sprt_state(0, 5), upper)
        self.assertLess(match.Tally.from_json({"wdl": [40, 10, 0], "penta": [0, 0, 0, 0, 0]})
                        .sprt_state(0, 5), upper)
        self.assertGreater(match.Tally.from_json({"wdl": [40, 10, 1], "penta": [0, 0, 0, 0, 0]})
                           .sprt_state(0, 5), 0.0)
        # An engine that never loses a pair is found stronger in the end.
        self.assertGreaterEqual(match.Tally.from_json({"wdl": [150, 250, 0], "penta": [0, 0, 75, 125, 0]})
                                .sprt_state(0, 50), upper)

    def test_time_controls(self):
        tc = match.TimeControl("level 40 1:30 2")
        self.assertEqual((tc.moves, tc.base, tc.inc), (40, 90000, 2000))
        self.assertEqual(tc.pgn(), "40/90+2")
        self.assertEqual(match.TimeControl("st 2").per_move, 2000)
        self.assertEqual(match.TimeControl("sd 7").depth, 7)
        for bad in ("level 40 1", "st 0.5", "sd", "blitz"):
            with self.assertRaises(SystemExit):
                match.TimeControl(bad)


class Openings(unittest.TestCase):
    def test_moves_and_fen_lines(self):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write("# a comment\n\ne2e4 e7e5  # +20 some fen\n"
                    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 ; c0 \"x\";\n"
                    "8/8/8/8/8/8/k7/K7 w - - 12 40\n")
        try:
            got = match.load_openings(f.name)
        finally:
            os.unlink(f.name)
        self.assertEqual(got, [(None, ["e2e4", "e7e5"]),
                               ("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", []),
                               ("8/8/8/8/8/8/k7/K7 w - - 12 40", [])])

    def test_the_committed_suites(self):
        # Each suite of eight-ply lines without repeats, and no line in both:
        # at a fixed depth a repeated opening replays the same game.
        seen = set()
        for name, least in (("8ply.txt", 200), ("8ply-1000.txt", 1000)):
            suite = match.load_openings(os.path.join(ROOT, "openings", name))
            self.assertGreaterEqual(len(suite), least, name)
            self.assertTrue(all(fen is None and len(moves) == 8 for fen, moves in suite), name)
            lines = {" ".join(m) for _, m in suite}
            self.assertEqual(len(lines), len(suite), name)
            self.assertFalse(lines & seen, name)
            seen |= lines


class Sharding(unittest.TestCase):
    def test_shards_deal_every_opening_once(self):
        for n in (1, 2, 3, 7):
            dealt = [match.deal(300, i, n, 5) for i in range(1, n + 1)]
            flat = sorted(x for d in dealt for x in d)
            self.assertEqual(flat, list(range(300)))
            self.assertEqual(dealt, [match.deal(300, i, n, 5) for i in range(1, n + 1)])
        self.assertNotEqual(match.deal(300, 1, 3, 5), match.deal(300, 1, 3, 6))

    def test_combined_shards_print_the_figure_of_one_run(self):
        # Per opening, a pair of results; one run holds them all, the shards
        # hold their own openings.
        results = {i: ((i * 7) % 3 / 2, (i * 5) % 3 / 2) for i in range(60)}
        whole = match.Tally()
        for a, b in results.values():
            whole.add_game(a, "x")
            whole.add_game(b, "x")
            whole.add_pair(a + b)
        with tempfile.TemporaryDirectory() as d:
            paths = []
            for i in range(1, 5):
                t = match.Tally()
                for o in match.deal(60, i, 4, 1):
                    a, b = results[o]
                    t.add_game(a, "x")
                    t.add_game(b, "x")
                    t.add_pair(a + b)
                paths.append(os.path.join(d, f"s{i}.json"))
                with open(paths[-1], "w") as f:
                    json.dump({"first": "A", "second": "B", "tc": "sd 1",
                               "sprt": [0, 5, 0.05, 0.05], **t.to_json()}, f)
            out = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "match.py"),
                                  "--combine", *paths], capture_output=True, text=True, check=True)
        self.assertEqual(out.stdout, match.report(whole, ("A", "B"), (0, 5, 0.05, 0.05)) + "\n")


@unittest.skipUnless(os.path.exists(STOCKFISH), "Stockfish, the referee, is not installed")
class GameEnds(unittest.TestCase):
    """Each way a game ends, played over pipes with scripted engines."""

    @classmethod
    def setUpClass(cls):
        cls.ref = match.Referee(STOCKFISH)

    @classmethod
    def tearDownClass(cls):
        cls.ref.close()

    def play(self, white, black, fen=None, opening=(), tc="sd 1", max_plies=400, resign=None, hang=10):
        return match.play_game(self.ref, fake("W", *white), fake("B", *black), fen, list(opening),
                               match.TimeControl(tc, 200, hang), max_plies, None, resign)

    def test_endings(self):
        cases = [
            # (white's script, black's script, start, result, reason, termination)
            (["f2f3", "g2g4"], ["e7e5", "d8h4"], None, "0-1", "Black mates", "normal"),
            (["f1f7"], [], "7k/8/6K1/8/8/8/8/5Q2 w - - 0 1", "1/2-1/2", "Stalemate", "normal"),
            (["a1b1"], [], "7k/8/8/8/8/8/8/K6R w - - 99 80", "1/2-1/2",
             "Draw by fifty move rule", "normal"),
            (["g1f3", "f3g1", "g1f3", "f3g1", "e2e4"], ["g8f6", "f6g8", "g8f6", "f6g8"], None,
             "1/2-1/2", "Draw by repetition", "normal"),
            (["c1b2"], [], "k7/8/8/8/8/8/1n6/K1B5 w - - 0 1", "1/2-1/2", "Insufficient material",
             "normal"),
            (["SAY:1-0 {White mates}"], [], None, "0-1", "White claims 1-0 {White mates} wrongly",
             "rules infraction"),
            (["e2e4", "SAY:1/2-1/2 {Draw by repetition}"], ["e7e5"], None, "0-1",
             "White claims 1/2-1/2 {Draw by repetition} wrongly", "rules infraction"),
            (["e2e4"], ["SAY:1-0 {Black resigns}"], None, "1-0", "Black resigns", "normal"),
            (["e2e4"], ["SAY:resign"], None, "1-0", "Black resigns", "normal"),
            (["e2e5"], [], None, "0-1", "White plays the illegal move e2e5", "rules infraction"),
            (["e2e4"], ["SAY:Illegal move: e2e4"], None, "1-0", "Black refuses the legal move e2e4",
             "rules infraction"),
            (["e2e4"], ["EXIT"], None, "1-0", "Black crashed", "abandoned"),
            (["e2e4", "EXIT"], ["e7e5", "SAY:My move is: d7d5"], None, "0-1", "White crashed", "abandoned"),
        ]
        for white, black, fen, result, reason, termination in cases:
            with self.subTest(white=white, black=black):
                g = self.play(white, black, fen)
                self.assertEqual((g.result, g.reason, g.termination), (result, reason, termination))

    def test_three_repetitions_not_two(self):
        # After Nf3 Nf6 Ng1 Ng8 the start stands for the second time only: play goes on.
        g = self.play(["g1f3", "f3g1", "e2e4"], ["g8f6", "f6g8", "SAY:resign"])
        self.assertEqual(g.moves, ["g1f3", "g8f6", "f3g1", "f6g8", "e2e4"])
        self.assertEqual(g.reason, "Black resigns")

    def test_an_en_passant_right_makes_a_position_different_only_if_it_can_be_used(self):
        # 1. e4 with no black pawn beside it: the e3 square is no right at all.
        legal, _, fen = self.ref.analyse(None, ["e2e4"])
        legal0, _, fen0 = self.ref.analyse("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", [])
        self.assertEqual(match.position_key(fen, legal), match.position_key(fen0, legal0))
        legal, _, fen = self.ref.analyse(None, ["e2e4", "a7a6", "e4e5", "d7d5"])
        self.assertTrue(match.position_key(fen, legal).endswith(" d6"))

    def test_resign_adjudication_needs_both_engines_for_the_given_moves(self):
        white = ["POST:5 -900 10 1000 e2e4", "e2e4", "POST:5 -950 10 1000 d2d4", "d2d4",
                 "POST:5 -990 10 1000 c2c4", "c2c4"]
        black = ["POST:5 850 10 1000 e7e5", "e7e5", "POST:5 900 10 1000 d7d5", "d7d5",
                 "POST:5 100 10 1000 c7c5", "c7c5"]
        g = self.play(white, black + ["SAY:resign"], resign=(2, 800))
        self.assertEqual((g.result, g.termination), ("0-1", "adjudication"))
        self.assertEqual(g.reason, "Black wins by adjudication: both engines score it beyond 8.00 for 2 moves")
        self.assertEqual(len(g.moves), 4)
        self.assertIn("-9.00/5", g.comments[0])
        # Black's third score breaks the agreement: play goes on to the resignation.
        g = self.play(white + ["a2a3"], black + ["SAY:resign"], resign=(3, 800))
        self.assertEqual((g.result, g.reason), ("1-0", "Black resigns"))

    def test_clocks(self):
        g = self.play(["SLEEP:1.5", "e2e4"], ["e7e5"], tc="st 1")
        self.assertEqual((g.result, g.reason, g.termination), ("0-1", "White loses on time", "time forfeit"))
        # One second for the game (and 0.2 s of grace): 0.8 s and 0.8 s spend
        # it by the second move, with room for a slow machine either way.
        g = self.play(["SLEEP:0.8", "e2e4", "SLEEP:0.8", "d2d4"], ["e7e5", "d7d5"], tc="level 40 0:01 0")
        self.assertEqual((g.result, g.reason), ("0-1", "White loses on time"))
        self.assertEqual(g.moves, ["e2e4", "e7e5"])
        # No clock at a fixed depth, but an engine that stops answering hangs.
        g = self.play(["e2e4"], ["SLEEP:3", "e7e5"], hang=1)
        self.assertEqual((g.result, g.reason, g.termination), ("1-0", "Black hangs", "stalled connection"))
        # Within the clock with the increment paying for each move.
        g = self.play(["SLEEP:0.6", "e2e4", "SLEEP:0.6", "d2d4", "SLEEP:0.6", "f2f3"],
                      ["e7e5", "d7d5", "SAY:resign"], tc="level 0 0:01 1")
        self.assertEqual(g.reason, "Black resigns")
        # Increment alone: the clock starts with one increment.
        g = self.play(["SLEEP:0.5", "e2e4", "SLEEP:0.5", "d2d4"], ["e7e5", "SAY:resign"], tc="level 0 0 1")
        self.assertEqual(g.reason, "Black resigns")
        g = self.play(["SLEEP:1.5", "e2e4"], ["e7e5"], tc="level 0 0 1")
        self.assertEqual(g.reason, "White loses on time")

    def test_ply_limit_and_pgn(self):
        g = self.play(["g1f3", "b1c3"], ["g8f6", "b8c6"], opening=["e2e4", "e7e5"], max_plies=4)
        self.assertEqual((g.result, g.reason, g.termination),
                         ("1/2-1/2", "Draw by adjudication: ply limit", "adjudication"))
        g = self.play(["f2f3", "g2g4"], ["e7e5", "d8h4"])
        pgn = match.pgn_text(g, "W", "B", 1, match.TimeControl("sd 1"), None)
        self.assertIn('[Result "0-1"]', pgn)
        self.assertRegex(pgn.replace("\n", " "),
                         r"1\. f3 \{[^}]*\} e5 \{[^}]*\} 2\. g4 \{[^}]*\} Qh4# \{[^}]*\} \{Black mates\} 0-1")

    def test_notation(self):
        fen = "r3k2r/8/8/8/8/8/8/R3K1NR w KQkq - 0 1"
        legal, _, _ = self.ref.analyse(fen, [])
        self.assertEqual(match.castling_move("O-O-O", fen), "e1c1")
        self.assertEqual(match.san("e1c1", fen, legal, {"x"}, False), "O-O-O")
        self.assertEqual(match.san("a1a8", fen, legal, {"x"}, True), "Rxa8+")
        self.assertEqual(match.san("g1f3", fen, legal, {"x"}, False), "Nf3")
        fen = "7k/8/8/8/8/8/8/1N1N3K w - - 0 1"
        legal, _, _ = self.ref.analyse(fen, [])
        self.assertEqual(match.san("b1c3", fen, legal, {"x"}, False), "Nbc3")


@unittest.skipUnless(os.path.exists(STOCKFISH) and os.path.exists(TARVO), "needs Stockfish and Tarvo")
class TarvoMatches(unittest.TestCase):
    """Matches of Tarvo against Tarvo with the queen valued at 250."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.ini = os.path.join(self.dir.name, "other.ini")
        with open(os.path.join(ROOT, "option.ini")) as f:
            text = f.read()
        with open(self.ini, "w") as f:
            f.write(re.sub(r"\nqueen=\d+", "\nqueen=250", text))

    def tearDown(self):
        self.dir.cleanup()

    def test_an_engine_keeps_the_option_file_it_was_started_with(self):
        entry = match.EngineEntry("tarvo:" + self.ini, TARVO)
        with open(self.ini) as f:
            before = f.read()
        with open(self.ini, "w") as f:
            f.write("rewritten during the match\n")
        engine = match.Engine(entry)
        try:
            with open(os.path.join(engine.dir, "option.ini")) as f:
                self.assertEqual(f.read(), before)
        finally:
            engine.close()

    def test_the_match_stops_when_the_sprt_decides(self):
        suite = os.path.join(self.dir.name, "ten.txt")
        with open(os.path.join(ROOT, "openings", "8ply.txt")) as f:
            lines = [l for l in f if not l.startswith("#")][:10]
        with open(suite, "w") as f:
            f.writelines(lines)
        pgn = os.path.join(self.dir.name, "m.pgn")
        out = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "match.py"),
                              "--binary", TARVO, "--first", "tarvo", "--second", "tarvo:" + self.ini,
                              "--tc", "sd 2", "--openings", suite, "--max-plies", "60",
                              "--concurrency", "4", "--games", "400", "--sprt", "0", "50",
                              "--pgn", pgn], check=True, capture_output=True, text=True).stdout
        games = int(re.search(r"^\S+ vs .*: (\d+) games", out, re.M).group(1))
        llr = float(re.search(r"LLR (\S+) \(-2\.944, \+2\.944\) H1 accepted", out).group(1))
        self.assertGreaterEqual(llr, 2.944)
        self.assertLess(games, 200)
        with open(pgn) as f:
            self.assertEqual(f.read().count("[Event "), games)

    def test_two_shards_add_up_to_one_run(self):
        # Tarvo at a fixed depth is deterministic, so the same openings give
        # the same games whichever shard plays them.
        d, ini = self.dir.name, self.ini
        suite = os.path.join(d, "suite.txt")
        with open(suite, "w") as f:
            f.write("e2e4 e7e5\nd2d4 d7d5\nc2c4 e7e5\ng1f3 g8f6\n")

        def run(*extra):
            out = os.path.join(d, "r%d.json" % len(os.listdir(d)))
            subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "match.py"),
                            "--binary", TARVO, "--first", "tarvo", "--second", "tarvo:" + ini,
                            "--tc", "sd 2", "--openings", suite, "--max-plies", "80",
                            "--concurrency", "4", "--json", out, *extra],
                           check=True, capture_output=True, text=True)
            return out

        def load(path):
            with open(path) as f:
                return json.load(f)
        whole = load(run())
        total = match.Tally()
        for shard in ("1/2", "2/2"):
            total.merge(match.Tally.from_json(load(run("--shard", shard))))
        self.assertEqual(sum(whole["wdl"]), 8)
        self.assertGreater(whole["wdl"][0], 0)  # not all draws: the queen is worth more than 250
        self.assertEqual((total.wdl, total.penta), (whole["wdl"], whole["penta"]))
        self.assertEqual(total.terminations, whole["terminations"])

    def test_the_pgn_of_a_run_gives_back_its_counts(self):
        # tune/pgn_counts.py reads the counts of a stopped run from its PGN:
        # the same as the runner's own JSON, less the games skipped or of
        # the openings excluded.
        d = self.dir.name
        suite, one = os.path.join(d, "suite.txt"), os.path.join(d, "one.txt")
        with open(suite, "w") as f:
            f.write("e2e4 e7e5\nd2d4 d7d5\nc2c4 e7e5\ng1f3 g8f6\n")
        with open(one, "w") as f:
            f.write("# one opening\nc2c4  e7e5\n")
        pgn, out = os.path.join(d, "m.pgn"), os.path.join(d, "m.json")
        subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "match.py"),
                        "--binary", TARVO, "--first", "tarvo", "--second", "tarvo:" + self.ini,
                        "--tc", "sd 2", "--openings", suite, "--max-plies", "80",
                        "--concurrency", "4", "--pgn", pgn, "--json", out],
                       check=True, capture_output=True, text=True)
        with open(out) as f:
            whole = json.load(f)

        def counts(*extra, first="Tarvo"):
            text = subprocess.run([sys.executable, os.path.join(ROOT, "tune", "pgn_counts.py"),
                                   "--first", first, *extra, pgn],
                                  check=True, capture_output=True, text=True).stdout
            return json.loads(text)
        got = counts()
        self.assertEqual((got["wdl"], got["penta"], got["terminations"]),
                         (whole["wdl"], whole["penta"], whole["terminations"]))
        self.assertEqual(got["second"], "Tarvo (other.ini)")
        fewer = counts("--exclude", one)
        self.assertEqual((sum(fewer["wdl"]), sum(fewer["penta"])), (6, 3))
        skipped = counts("--skip", "1")
        self.assertEqual((sum(skipped["wdl"]), sum(skipped["penta"])), (7, 3))
        # A name that plays neither side would count every game the wrong way.
        with self.assertRaises(subprocess.CalledProcessError):
            counts(first="Tarvo [1]")


if __name__ == "__main__":
    unittest.main()
