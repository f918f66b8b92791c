// The UCI loop's commands in-process: the budgets of "go" against the
// xboard rules they share, positions and their refusals, and the options.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/parsemove.h"
#include "board/setup.h"
#include "config/keys.h"
#include "config/options.h"
#include "position/fen.h"
#include "position/notation.h"
#include "position/position.h"
#include "protocol/uci.h"
#include "protocol/xboard.h"
#include "search/clock.h"
#include "search/hash.h"
#include "search/think.h"
#include "search/timeman.h"
#include "tests/support/options.h"
#include "tests/support/support.h"

namespace {

class UciCommand : public EngineTest {
protected:
    uint8_t saved_transposition = 0, saved_ponder = 0;
    int saved_size = 0;

    SavedOptions saved_options;

    // The budgets below are the fixed shares: the time manager is off.
    void SetUp() override {
        saved_options.save();
        plainsearch();
        saved_transposition = use_transposition;
        saved_ponder = thinking_on_opponent_time;
        saved_size = transposition_tables_size;
        testing::internal::CaptureStdout();
        ucistart();
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        freehash();
        use_transposition = saved_transposition;
        thinking_on_opponent_time = saved_ponder;
        transposition_tables_size = saved_size;
        saved_options.restore();
    }

    // Runs one line through the loop and returns what it prints.
    static std::string run(const std::string& line) {
        testing::internal::CaptureStdout();
        ucicommand(line.c_str());
        return testing::internal::GetCapturedStdout();
    }

    static std::string prepare(const std::string& args) {
        testing::internal::CaptureStdout();
        uciprepare(args.c_str());
        return testing::internal::GetCapturedStdout();
    }

    // The key of the position after the moves from the initial one.
    static uint64_t keyafter(std::initializer_list<const char*> moves) {
        setupinitial();
        resetsearch();
        for (const char* t : moves) {
            Move m = parsemove(t);
            ply = 0;
            checkcondition();
            EXPECT_TRUE(m != 0 && makemove(m)) << t;
        }
        ply = 0;
        return hash_key;
    }
};

// The budget of "go": the clock over the moves to go plus one, a thirtieth
// of it without a count, movetime as a fixed time per move, always under
// the same reserve of the clock as xboard's; the increment is not used.
TEST_F(UciCommand, GoBudgets) {
    struct Case {
        const char* moves;  // "" or one move: Black to move
        const char* go;
        int time_per_move, time_mode, max_depth;
    };
    const Case cases[] = {
        {"", "wtime 3000 btime 9000 movestogo 2", 1000, 0, 128},
        {"", "wtime 60000 btime 60000 movestogo 40", 60000 / 41, 0, 128},
        {"", "wtime 30000 btime 10", 1000, 1, 128},
        {"", "wtime 60000 btime 60000 winc 5000 binc 5000", 2000, 1, 128},
        {"e2e4", "wtime 1000 btime 30000", 1000, 1, 128},
        {"e2e4", "btime 3000 wtime 1 movestogo 5", 500, 0, 128},
        // The reserve: 50 ms and a twentieth of the clock stay.
        {"", "wtime 100 btime 100 movestogo 1", 100 - 50 - 5, 0, 128},
        {"", "wtime 40 btime 40", 0, 1, 128},
        {"", "wtime -50 btime 100", 0, 1, 128},
        {"", "movetime 500", 500, 2, 128},
        {"", "movetime 5000 wtime 1000 btime 1000", 1000 - 50 - 50, 2, 128},
        {"", "movetime 0", 0, 2, 128},
        // Below the smallest sensible limit: move at once, one ply.
        {"", "movetime -1", 0, 2, 128},
        {"", "depth 0", INT_MAX, TIME_NONE, 1},
        {"", "depth -3 movestogo -2 wtime 3000 btime 3000", 100, 1, 1},
        {"", "wtime 3000 btime 3000 depth 7", 100, 1, 7},
        {"", "depth 300", INT_MAX, TIME_NONE, MAX_PLY},
        {"", "infinite", INT_MAX, TIME_NONE, 128},
        {"", "nodes 5000", INT_MAX, TIME_NONE, 128},
        // Pondering has no clock until "ponderhit".
        {"", "ponder wtime 3000 btime 3000 movestogo 2", INT_MAX, TIME_NONE, 128},
        // searchmoves and mate leave the clock alone.
        {"", "searchmoves e2e4 d2d4 movetime 200", 200, 2, 128},
        {"", "mate 3 movetime 200", 200, 2, 128},
    };
    for (const Case& c : cases) {
        run(*c.moves ? std::string("position startpos moves ") + c.moves : "position startpos");
        prepare(c.go);
        EXPECT_EQ(time_per_move, c.time_per_move) << c.go;
        EXPECT_EQ(time_mode, c.time_mode) << c.go;
        EXPECT_EQ(max_depth, c.max_depth) << c.go;
    }
}

// The same clock gives the same budget as the xboard loop's "level" and
// "time" commands.
TEST_F(UciCommand, ClockBudgetsMatchXboard) {
    const int clocks_cs[] = {6000, 1234, 300, 50, 7};
    for (int cs : clocks_cs) {
        testing::internal::CaptureStdout();
        xboardstart();
        xboardcommand("level 0 5 0\n");
        xboardcommand(("time " + std::to_string(cs) + "\n").c_str());
        setsearchlimits();
        const int xboard_budget = time_per_move;
        xboardcommand(("level 40 0:" + std::to_string(cs / 100) + " 0\n").c_str());
        setsearchlimits();
        const int xboard_moves_budget = cs % 100 == 0 ? time_per_move : -1;
        testing::internal::GetCapturedStdout();

        testing::internal::CaptureStdout();
        ucistart();
        testing::internal::GetCapturedStdout();
        run("position startpos");
        const std::string ms = std::to_string(cs * 10);
        prepare("wtime " + ms + " btime " + ms);
        EXPECT_EQ(time_per_move, xboard_budget) << cs;
        if (xboard_moves_budget >= 0) {
            prepare("wtime " + ms + " btime " + ms + " movestogo 40");
            EXPECT_EQ(time_per_move, xboard_moves_budget) << cs;
        }
    }
}

// A malformed go says what is wrong and still searches, one ply deep, with
// the limits its other words set.
TEST_F(UciCommand, MalformedGoSearchesOnePly) {
    const char* bad[] = {"wtime", "nodes x", "movetime 1.5", "depth", "sideways"};
    for (const char* g : bad) {
        std::string out = prepare(std::string("movetime 700 ") + g);
        EXPECT_EQ(out.rfind("info string Malformed go: ", 0), 0u) << g << ": " << out;
        EXPECT_EQ(time_per_move, 700) << g;
        EXPECT_EQ(time_mode, TIME_FIXED) << g;
        EXPECT_EQ(max_depth, 1) << g;
    }
}

// "position" plays the moves into the game history; an illegal move ends
// the list; malformed lines and refused records leave everything as it was.
TEST_F(UciCommand, PositionsAndRefusals) {
    const uint64_t after2 = keyafter({"e2e4", "e7e5"});
    run("position startpos moves e2e4 e7e5");
    EXPECT_EQ(hash_key, after2);
    EXPECT_EQ(history_len, 2);
    EXPECT_EQ(side, WHITE);

    std::string out = run("position startpos moves e2e4 e7e5 e7e5 g1f3");
    EXPECT_EQ(out, "info string Illegal move in position: e7e5 (it and the moves after it are ignored)\n");
    EXPECT_EQ(hash_key, after2);
    EXPECT_EQ(history_len, 2);

    // A move that leaves the king attacked is refused the same way.
    out = run("position fen 4k3/8/8/8/8/8/4r3/4K3 w - - 0 1 moves e1d1 e2d2 d1d2 e8e7 d2e3 e7d6 e3e4 d6e6 e4e5");
    EXPECT_EQ(out, "info string Illegal move in position: e4e5 (it and the moves after it are ignored)\n");
    EXPECT_EQ(history_len, 8);

    run("position startpos moves e2e4 e7e5");
    const char* malformed[] = {"position", "position startpos e2e4", "position fen", "position somewhere",
                               "position fen 8/8/8/8 w - - 0 1 moves e2e4"};
    for (const char* m : malformed) {
        out = run(m);
        EXPECT_EQ(out.rfind("info string ", 0), 0u) << m;
        EXPECT_EQ(hash_key, after2) << m;
        EXPECT_EQ(history_len, 2) << m;
        EXPECT_EQ(side, WHITE) << m;
    }

    // "ucinewgame" sets up the initial position.
    run("ucinewgame");
    EXPECT_EQ(hash_key, keyafter({}));
    EXPECT_EQ(history_len, 0);
}

// Hash and Ponder wait for "isready" or "ucinewgame".
TEST_F(UciCommand, OptionsApplyAtIsreadyAndNewGame) {
    run("setoption name Hash value 3");
    EXPECT_EQ(hash_table, nullptr) << "not before isready";
    EXPECT_EQ(run("isready"), "readyok\n");
    ASSERT_NE(hash_table, nullptr);
    EXPECT_EQ(hash_buckets, 3000000u / HASH_BUCKET_BYTES);
    EXPECT_EQ(use_transposition, 1);
    EXPECT_EQ(uci_hash_mb, 3);

    run("setoption name hash value 0");
    run("setoption name Ponder value true");
    EXPECT_NE(hash_table, nullptr);
    EXPECT_EQ(uci_ponder, 0);
    run("ucinewgame");
    EXPECT_EQ(hash_table, nullptr);
    EXPECT_EQ(use_transposition, 0);
    EXPECT_EQ(uci_ponder, 1);
    EXPECT_EQ(thinking_on_opponent_time, 1);

    // The option lines keep showing option.ini's defaults.
    std::string out = run("uci");
    EXPECT_NE(out.find("option name Ponder type check default false\n"), std::string::npos) << out;
}

// Every [Search] key, and each [Evaluation] technique that names its
// option, is a UCI option of its own name: the option lines list it, and
// setoption sets it at once within its range and refuses anything else with
// the range.
TEST_F(UciCommand, SearchParametersAreOptions) {
    SavedOptions saved;
    saved.save();
    const std::string lines = run("uci");
    int seen = 0;
    for (int i = 0; i < option_key_count; i++) {
        const OptionKey& k = option_keys[i];
        const char* uci = ucioptionname(k);
        if (uci == nullptr || strcmp(uci, k.name) != 0) continue;
        SCOPED_TRACE(k.name);
        seen++;
        EXPECT_NE(
            lines.find(std::string("option name ") + k.name + (k.type == OPTION_FLAG ? " type check" : " type spin")),
            std::string::npos)
            << lines;
        const std::string set = std::string("setoption name ") + k.name + " value ";
        if (k.type == OPTION_FLAG) {
            uint8_t* v = static_cast<uint8_t*>(k.variable);
            EXPECT_EQ(run(set + "false"), "");
            EXPECT_EQ(*v, 0);
            EXPECT_EQ(run(set + "TRUE"), "");
            EXPECT_EQ(*v, 1);
            EXPECT_EQ(run(set + "1"), std::string("info string ") + k.name + " must be true or false: 1\n");
            EXPECT_EQ(*v, 1);
        } else {
            int* v = static_cast<int*>(k.variable);
            const std::string range =
                " must be a number from " + std::to_string(k.min) + " to " + std::to_string(k.max);
            EXPECT_EQ(run(set + std::to_string(k.max)), "");
            EXPECT_EQ(*v, k.max);
            EXPECT_EQ(run(set + std::to_string(k.min)), "");
            EXPECT_EQ(*v, k.min);
            for (const std::string& bad : {std::to_string(k.max + 1), std::to_string(k.min - 1), std::string("x")}) {
                EXPECT_EQ(run(set + bad), "info string " + std::string(k.name) + range + ": " + bad + "\n");
                EXPECT_EQ(*v, k.min);
            }
        }
    }
    EXPECT_EQ(seen, 15);
    saved.restore();
}

}  // namespace
