// The testing mode, through the real binary: its menu, the in-check answers,
// perft counts, the evaluation, bad input, and the benchmark and suite.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/support.h"

namespace {

const char* const MENU =
    "\nType quit to return to main menu\noptions: bench, check, eval, order, perf, perft, quit\n\nTarvo> ";

int count_of(const std::string& out, const std::string& text) {
    int n = 0;
    for (size_t p = out.find(text); p != std::string::npos; p = out.find(text, p + 1)) ++n;
    return n;
}

// The output between the testing mode's banner and its end.
std::string testing_part(const std::string& out) {
    size_t from = out.find("============\nTESTING MODE\n============\n");
    return from == std::string::npos ? std::string() : out.substr(from);
}

TEST(TestMode, MenuQuitAndUnknownWords) {
    EngineRun r = run_engine("test\nhelp\nquit\nquit\n");
    EXPECT_EQ(r.status, 0);
    std::string t = testing_part(r.out);
    ASSERT_NE(t, "") << r.out;
    EXPECT_EQ(t.substr(0, 39 + std::string(MENU).size()),
              std::string("============\nTESTING MODE\n============\n") + MENU);
    // "help" prints the one line and the menu again; "quit" goes back to the
    // console, whose "quit" ends the program.
    EXPECT_NE(t.find(std::string(MENU) + "That is not one of the listed options.\n" + MENU), std::string::npos) << t;
    EXPECT_EQ(count_of(t, MENU), 2);
    EXPECT_NE(t.find("Bye!!"), std::string::npos);
}

TEST(TestMode, CheckAnswers) {
    EngineRun r = run_engine("test\ncheck\nquit\nquit\n");
    std::string t = testing_part(r.out);
    size_t first = t.find(
        "In this position white king is under x attack\nTarvo saies:\n"
        "king is not in check\ndo legality test in makemove\n");
    size_t second = t.find(
        "In this position white king is not under x attack\nTarvo saies:\n"
        "king is not in check\nNo legality test in makemove\n");
    EXPECT_NE(first, std::string::npos) << t;
    EXPECT_NE(second, std::string::npos) << t;
    EXPECT_LT(first, second);
    EXPECT_EQ(count_of(t, "   a b c d e f g h\n"), 2);  // one diagram per position
}

TEST(TestMode, PerftCounts) {
    EngineRun r = run_engine("test\nperft\n1\n2\n3\n4\n0\nquit\nquit\n");
    std::string t = testing_part(r.out);
    for (const char* n : {"20", "420", "9322", "206603"})
        EXPECT_NE(t.find(std::string("\nmoves ") + n + " in "), std::string::npos) << n;
    EXPECT_EQ(count_of(t, "depth(0=quit)?:"), 5);
    // Every count shows the piece diagram and the two bitboard diagrams.
    EXPECT_EQ(count_of(t, "   a b c d e f g h\n"), 4 * 3);
}

TEST(TestMode, SlowPerftDepthFive) {
    EngineRun r = run_engine("test\nperft\n5\n0\nquit\nquit\n", "", 600);
    EXPECT_NE(r.out.find("\nmoves 5072212 in "), std::string::npos) << r.out;
}

TEST(TestMode, PerftBadDepths) {
    // 200 is -56 in 8 bits: refused with the prompt again; 256 is 0: leaves.
    EngineRun r = run_engine("test\nperft\n-3\n200\n256\ncheck\nquit\nquit\n");
    std::string t = testing_part(r.out);
    EXPECT_EQ(count_of(t, "Depth must be between 1 and 127\n"), 2) << t;
    EXPECT_EQ(count_of(t, "\nmoves "), 0);
    EXPECT_NE(t.find("Tarvo saies:"), std::string::npos);  // "check" ran after

    // Not a number: perft ends and the rest of that line is dropped.
    r = run_engine("test\nperft\nabc check\neval\nquit\nquit\n");
    t = testing_part(r.out);
    EXPECT_EQ(count_of(t, "depth(0=quit)?:"), 1);
    EXPECT_EQ(t.find("Tarvo saies:"), std::string::npos) << t;
    EXPECT_EQ(count_of(t, "That is not one of"), 0);
    EXPECT_EQ(count_of(t, "\neval "), 1);
    EXPECT_EQ(r.status, 0);
}

TEST(TestMode, EvalPrintsDiagramsAndOneLine) {
    EngineRun r = run_engine("test\neval\nquit\nquit\n");
    std::string t = testing_part(r.out);
    EXPECT_EQ(count_of(t, "   a b c d e f g h\n"), 3) << t;  // pieces, occupancy, pawns
    EXPECT_EQ(count_of(t, "\neval "), 1);
    int score = 0;
    EXPECT_EQ(sscanf(t.c_str() + t.find("\neval ") + 6, "%d\n", &score), 1);
}

// End of input inside the testing mode goes back to the console, which then
// ends on its own end of input.
TEST(TestMode, EndOfInputLeaves) {
    for (const char* input : {"test\n", "test\nperft\n", "test\nperft\n2\n"}) {
        EngineRun r = run_engine(input, "", 30);
        EXPECT_EQ(r.status, 0) << input;
        EXPECT_LT(r.status, 128) << input;
    }
}

TEST(TestMode, SlowBench) {
    EngineRun r = run_engine("test\nbench\nquit\nquit\n", "", 3600);
    std::string t = testing_part(r.out);
    EXPECT_EQ(count_of(t, "ply  score      time      nodes pv\n"), 5);
    EXPECT_EQ(count_of(t, "Nodes per second: "), 1);
    int nps = 0;
    ASSERT_NE(t.find("Nodes per second: "), std::string::npos) << t;
    EXPECT_EQ(sscanf(t.c_str() + t.find("Nodes per second: "), "Nodes per second: %d", &nps), 1);
    EXPECT_GT(nps, 0);
}

TEST(TestMode, SlowOrderSuite) {
    EngineRun r = run_engine("test\norder\nquit\nquit\n", "", 6 * 3600);
    std::string t = testing_part(r.out);
    EXPECT_EQ(count_of(t, "ply  score      time      nodes pv\n"), 24);
    EXPECT_EQ(count_of(t, "   a b c d e f g h\n"), 24);
    unsigned long long total = 0;
    ASSERT_NE(t.find("Nodes : "), std::string::npos) << t;
    EXPECT_EQ(sscanf(t.c_str() + t.find("Nodes : "), "Nodes : %llu", &total), 1);
    // The engine's search signature with the shipped option.ini and the
    // fixed keys: a change of the search or the weights moves it (and says
    // so), a speed-up keeps it.
    EXPECT_EQ(total, 10525218u);
}

}  // namespace
