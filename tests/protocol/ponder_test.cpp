// Thinking on the opponent's time, with the real engine over pipes and an
// option file that turns pondering on.  The lines are sent while the engine
// runs, so that they arrive in the middle of a ponder search.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/parsemove.h"
#include "board/setup.h"
#include "position/fen.h"
#include "position/notation.h"
#include "position/position.h"
#include "search/think.h"
#include "tests/support/live_engine.h"
#include "tests/support/support.h"

namespace {

using Clock = LiveEngine::Clock;

// A thinking line ("depth score time nodes pv..."): its depth and moves.
bool thinking(const std::string& l, int& depth, std::vector<std::string>* pv = nullptr) {
    int score, time, nodes, used = 0;
    if (sscanf(l.c_str(), "%d %d %d %d%n", &depth, &score, &time, &nodes, &used) != 4) return false;
    if (pv) {
        pv->clear();
        char m[16];
        int n = 0;
        for (const char* p = l.c_str() + used; sscanf(p, "%15s%n", m, &n) == 1; p += n) pv->push_back(m);
    }
    return true;
}

class Ponder : public ::testing::Test {
protected:
    static std::string dir;

    static void SetUpTestSuite() {
        engine_init();
        dir = make_work_dir("ponder", true, true);
        ASSERT_TRUE(set_option_value(dir, "thinking_on_opponent_time", "1"));
    }

    // A legal move after `game` from the initial position other than `avoid`.
    static std::string othermove(const std::vector<std::string>& game, const std::string& avoid) {
        setupinitial();
        resetsearch();
        for (const std::string& t : game) {
            Move m = parsemove(t.c_str());
            ply = 0;
            checkcondition();
            if (m == 0 || !makemove(m)) return "";
        }
        ply = 0;
        genmoves();
        checkcondition();
        for (int i = move_end[-1]; i < move_end[0]; ++i) {
            Move m = move_stack[i].move;
            if (board[move_to(m)].piece == KING || !makemove(m)) continue;
            unmakemove();
            std::string text = movetext(m);
            if (text != avoid) return text;
        }
        return "";
    }
};
std::string Ponder::dir;

// After its move the engine ponders for the whole budget unless input
// arrives; a line sent in the middle is answered at once.
TEST_F(Ponder, StopsAsSoonAsALineArrives) {
    LiveEngine e;
    e.start(dir);
    ASSERT_TRUE(e.send("xboard\nnew\nst 3\ne2e4\n"));
    std::string l;
    ASSERT_TRUE(e.until("move ", l, 20)) << "no move";
    int depth;
    do ASSERT_TRUE(e.line(l, 20)) << "no ponder search";
    while (!thinking(l, depth));

    auto sent = Clock::now();
    ASSERT_TRUE(e.send("protover 2\n"));
    ASSERT_TRUE(e.until("feature myname", l, 20));
    double waited = std::chrono::duration<double>(Clock::now() - sent).count();
    // The ponder search had close to three seconds left.
    EXPECT_LT(waited, 1.5);
    EXPECT_EQ(e.finish(), 0);
}

// The opponent's reply equal to the predicted move resumes the search one
// depth below where the ponder search ended; any other reply starts afresh.
TEST_F(Ponder, HitResumesAndMissStartsAfresh) {
    LiveEngine e;
    e.start(dir);
    ASSERT_TRUE(e.send("xboard\nnew\nsd 4\nst 60\ne2e4\n"));
    std::vector<std::string> game = {"e2e4"};

    std::string l;
    std::vector<std::string> before;
    ASSERT_TRUE(e.until("move ", l, 60, &before)) << "no move";
    std::string answer = l.substr(5);
    std::vector<std::string> pv;
    int depth = 0;
    for (const std::string& b : before) thinking(b, depth, &pv);
    ASSERT_GE(pv.size(), 2u) << "no predicted reply";
    ASSERT_EQ(pv[0], answer);
    std::string predicted = pv[1];
    game.push_back(answer);

    // The ponder search runs to its depth limit, then waits for input.
    std::vector<std::string> ponder_pv;
    do ASSERT_TRUE(e.line(l, 60)) << "no ponder search";
    while (!thinking(l, depth, &ponder_pv) || depth < 4);

    ASSERT_TRUE(e.send(predicted + "\n"));
    game.push_back(predicted);
    ASSERT_TRUE(e.line(l, 60));
    ASSERT_TRUE(thinking(l, depth)) << l;
    EXPECT_EQ(depth, 3) << "a hit resumes at the depth before the last";

    before.clear();
    ASSERT_TRUE(e.until("move ", l, 60, &before));
    for (const std::string& b : before) thinking(b, depth, &pv);
    ASSERT_GE(pv.size(), 2u);
    game.push_back(l.substr(5));
    std::string miss = othermove(game, pv[1]);
    ASSERT_NE(miss, "");

    do ASSERT_TRUE(e.line(l, 60)) << "no second ponder search";
    while (!thinking(l, depth) || depth < 4);
    ASSERT_TRUE(e.send(miss + "\n"));
    ASSERT_TRUE(e.line(l, 60));
    ASSERT_TRUE(thinking(l, depth)) << l;
    EXPECT_EQ(depth, 1) << "a miss searches afresh";
    ASSERT_TRUE(e.until("move ", l, 60));
    EXPECT_EQ(e.finish(), 0);
}

// A ponder search that input stops before its first iteration has nothing
// to offer, but the engine still answers the opponent's next move.
TEST_F(Ponder, InterruptedAtOnceTheEngineStillAnswers) {
    EngineRun r = run_engine("xboard\nnew\nsd 2\nst 20\ne2e4\nd2d4\nquit\n", dir);
    EXPECT_EQ(r.status, 0);
    int moves = 0;
    for (size_t p = r.out.find("\nmove "); p != std::string::npos; p = r.out.find("\nmove ", p + 1)) ++moves;
    EXPECT_EQ(moves, 2) << r.out;
}

}  // namespace
