// The real engine over pipes, spoken to as a graphical interface would:
// features, playing either colour, force mode, set-up, refusals, results
// and garbage input.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "position/fen.h"
#include "position/notation.h"
#include "position/position.h"
#include "search/think.h"
#include "tests/support/legal_after.h"
#include "tests/support/support.h"

namespace {

std::vector<std::string> lines_of(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The texts of the "move %s" lines, in order.
std::vector<std::string> moves_of(const std::string& out) {
    std::vector<std::string> moves;
    for (const std::string& l : lines_of(out))
        if (l.rfind("move ", 0) == 0) moves.push_back(l.substr(5));
    return moves;
}

int count_of(const std::string& out, const std::string& text) {
    int n = 0;
    for (size_t p = out.find(text); p != std::string::npos; p = out.find(text, p + 1)) ++n;
    return n;
}

class XboardPipe : public EngineTest {};

TEST_F(XboardPipe, ProtoverPrintsTheFeatures) {
    EngineRun r = run_engine("xboard\nprotover 2\nquit\n");
    EXPECT_EQ(r.status, 0);
    const char* expected =
        "feature ping=0 setboard=1 san=0 usermove=0\n"
        "feature playother=0 time=1 draw=0 analyze=0\n"
        "feature sigint=0 sigterm=0 colors=1 pause=0\n"
        "feature myname=\"Tarvo 3.0 QZ\" done=1\n";
    EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Bye"), std::string::npos);
}

TEST_F(XboardPipe, PlaysEitherColour) {
    // "go" after "new": the engine plays White's first move.
    EngineRun r = run_engine("xboard\nnew\nsd 3\nst 20\ngo\nquit\n");
    std::vector<std::string> moves = moves_of(r.out);
    ASSERT_EQ(moves.size(), 1u) << r.out;
    EXPECT_TRUE(legal_after(nullptr, {}, moves[0])) << moves[0];

    // A move after "new": the engine answers as Black.
    r = run_engine("xboard\nnew\nsd 3\nst 20\ne2e4\nquit\n");
    moves = moves_of(r.out);
    ASSERT_EQ(moves.size(), 1u) << r.out;
    EXPECT_TRUE(legal_after(nullptr, {"e2e4"}, moves[0])) << moves[0];

    // Force mode only records; "go" then plays the side to move.
    r = run_engine("xboard\nnew\nforce\ne2e4\ne7e5\ng1f3\nsd 3\nst 20\ngo\nquit\n");
    moves = moves_of(r.out);
    ASSERT_EQ(moves.size(), 1u) << r.out;
    EXPECT_TRUE(legal_after(nullptr, {"e2e4", "e7e5", "g1f3"}, moves[0])) << moves[0];
}

// The depths of the thinking lines before the first "move" line.
std::vector<int> depths_before_move(const std::string& out) {
    std::vector<int> depths;
    for (const std::string& l : lines_of(out)) {
        if (l.rfind("move ", 0) == 0) break;
        int depth, score, time, nodes;
        if (sscanf(l.c_str(), "%d %d %d %d", &depth, &score, &time, &nodes) == 4) depths.push_back(depth);
    }
    return depths;
}

// Without "level" or "st" the engine has no clock: a depth limit alone
// ends the search, every iteration up to it completed; with no depth limit
// either, nothing was given to think with and the move comes at once.
TEST_F(XboardPipe, DepthLimitWithoutAClockSearchesToThatDepth) {
    EngineRun r = run_engine("xboard\nnew\nsd 6\ngo\nquit\n");
    EXPECT_EQ(depths_before_move(r.out), (std::vector<int>{1, 2, 3, 4, 5, 6})) << r.out;
    ASSERT_EQ(moves_of(r.out).size(), 1u) << r.out;

    r = run_engine("xboard\nnew\ngo\nquit\n", "", 20);
    ASSERT_EQ(moves_of(r.out).size(), 1u) << r.out;
    EXPECT_LT(depths_before_move(r.out).size(), 6u) << r.out;
}

TEST_F(XboardPipe, SetBoardThenMatesInOne) {
    EngineRun r = run_engine("xboard\nsetboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\nsd 3\nst 20\ngo\nquit\n");
    std::vector<std::string> moves = moves_of(r.out);
    ASSERT_EQ(moves.size(), 1u) << r.out;
    EXPECT_EQ(moves[0], "a1a8");
    EXPECT_NE(r.out.find("move a1a8\n1-0 {White mates}\n"), std::string::npos) << r.out;
}

TEST_F(XboardPipe, IllegalMoveIsAnsweredWithTheGeneratedText) {
    EngineRun r = run_engine("xboard\nsetboard 4k3/8/8/8/8/8/4r3/4K3 w - - 0 1\ne1d2junk\nquit\n");
    EXPECT_NE(r.out.find("Illegal move: e1d2\n"), std::string::npos) << r.out;
}

// Results of games played in force mode, printed once, after the last move.
TEST_F(XboardPipe, ResultLines) {
    // Fifty quiet moves without a repetition: the white king walks a path of
    // new squares while the black king steps between a8 and b8.
    std::vector<std::string> walk;
    for (int rank = 1; rank <= 6; ++rank)
        for (int i = 0; i < 8; ++i) {
            char file = char(rank % 2 ? 'h' - i : 'a' + i);
            walk.push_back(std::string(1, file) + char('0' + rank));
        }
    for (char f = 'h'; f >= 'd'; --f) walk.push_back(std::string(1, f) + "7");
    std::string fifty = "setboard k7/8/8/8/8/8/8/7K w - - 0 1\n";
    std::string fifty_short = fifty;
    for (int i = 0; i < 50; ++i) {
        std::string w = walk[i] + walk[i + 1] + "\n";
        std::string b = i % 2 ? "b8a8\n" : "a8b8\n";
        fifty += w + b;
        if (i < 49) fifty_short += w + b;
    }
    fifty_short += walk[49] + walk[50] + "\n";  // 99 plies

    struct Case {
        std::string moves;
        const char* line;  // nullptr: no result yet
    };
    const Case cases[] = {
        {"f2f3\ne7e5\ng2g4\nd8h4\n", "0-1 {Black mates}"},
        {"f2f3\ne7e5\ng2g4\n", nullptr},
        {"setboard k7/8/1K6/8/8/8/8/2Q5 w - - 0 1\nc1c7\n", "1/2-1/2 {Stalemate}"},
        {"g1f3\ng8f6\nf3g1\nf6g8\ng1f3\ng8f6\nf3g1\nf6g8\n", "1/2-1/2 {Draw by repetition}"},
        {"g1f3\ng8f6\nf3g1\nf6g8\ng1f3\ng8f6\nf3g1\n", nullptr},
        {fifty, "1/2-1/2 {Draw by fifty move rule}"},
        {fifty_short, nullptr},
    };
    for (const Case& c : cases) {
        EngineRun r = run_engine("xboard\nforce\n" + c.moves + "quit\n");
        EXPECT_EQ(r.status, 0);
        std::vector<std::string> lines = lines_of(r.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(count_of(r.out, "Error"), 0) << r.out;
        EXPECT_EQ(count_of(r.out, "Illegal"), 0) << r.out;
        if (c.line) {
            EXPECT_EQ(lines.back(), c.line) << c.moves;
            EXPECT_EQ(count_of(r.out, "{"), 1) << r.out;
        } else {
            EXPECT_EQ(count_of(r.out, "{"), 0) << r.out;
        }
    }
}

TEST_F(XboardPipe, GarbageAndOverlongLinesAreAnsweredAndTheEngineGoesOn) {
    std::string x300(300, 'x');
    EngineRun r = run_engine("xboard\nfoo\n\nzzzz e2e4\n" + x300 + "\nnew\nsd 2\nst 20\ngo\nquit\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Error (unknown command): foo\n"), std::string::npos);
    EXPECT_NE(r.out.find("Error (unknown command): zzzz\n"), std::string::npos);
    // A line longer than 255 characters gets one answer; its tail is dropped.
    EXPECT_NE(r.out.find("Error (unknown command): " + std::string(255, 'x') + "\n"), std::string::npos);
    EXPECT_EQ(r.out.find("Error (unknown command): " + std::string(45, 'x') + "\n"), std::string::npos);
    std::vector<std::string> moves = moves_of(r.out);
    ASSERT_EQ(moves.size(), 1u) << r.out;
    EXPECT_TRUE(legal_after(nullptr, {}, moves[0]));
}

// The tail of an overlong line is never a command or a move of its own.
TEST_F(XboardPipe, TailOfAnOverlongLineIsNeverACommand) {
    const std::string x255(255, 'x');
    EngineRun r = run_engine("xboard\nnew\nforce\n" + x255 + "quit\nping 1\n" + x255 + "e2e4\nping 2\n" + x255 +
                             "\nping 3\nundo\nquit\n");
    EXPECT_EQ(r.status, 0);
    // One answer per line, the line of exactly 255 characters included.
    EXPECT_EQ(count_of(r.out, "Error (unknown command): " + x255 + "\n"), 3) << r.out;
    EXPECT_NE(r.out.find("pong 1\n"), std::string::npos) << r.out;  // "quit" did not end it
    EXPECT_NE(r.out.find("pong 2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("pong 3\n"), std::string::npos) << r.out;  // exactly 255 characters: a line
    // "e2e4" was not played: there is nothing to take back.
    EXPECT_NE(r.out.find("Error (no move to take back): undo\n"), std::string::npos) << r.out;
    EXPECT_EQ(count_of(r.out, "Error"), 4) << r.out;
}

// With "nopost" only the move lines and results are printed while playing;
// with "post" each iteration prints a thinking line.
TEST_F(XboardPipe, PostAndNopost) {
    EngineRun quiet = run_engine("xboard\nnopost\nsetboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\nsd 3\nst 20\ngo\nquit\n");
    EngineRun loud = run_engine("xboard\npost\nsetboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\nsd 3\nst 20\ngo\nquit\n");
    // Everything after the console's last prompt.
    size_t prompt = quiet.out.rfind("Tarvo> ");
    ASSERT_NE(prompt, std::string::npos) << quiet.out;
    EXPECT_EQ(quiet.out.substr(prompt + 7), "\nmove a1a8\n1-0 {White mates}\n");
    // Three iterations: "depth score time nodes pv" lines for depths 1..3.
    int thinking = 0;
    for (const std::string& l : lines_of(loud.out)) {
        int d, s, t, n;
        if (sscanf(l.c_str(), "%d %d %d %d", &d, &s, &t, &n) == 4) ++thinking;
    }
    EXPECT_EQ(thinking, 3) << loud.out;
}

}  // namespace
