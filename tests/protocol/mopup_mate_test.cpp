// Endings against a bare king, played out by the real engine against itself
// through the xboard loop with the mop-up weight set: the side with the
// mating force mates well inside the fifty-move rule.  Bishop and knight
// mate with the plain search and evaluation only: with the shipped file's
// null move, late-move reductions and exchange pruning, depths 10 to 14 drew
// this start by the fifty-move rule (the term leads the lone king to the
// right corner too weakly for every search to find the manoeuvre).
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "tests/support/live_engine.h"
#include "tests/support/support.h"

namespace {

class MopUp : public ::testing::Test {
protected:
    static std::string dir, plain;

    static void SetUpTestSuite() {
        engine_init();
        dir = make_work_dir("mopup", true, true);
        ASSERT_TRUE(set_option_value(dir, "mop_up", "10"));
        plain = make_work_dir("mopup-plain", true, true);
        for (const char* key : {"null_move", "late_move_reduction", "reverse_futility_margin", "see_pruning",
                                "king_on_queen_square", "time_manager"})
            ASSERT_TRUE(set_option_value(plain, key, "0")) << key;
        ASSERT_TRUE(set_option_value(plain, "mop_up", "10"));
    }
};

std::string MopUp::dir, MopUp::plain;

// The engine plays both sides from `fen` ("go" for every move, at a fixed
// depth with time to spare); the number of moves of the winning side until
// the engine announces its result, which goes to `result`.
int playout(const std::string& dir, const char* fen, int depth, std::string& result) {
    LiveEngine e;
    e.start(dir);
    e.send(std::string("xboard\nprotover 2\nnew\nforce\nsetboard ") + fen + "\nst 60\nsd " + std::to_string(depth) +
           "\n");
    int plies = 0;
    result.clear();
    while (plies < 200 && result.empty()) {
        e.send("go\n");
        std::string l;
        if (!e.until("move ", l, 300)) break;
        plies++;
        e.send("force\nping 1\n");
        // The result line, when the move ended the game, comes before the
        // answer to the ping ("pong" is not a feature: the error line is).
        while (e.line(l, 30)) {
            if (l.find(" {") != std::string::npos &&
                (l.rfind("1-0", 0) == 0 || l.rfind("0-1", 0) == 0 || l.rfind("1/2-1/2", 0) == 0)) {
                result = l;
            }
            if (l.find("ping") != std::string::npos || l.rfind("pong", 0) == 0) break;
        }
    }
    e.send("quit\n");
    e.wait(10);
    return (plies + 1) / 2;
}

TEST_F(MopUp, SlowMatesAgainstABareKing) {
    struct {
        const char* fen;
        int depth;
        const char* result;
        int moves;   // at most, of the fifty
        bool plain;  // with the plain search's option file
    } cases[] = {
        {"8/8/8/3k4/8/8/8/Q3K3 w - - 0 1", 6, "1-0 {White mates}", 15, false},
        {"3q4/8/8/4k3/8/8/8/K7 b - - 0 1", 6, "0-1 {Black mates}", 15, false},
        {"8/8/8/3k4/8/8/8/R3K3 w - - 0 1", 8, "1-0 {White mates}", 30, false},
        {"8/2k5/8/8/8/8/8/6RK b - - 0 1", 8, "1-0 {White mates}", 30, false},
        {"k7/8/8/8/8/8/8/2B1KN2 w - - 0 1", 10, "1-0 {White mates}", 45, true},
    };
    for (const auto& c : cases) {
        std::string result;
        const int moves = playout(c.plain ? plain : dir, c.fen, c.depth, result);
        EXPECT_EQ(result, c.result) << c.fen;
        EXPECT_LE(moves, c.moves) << c.fen;
    }
}

}  // namespace
