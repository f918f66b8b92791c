// The command handling of the xboard loop, driven line by line in-process:
// time budgets, side commands, set-up, moves and their refusals.
#include <gtest/gtest.h>

#include <string>

#include "board/check.h"
#include "board/makemove.h"
#include "board/zobrist.h"
#include "position/fen.h"
#include "position/position.h"
#include "protocol/xboard.h"
#include "search/clock.h"
#include "search/think.h"
#include "search/timeman.h"
#include "tests/protocol/xboard_testing.h"
#include "tests/support/options.h"
#include "tests/support/support.h"

namespace {

class XboardCommand : public EngineTest {
protected:
    SavedOptions saved;

    // The budgets below are the fixed shares: the time manager is off.
    void SetUp() override {
        saved.save();
        plainsearch();
        testing::internal::CaptureStdout();
        xboardstart();
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override { saved.restore(); }

    static std::string run(const std::string& lines) { return runxboardlines(lines); }

    // The budget the time manager gives the next own search.
    static int budget() {
        setsearchlimits();
        return time_per_move;
    }
};

TEST_F(XboardCommand, TimeCommandsSetTheBudget) {
    struct Case {
        const char* lines;
        int time_per_move, time_mode, movestogo;
        int inc = 0;  // ms
    };
    const Case cases[] = {
        {"st 10\n", 10000, 2, -1},
        {"level 40 5 0\n", 5 * 60000 / 41, 0, 40},
        {"level 0 5 0\n", 10000, 1, 0},
        // A thirtieth of the remaining five minutes.
        {"level 0 5 0\ntime 30000\n", 10000, 1, 0},
        {"level 0 5 0\ntime 6000\n", 2000, 1, 0},
        // "time" only counts without a move count in the control.
        {"level 40 5 0\ntime 6000\n", 5 * 60000 / 41, 0, 40},
        // A minutes:seconds base counts its seconds too.
        {"level 40 5:30 0\n", 330000 / 41, 0, 40},
        {"level 40 0:30 0\n", 30000 / 41, 0, 40},
        {"level 0 0:30 1\n", 1000, 1, 0, 1000},
        // The increment after a minutes:seconds base, and in fractions.
        {"level 0 2:30 5\n", 5000, 1, 0, 5000},
        {"level 0 0:10 0.1\n", 333, 1, 0, 100},
        {"level 40 5 0.5\n", 5 * 60000 / 41, 0, 40, 500},
        {"level 40 5\n", 5 * 60000 / 41, 0, 40},
        // "st" after "level" switches to fixed time.
        {"level 0 5 0\nst 3\n", 3000, 2, 0},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        xboardstart();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(run(c.lines), "") << c.lines;
        EXPECT_EQ(budget(), c.time_per_move) << c.lines;
        EXPECT_EQ(time_mode, c.time_mode) << c.lines;
        EXPECT_EQ(limits.movestogo, c.movestogo) << c.lines;
        EXPECT_EQ(limits.inc, c.inc) << c.lines;
    }
}

// Missing or negative numbers leave every value as it was and are answered
// with an error line naming the command.
TEST_F(XboardCommand, OwnSearchKeepsAReserveOfTheClock) {
    // "st 1" gives the clock's whole second per move: the search leaves the
    // GUI its overhead once "time" has told the clock.
    run("st 1\n");
    EXPECT_EQ(budget(), 1000);
    run("time 100\n");
    EXPECT_EQ(budget(), 1000 - 50 - 50);
    // A ponder search runs on the opponent's time and keeps none.
    pondering = 1;
    EXPECT_EQ(budget(), 1000);
    pondering = 0;
    // A long clock leaves the budget as it is; a nearly empty one moves at once.
    run("time 100000\n");
    EXPECT_EQ(budget(), 1000);
    run("time 5\n");
    EXPECT_EQ(budget(), 0);
    run("new\n");
    EXPECT_EQ(budget(), 1000);
}

TEST_F(XboardCommand, NoTimeForAnIterationStillPlaysAMove) {
    // With a zero budget the search stops before its first iteration; the
    // engine plays the root list's best move instead of falling silent.
    run("new\nforce\nst 0\ngo\n");
    testing::internal::CaptureStdout();
    xboardturn();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("move "), std::string::npos) << out;
    EXPECT_EQ(engine_side, WHITE);
    EXPECT_EQ(side, BLACK);
}

TEST_F(XboardCommand, BadNumbersKeepTheOldValues) {
    const char* lines[][2] = {
        {"st\n", "Error (missing number): st\n"},
        {"st x\n", "Error (missing number): st\n"},
        {"st -5\n", "Error (negative number): st\n"},
        {"level\n", "Error (missing number): level\n"},
        {"level 40\n", "Error (missing number): level\n"},
        {"level -1 5 0\n", "Error (negative number): level\n"},
        {"level 40 -5 0\n", "Error (negative number): level\n"},
        {"time\n", "Error (missing number): time\n"},
        {"time -100\n", "Error (negative number): time\n"},
        {"sd\n", "Error (missing number): sd\n"},
        {"sd 0\n", "Error (depth must be positive): sd\n"},
    };
    run("level 0 5 0\nsd 7\n");
    for (auto& l : lines) {
        EXPECT_EQ(run(l[0]), l[1]);
        EXPECT_EQ(budget(), 10000) << l[0];
        EXPECT_EQ(time_mode, TIME_WHOLE_GAME) << l[0];
        EXPECT_EQ(limits.movestogo, 0) << l[0];
        EXPECT_EQ(max_depth, 7) << l[0];
    }
}

TEST_F(XboardCommand, DepthLimitLastsUntilTheNextSetUp) {
    run("sd 4\n");
    budget();
    EXPECT_EQ(max_depth, 4);
    run("sd 1000\n");
    budget();
    EXPECT_EQ(max_depth, 128);
    run("sd 4\nnew\n");
    budget();
    EXPECT_EQ(max_depth, 128);
    run("sd 4\nsetboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1\n");
    budget();
    EXPECT_EQ(max_depth, 128);
}

TEST_F(XboardCommand, SideCommands) {
    run("new\n");
    EXPECT_EQ(engine_side, BLACK);
    run("force\n");
    EXPECT_EQ(engine_side, NO_ENGINE_SIDE);
    run("go\n");
    EXPECT_EQ(engine_side, WHITE);

    // "white" and "black" change only the side to move, and the key with it.
    run("new\n");
    uint64_t start_key = hash_key;
    run("black\n");
    EXPECT_EQ(side, BLACK);
    EXPECT_EQ(xside, WHITE);
    EXPECT_EQ(engine_side, WHITE);
    EXPECT_EQ(hash_key, start_key ^ zobrist_side);
    computekey();
    EXPECT_EQ(hash_key, start_key ^ zobrist_side);
    run("black\n");  // already Black's turn: the key stays
    EXPECT_EQ(hash_key, start_key ^ zobrist_side);
    run("white\n");
    EXPECT_EQ(side, WHITE);
    EXPECT_EQ(xside, BLACK);
    EXPECT_EQ(engine_side, BLACK);
    EXPECT_EQ(hash_key, start_key);

    // Handing the move back after a double push ends its en passant chance:
    // Black to move again must not "capture" the e-pawn from d7 or f7.
    run("new\nforce\ne2e4\ne7e5\nblack\n");
    EXPECT_EQ(ep_square, 0);
    const uint64_t key = hash_key;
    computekey();
    EXPECT_EQ(hash_key, key);
    EXPECT_TRUE(positionok()) << position_fault;
    EXPECT_EQ(run("d7e6\nf7e6\n"), "Error (unknown command): d7e6\nError (unknown command): f7e6\n");
    run("go\nsd 2\n");
    max_depth = 2;
    testing::internal::CaptureStdout();
    while (xboardturn()) {
    }
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(positionok()) << position_fault;
}

TEST_F(XboardCommand, QuitEndsTheLoopAndNothingElseDoes) {
    EXPECT_EQ(xboardcommand("quit\n"), 1);
    EXPECT_EQ(xboardcommand("  quit  \n"), 1);
    testing::internal::CaptureStdout();
    for (const char* l : {"\n", "xboard\n", "hard\n", "easy\n", "otim 500\n", "post\n", "nopost\n", "quit2\n"})
        EXPECT_EQ(xboardcommand(l), 0) << l;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error (unknown command): quit2\n");
    EXPECT_EQ(post, 0);
}

TEST_F(XboardCommand, MovesAndTheirRefusals) {
    run("new\nforce\n");
    EXPECT_EQ(run("e2e4\n"), "");
    EXPECT_EQ(history_len, 1);
    EXPECT_EQ(side, BLACK);

    // Not a move of this position, or not a move at all.
    EXPECT_EQ(run("e7e4\n"), "Error (unknown command): e7e4\n");
    EXPECT_EQ(run("foo bar\n"), "Error (unknown command): foo\n");
    EXPECT_EQ(run("   \n"), "Error (unknown command): \n");
    EXPECT_EQ(history_len, 1);

    // A move into check is answered with the generated move's text.
    run("setboard 4k3/8/8/8/8/8/4r3/4K3 w - - 0 1\n");
    uint64_t key = hash_key;
    EXPECT_EQ(run("e1d2xyz\n"), "Illegal move: e1d2\n");
    EXPECT_EQ(hash_key, key);
    EXPECT_EQ(history_len, 0);
    EXPECT_EQ(run("e1e2\n"), "");  // taking the rook is fine
}

TEST_F(XboardCommand, SetBoard) {
    run("new\n");
    EXPECT_EQ(run("setboard   r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1\n"), "");
    EXPECT_EQ(side, BLACK);
    EXPECT_EQ(castle_rights, 9);
    EXPECT_EQ(engine_side, NO_ENGINE_SIDE);
    EXPECT_EQ(history_len, 0);

    // A refused record keeps the position and stops the engine playing.
    run("e8c8\n");
    EXPECT_EQ(history_len, 1);
    engine_side = WHITE;
    uint64_t key = hash_key;
    int len = history_len;
    std::string out = run("setboard 8/8/8/8/8/8/8/4k3 w - - 0 1\n");
    EXPECT_EQ(out.rfind("tellusererror Illegal position: ", 0), 0u) << out;
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(hash_key, key);
    EXPECT_EQ(history_len, len);
    EXPECT_EQ(engine_side, NO_ENGINE_SIDE);
}

// Knight shuffles in force mode fill the game history; the move after the
// last room is refused and the engine does not search.
TEST_F(XboardCommand, GameTooLong) {
    run("new\nforce\n");
    const char* cycle[4] = {"g1f3\n", "g8f6\n", "f3g1\n", "f6g8\n"};
    testing::internal::CaptureStdout();
    for (int i = 0; i < GAME_HISTORY_LIMIT; ++i) xboardcommand(cycle[i % 4]);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(history_len, GAME_HISTORY_LIMIT);
    EXPECT_EQ(run("g1f3\n"), "Illegal move (game too long): g1f3\n");
    EXPECT_EQ(history_len, GAME_HISTORY_LIMIT);

    run("go\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(xboardturn(), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "tellusererror Game too long\n");
    EXPECT_EQ(engine_side, NO_ENGINE_SIDE);
    EXPECT_EQ(history_len, GAME_HISTORY_LIMIT);
}

}  // namespace
