// Iterative deepening: thinking lines, aspiration windows, resumed
// searches, and the search signature.
#include "eval/eval.h"
#include "position/suite.h"
#include "search/reporter.h"
#include "tests/search/search_test_util.h"

namespace {

class ThinkTest : public SearchTest {};

const char* const kBenchFen = BENCH_POSITION;

// Checks one thinking line: the head as printf would write it, the phase
// part when asked for, then coordinate moves.
void checkline(const std::string& line, int style, bool with_phase, int depth) {
    int d, score, time, n, used = 0;
    ASSERT_EQ(sscanf(line.c_str(), "%d %d %d %d%n", &d, &score, &time, &n, &used), 4) << line;
    EXPECT_EQ(d, depth) << line;
    char head[128];
    if (style == OUTPUT_CONSOLE) snprintf(head, sizeof head, "%3d  %5d  %8d  %9d", d, score, time, n);
    else snprintf(head, sizeof head, "%d %d %d %d", d, score, time, n);
    std::string expected = head;
    if (with_phase) expected += " Phs:" + std::to_string(phase[side]) + " Phx:" + std::to_string(phase[xside]);
    ASSERT_EQ(line.substr(0, expected.size()), expected) << line;
    std::vector<std::string> moves;
    EXPECT_TRUE(splitmoves(line.substr(expected.size()), moves) && !moves.empty()) << line;
}

TEST_F(ThinkTest, ThinkingLineFormats) {
    for (int style : {OUTPUT_XBOARD, OUTPUT_CONSOLE}) {
        for (int only_pv : {0, 1}) {
            setposition(kBenchFen);
            show_only_pv = uint8_t(only_pv);
            max_depth = 4;
            Move best = 0;
            const std::vector<std::string> lines = thinklines(style, 0, &best);
            const size_t head = style == OUTPUT_CONSOLE ? 1 : 0;
            ASSERT_EQ(lines.size(), head + 4) << style << only_pv;
            if (style == OUTPUT_CONSOLE) {
                EXPECT_EQ(lines[0], "ply  score      time      nodes pv");
            }
            for (int d = 1; d <= 4; d++) checkline(lines[head + size_t(d - 1)], style, only_pv == 0, d);
            // The last line reports the whole search and starts with the
            // move returned.
            const ThinkLine last = parseline(lines.back());
            EXPECT_EQ(last.nodes, nodes);
            ASSERT_FALSE(last.moves.empty());
            EXPECT_EQ(lines.back().find(std::string(" ") + movetext(best)) != std::string::npos, true);
        }
    }
    // The phases printed are those of the root, side to move first.
    setposition("4k3/8/8/8/8/8/8/QR2K3 b - - 0 1");
    show_only_pv = 0;
    max_depth = 1;
    const std::vector<std::string> lines = thinklines(OUTPUT_XBOARD, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" Phs:2 Phx:0 "), std::string::npos) << lines[0];
    EXPECT_EQ(phase[BLACK], gamephase(BLACK));
}

// The reporter writes one iteration in each style's format, byte for byte:
// the console's columns, xboard's hundredths, UCI's centipawns scaled by
// the pawn weight or moves to mate, with or without the phases.
TEST_F(ThinkTest, ReporterFormats) {
    setposition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const Move line[2] = {findmove("e2e4"), findmove("g1f3")};
    struct Case {
        int style, score, only_pv, pawn_weight;
        const char* expected;
    };
    const Case cases[] = {
        {OUTPUT_CONSOLE, -35, 0, 100, "  7    -35       123     987654 Phs:3 Phx:1 e2e4 g1f3\n"},
        {OUTPUT_CONSOLE, -35, 1, 100, "  7    -35       123     987654 e2e4 g1f3\n"},
        {OUTPUT_XBOARD, -35, 0, 100, "7 -35 1234 987654 Phs:3 Phx:1 e2e4 g1f3\n"},
        {OUTPUT_XBOARD, 9995, 1, 100, "7 9995 1234 987654 e2e4 g1f3\n"},
        {OUTPUT_UCI, -35, 0, 100, "info depth 7 score cp -35 nodes 987654 nps 80004 time 12345 pv e2e4 g1f3\n"},
        {OUTPUT_UCI, -35, 0, 80, "info depth 7 score cp -43 nodes 987654 nps 80004 time 12345 pv e2e4 g1f3\n"},
        {OUTPUT_UCI, 9995, 0, 100, "info depth 7 score mate 3 nodes 987654 nps 80004 time 12345 pv e2e4 g1f3\n"},
        {OUTPUT_UCI, -9994, 0, 100, "info depth 7 score mate -3 nodes 987654 nps 80004 time 12345 pv e2e4 g1f3\n"},
        {OUTPUT_SILENT, -35, 0, 100, ""},
    };
    const int saved_pawn = pawn;
    for (const Case& c : cases) {
        show_only_pv = uint8_t(c.only_pv);
        pawn = c.pawn_weight;
        const IterationReport r{7, c.score, 12345, 987654, 3, 1, line, 2};
        ::testing::internal::CaptureStdout();
        reportiteration(c.style, r);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.expected) << c.style << " " << c.score;
    }
    pawn = saved_pawn;
    show_only_pv = 0;
}

TEST_F(ThinkTest, SilentStyleAndDepthLimit) {
    setposition(kBenchFen);
    max_depth = 3;
    EXPECT_TRUE(thinklines(OUTPUT_SILENT, 0).empty());
    max_depth = 1;
    Move best = 0;
    const std::vector<std::string> lines = thinklines(OUTPUT_XBOARD, 0, &best);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(best, 0u);
    EXPECT_EQ(iteration_depth, 1);
}

// The score of the last line of a search limited to `depth`.
int scoreatdepth(const char* fen, int depth) {
    setposition(fen);
    max_depth = depth;
    const std::vector<std::string> lines = thinklines(OUTPUT_XBOARD, 0);
    return lines.empty() ? 0 : parseline(lines.back()).score;
}

TEST_F(ThinkTest, ScoreOnTheUpperBoundIsAFailure) {
    // Mate in one: depth 1 sees only material, depth 2 the mate (9999).  A
    // window whose upper bound is exactly 9999 must fail high and be
    // searched again with the full window, which gives the mate its line.
    const char* fen = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
    const int s1 = scoreatdepth(fen, 1);
    ASSERT_LT(s1, 9000);
    aspiration_window = (MATE - 1) - s1;
    setposition(fen);
    max_depth = 2;
    const std::vector<std::string> lines = thinklines(OUTPUT_XBOARD, 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(parseline(lines[0]).score, s1);
    const ThinkLine t = parseline(lines[1]);
    EXPECT_EQ(t.score, MATE - 1);
    ASSERT_FALSE(t.moves.empty()) << lines[1];
    EXPECT_EQ(t.moves[0], "a1a8");
}

TEST_F(ThinkTest, ScoreOnTheLowerBoundIsAFailure) {
    // Black's only move Kg8 runs into Ra8 mate: -9998 at depth 3.  A window
    // whose lower bound is exactly -9998 must fail low and be searched
    // again, which gives the root its line.
    const char* fen = "7k/R7/6K1/8/8/8/8/8 b - - 0 1";
    aspiration_window = 20000;  // depth 2 searched with a window wider than any score
    const int s2 = scoreatdepth(fen, 2);
    ASSERT_GT(s2, -9000);
    aspiration_window = s2 - (2 - MATE);
    setposition(fen);
    max_depth = 3;
    const std::vector<std::string> lines = thinklines(OUTPUT_XBOARD, 0);
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(parseline(lines[1]).score, s2);  // the window is the one intended
    const ThinkLine t = parseline(lines[2]);
    EXPECT_EQ(t.score, 2 - MATE);
    ASSERT_GE(t.moves.size(), 2u) << lines[2];
    EXPECT_EQ(t.moves[0], "h8g8");
    EXPECT_EQ(t.moves[1], "a7a8");
}

TEST_F(ThinkTest, ResumedSearchStartsOneIterationBelow) {
    setposition(kBenchFen);
    max_depth = 5;
    const Move fresh = think(OUTPUT_SILENT, 0);
    ASSERT_EQ(iteration_depth, 5);
    Move resumed = 0;
    std::vector<std::string> lines = thinklines(OUTPUT_XBOARD, 1, &resumed);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(parseline(lines[0]).depth, 4);
    EXPECT_EQ(parseline(lines[1]).depth, 5);
    EXPECT_NE(resumed, 0u);
    (void)fresh;
    // An interrupted first iteration resumes at depth 1, not 0.
    iteration_depth = 1;
    max_depth = 2;
    lines = thinklines(OUTPUT_XBOARD, 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(parseline(lines[0]).depth, 1);
}

TEST_F(ThinkTest, SingleLegalMoveIsSearchedEveryIteration) {
    setposition("7k/R7/6K1/8/8/8/8/8 b - - 0 1");
    max_depth = 4;
    Move best = 0;
    const std::vector<std::string> lines = thinklines(OUTPUT_XBOARD, 0, &best);
    EXPECT_EQ(root_count, 1);
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_STREQ(movetext(best), "h8g8");
}

// Two fresh searches of the same position separated by a new-game reset
// visit exactly the same nodes: the reset and a fresh think leave nothing
// behind that steers the next search.
TEST_F(ThinkTest, SearchIsReproducibleAfterReset) {
    setposition(kBenchFen);
    max_depth = 5;
    const Move first = think(OUTPUT_SILENT, 0);
    const uint64_t first_nodes = nodes;
    // Something else in between, to dirty every table.
    setposition("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    max_depth = 5;
    think(OUTPUT_SILENT, 0);
    setposition(kBenchFen);
    max_depth = 5;
    EXPECT_EQ(think(OUTPUT_SILENT, 0), first);
    EXPECT_EQ(nodes, first_nodes);
}

// The search signature: the node count of the depth-8 search of the bench
// position, fresh after set-up and reset, with the shipped option.ini (its
// techniques on, as the engine reads it) and the fixed keys.  Any change of
// the evaluation weights or of the search changes it; a deliberate change
// updates it, a speed-up must not.  (The plain search's count, 6321303, is
// TechniquesTest's.)
constexpr int kSearchSignatureDepth8 = 679677;

TEST_F(ThinkTest, SlowSearchSignatureBenchPositionDepth8) {
    saved.options.restore();  // the shipped file's values, techniques included
    setposition(kBenchFen);
    max_depth = 8;
    const Move first = think(OUTPUT_SILENT, 0);
    const uint64_t first_nodes = nodes;
    EXPECT_EQ(first_nodes, kSearchSignatureDepth8);
    setposition(kBenchFen);
    max_depth = 8;
    const Move second = think(OUTPUT_SILENT, 0);
    EXPECT_EQ(nodes, first_nodes);
    EXPECT_EQ(second, first);
}

// The mop-up weight at 0, as option files without the key read it, leaves
// the search of an ending against a bare king as it was before the term
// existed; set, it steers that search.
TEST_F(ThinkTest, MopUpOffKeepsTheEndingSearch) {
    // The count from before the term, with the draw of bare material as it
    // was then (off) as well.
    const int saved = mop_up;
    const uint8_t saved_draw = draw_insufficient_material;
    draw_insufficient_material = 0;
    mop_up = 0;
    setposition("8/8/8/3k4/8/8/8/R3K3 w - - 0 1");
    max_depth = 7;
    think(OUTPUT_SILENT, 0);
    EXPECT_EQ(nodes, 69514u);
    mop_up = 10;
    setposition("8/8/8/3k4/8/8/8/R3K3 w - - 0 1");
    max_depth = 7;
    think(OUTPUT_SILENT, 0);
    EXPECT_NE(nodes, 69514u);
    mop_up = saved;
    draw_insufficient_material = saved_draw;
}

}  // namespace
