// The words real GUIs send beyond the basic game commands, driven line by
// line in-process: take-backs, ping, the words accepted quietly, result,
// hint, the refused set-ups and a game already over when the engine is to
// move.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/check.h"
#include "board/makemove.h"
#include "config/options.h"
#include "position/fen.h"
#include "position/notation.h"
#include "position/position.h"
#include "protocol/xboard.h"
#include "search/clock.h"
#include "search/think.h"
#include "tests/protocol/xboard_testing.h"
#include "tests/support/snapshot.h"
#include "tests/support/support.h"

namespace {

class XboardGuiWords : public EngineTest {
protected:
    void SetUp() override {
        testing::internal::CaptureStdout();
        xboardstart();
        testing::internal::GetCapturedStdout();
        time_per_move = 0;
        time_mode = TIME_MOVES;
        max_depth = 128;
    }
    void TearDown() override { thinking_on_opponent_time = 0; }

    static std::string run(const std::string& lines) { return runxboardlines(lines); }

    // One pass of the loop's turn (a search when the engine is to move).
    static std::string turn() {
        testing::internal::CaptureStdout();
        xboardturn();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(XboardGuiWords, UndoAndRemoveRestoreEverything) {
    // A capture (fifty count back to 0), a castling (rights) and a double
    // push (en passant square) are taken back one by one and in pairs; the
    // position each time equals the one kept before the move.
    run("new\nforce\n");
    const char* moves[] = {"e2e4", "d7d5", "e4d5", "g8f6", "g1f3", "f6d5", "f1c4", "c7c5", "e1g1", "b7b5"};
    std::vector<Snapshot> before;
    for (const char* m : moves) {
        before.push_back(Snapshot::take());
        ASSERT_EQ(run(std::string(m) + "\n"), "") << m;
    }
    ASSERT_EQ(history_len, 10);
    EXPECT_EQ(run("undo\n"), "");
    EXPECT_TRUE(Snapshot::take() == before[9]);
    EXPECT_EQ(run("remove\n"), "");
    EXPECT_TRUE(Snapshot::take() == before[7]);
    EXPECT_EQ(run("undo\nundo\nundo\n"), "");
    EXPECT_TRUE(Snapshot::take() == before[4]);
    EXPECT_TRUE(positionok()) << position_fault;

    // The game goes on from there, also with the moves taken back.
    EXPECT_EQ(run("g1f3\nb8c6\n"), "");
    EXPECT_EQ(history_len, 6);
    EXPECT_EQ(run("remove\nremove\nremove\n"), "");
    EXPECT_TRUE(Snapshot::take() == before[0]);

    // Nothing to take back: an error line, and nothing changes.
    const Snapshot start = Snapshot::take();
    EXPECT_EQ(run("undo\n"), "Error (no move to take back): undo\n");
    EXPECT_EQ(run("remove\n"), "Error (fewer than two moves to take back): remove\n");
    run("e2e4\n");
    const Snapshot one = Snapshot::take();
    EXPECT_EQ(run("remove\n"), "Error (fewer than two moves to take back): remove\n");
    EXPECT_TRUE(Snapshot::take() == one);
    EXPECT_EQ(run("undo\n"), "");
    EXPECT_TRUE(Snapshot::take() == start);
    EXPECT_EQ(run("undo\n"), "Error (no move to take back): undo\n");
    EXPECT_TRUE(Snapshot::take() == start);

    // A move handed over with "white" or "black" is still taken back whole.
    run("new\nforce\ne2e4\ne7e5\n");
    const Snapshot after_e4 = Snapshot::take();
    run("g1f3\nwhite\n");
    EXPECT_EQ(side, WHITE);
    EXPECT_EQ(run("undo\n"), "");
    EXPECT_TRUE(Snapshot::take() == after_e4);
    EXPECT_TRUE(positionok()) << position_fault;
    run("black\n");
    EXPECT_EQ(run("remove\n"), "");
    EXPECT_TRUE(Snapshot::take() == start);
    EXPECT_TRUE(positionok()) << position_fault;

    // A set-up position starts a history of its own.
    run("setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\ne2e4\n");
    EXPECT_EQ(run("remove\n"), "Error (fewer than two moves to take back): remove\n");
    EXPECT_EQ(run("undo\nundo\n"), "Error (no move to take back): undo\n");
}

TEST_F(XboardGuiWords, RepetitionCountsOnlyThePositionsLeftAfterATakeBack) {
    // Knights out and back twice is a draw by repetition; taking back the
    // last move and playing it again announces it again, and taking back
    // two full cycles leaves nothing to repeat.
    run("new\nforce\n");
    const char* cycle = "g1f3\ng8f6\nf3g1\nf6g8\n";
    EXPECT_EQ(run(std::string(cycle) + cycle), "1/2-1/2 {Draw by repetition}\n");
    EXPECT_EQ(run("undo\n"), "");
    EXPECT_EQ(run("f6g8\n"), "1/2-1/2 {Draw by repetition}\n");
    EXPECT_EQ(run("remove\nremove\nremove\nremove\n"), "");
    EXPECT_EQ(history_len, 0);
    EXPECT_EQ(run(cycle), "");
}

TEST_F(XboardGuiWords, RemoveKeepsTheEngineColourAndWaitsForTheUser) {
    // The engine plays Black; the user retracts after the engine's reply.
    run("new\nsd 2\ne2e4\n");
    std::string out = turn();
    ASSERT_NE(out.find("move "), std::string::npos) << out;
    run("sd 2\nd2d4\n");
    turn();
    ASSERT_EQ(history_len, 4);
    EXPECT_EQ(run("remove\n"), "");
    EXPECT_EQ(history_len, 2);
    EXPECT_EQ(engine_side, BLACK);
    EXPECT_EQ(side, WHITE);
    EXPECT_EQ(turn(), "");  // waits for the user's move
    run("g1f3\n");
    out = turn();
    EXPECT_NE(out.find("move "), std::string::npos) << out;
    EXPECT_EQ(history_len, 4);
}

TEST_F(XboardGuiWords, TakeBackEndsAnArmedPonderSearch) {
    thinking_on_opponent_time = 1;
    run("new\nsd 3\ne2e4\n");
    turn();
    ASSERT_EQ(engine_side, PONDER_ARMED);
    ASSERT_NE(predicted_move, 0u);
    EXPECT_EQ(run("remove\n"), "");
    EXPECT_EQ(engine_side, BLACK);
    EXPECT_EQ(predicted_move, 0u);
    EXPECT_EQ(ponder_hit, 0);
    EXPECT_EQ(turn(), "");  // no ponder search on the old position
    EXPECT_EQ(history_len, 0);
}

TEST_F(XboardGuiWords, PingIsAnsweredInOrder) {
    EXPECT_EQ(run("ping 1\n"), "pong 1\n");
    EXPECT_EQ(run("ping   42  \n"), "pong 42\n");
    EXPECT_EQ(run("foo\nping 7\nping 8\n"), "Error (unknown command): foo\npong 7\npong 8\n");
    EXPECT_EQ(run("ping\n"), "Error (missing number): ping\n");
}

TEST_F(XboardGuiWords, WordsAcceptedQuietly) {
    run("new\nforce\ne2e4\n");
    const Snapshot before = Snapshot::take();
    const char* words[] = {"accepted setboard\n",
                           "rejected usermove\n",
                           "random\n",
                           "computer\n",
                           "name Some Body\n",
                           "rating 2100 1800\n",
                           "ics freechess.org\n",
                           "memory 64\n",
                           "cores 4\n",
                           "egtpath syzygy /tmp\n",
                           "option Ponder=1\n",
                           "draw\n",
                           "?\n"};
    for (const char* w : words) {
        EXPECT_EQ(run(w), "") << w;
        EXPECT_EQ(engine_side, NO_ENGINE_SIDE) << w;
    }
    EXPECT_TRUE(Snapshot::take() == before);
    // Only the whole word counts.
    EXPECT_EQ(run("drawn\n"), "Error (unknown command): drawn\n");
    EXPECT_EQ(run("??\n"), "Error (unknown command): ??\n");
}

TEST_F(XboardGuiWords, ResultEndsTheGameForTheEngine) {
    thinking_on_opponent_time = 1;
    run("new\nsd 3\ne2e4\n");
    turn();
    ASSERT_EQ(engine_side, PONDER_ARMED);
    const Snapshot before = Snapshot::take();
    EXPECT_EQ(run("result 1-0 {White resigns}\n"), "");
    EXPECT_EQ(engine_side, NO_ENGINE_SIDE);
    EXPECT_EQ(predicted_move, 0u);
    EXPECT_TRUE(Snapshot::take() == before);
    EXPECT_EQ(turn(), "");
    // A move after the result is recorded, not answered.
    EXPECT_EQ(run("d2d4\n"), "");
    EXPECT_EQ(turn(), "");
}

TEST_F(XboardGuiWords, HintNamesTheExpectedReply) {
    EXPECT_EQ(run("new\nhint\n"), "");  // nothing searched yet
    run("sd 4\ne2e4\n");
    turn();
    ASSERT_NE(prev_pv[1], 0u);
    const std::string expected = std::string("Hint: ") + movetext(prev_pv[1]) + "\n";
    EXPECT_EQ(run("hint\n"), expected);
    EXPECT_EQ(run("hint\n"), expected);  // asking changes nothing
    // After the user's move, or a take-back, the hint is gone.
    run("force\ng1f3\n");
    EXPECT_EQ(run("hint\n"), "");
}

TEST_F(XboardGuiWords, SetboardRefusesImpossiblePositions) {
    struct Case {
        const char* record;
        const char* reason;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K2P w - - 0 1", "white pawn on the first or last rank"},
        {"3Pk3/8/8/8/8/8/8/4K3 b - - 0 1", "white pawn on the first or last rank"},
        {"4k2p/8/8/8/8/8/8/4K3 w - - 0 1", "black pawn on the first or last rank"},
        {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "black pawn on the first or last rank"},
        // The side that has just moved is in check: rook, bishop, queen,
        // knight, pawn and king attacks, for both colours.
        {"4k2R/8/8/8/8/8/8/4K3 w - - 0 1", "black king in check with white to move"},
        {"4k3/8/8/1B6/8/8/8/4K3 w - - 0 1", "black king in check with white to move"},
        {"Q3k3/8/8/8/8/8/8/4K3 w - - 0 1", "black king in check with white to move"},
        {"4k3/8/3N4/8/8/8/8/4K3 w - - 0 1", "black king in check with white to move"},
        {"4k3/3P4/8/8/8/8/8/4K3 w - - 0 1", "black king in check with white to move"},
        {"4k3/8/8/8/8/8/5p2/4K3 b - - 0 1", "white king in check with black to move"},
        {"4k3/8/8/8/8/8/8/r3K3 b - - 0 1", "white king in check with black to move"},
        {"8/8/8/8/8/8/3k4/4K3 b - - 0 1", "white king in check with black to move"},
    };
    run("new\nforce\ne2e4\n");
    const Snapshot before = Snapshot::take();
    for (const Case& c : cases) {
        engine_side = BLACK;
        EXPECT_EQ(run(std::string("setboard ") + c.record + "\n"),
                  std::string("tellusererror Illegal position: ") + c.reason + "\n")
            << c.record;
        EXPECT_TRUE(Snapshot::take() == before) << c.record;
        EXPECT_EQ(engine_side, NO_ENGINE_SIDE);
    }
    // Attacks that are blocked, or by the side to move, are fine; so is a
    // side to move in check.
    const char* fine[] = {
        "4k2R/8/8/8/8/8/8/4K3 b - - 0 1",  "4k1nR/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/2P5/1B6/8/8/8/4K3 w - - 0 1",
        "4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/4p3/4K3 b - - 0 1", "k7/8/8/8/8/8/8/7K w - - 0 1",
    };
    for (const char* f : fine) EXPECT_EQ(run(std::string("setboard ") + f + "\n"), "") << f;
}

TEST_F(XboardGuiWords, GoInAFinishedGamePrintsTheResultInsteadOfSearching) {
    struct Case {
        const char* record;
        const char* line;
    };
    const Case cases[] = {
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "1-0 {White mates}\n"},
        {"6k1/8/8/8/8/8/5PPP/r5K1 w - - 0 1", "0-1 {Black mates}\n"},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "1/2-1/2 {Stalemate}\n"},
    };
    for (const Case& c : cases) {
        run(std::string("setboard ") + c.record + "\npost\ngo\n");
        EXPECT_EQ(turn(), c.line) << c.record;  // no thinking line, no move
        EXPECT_EQ(engine_side, NO_ENGINE_SIDE);
        EXPECT_EQ(turn(), "");
    }
    // The user's mating move in a game the engine plays: the result once.
    run("setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\n");
    engine_side = BLACK;
    EXPECT_EQ(run("a1a8\n"), "1-0 {White mates}\n");
    EXPECT_EQ(turn(), "");
    // GNOME Chess sends go after the user's mate anyway.
    EXPECT_EQ(run("go\n"), "");
    EXPECT_EQ(turn(), "1-0 {White mates}\n");
}

TEST_F(XboardGuiWords, LongLinesAreReadWhole) {
    const std::string x255(255, 'x');
    struct Case {
        std::string input;
        std::vector<int> results;  // readxboardline's answers in order
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"short\n", {1, 0}, {"short\n"}},
        {x255 + "\nnext\n", {1, 1, 0}, {x255, "next\n"}},
        {x255 + "quit\nnext\n", {2, 1, 0}, {x255, "next\n"}},
        {x255 + x255 + x255 + "e2e4\nnext\n", {2, 1, 0}, {x255, "next\n"}},
        {x255 + "tail without end", {2, 0}, {x255}},
        {x255, {1, 0}, {x255}},
    };
    for (const Case& c : cases) {
        FILE* in = fmemopen(const_cast<char*>(c.input.data()), c.input.size(), "r");
        ASSERT_NE(in, nullptr);
        char line[256];
        for (size_t i = 0; i < c.results.size(); i++) {
            int got = readxboardline(line, in);
            EXPECT_EQ(got, c.results[i]) << c.input.substr(0, 20) << " #" << i;
            if (got != 0 && i < c.lines.size()) {
                EXPECT_EQ(std::string(line), c.lines[i]);
            }
        }
        fclose(in);
    }
}

}  // namespace
