// Mates, stalemates and repetitions as the search scores them, and the root
// list.
#include "board/rootmoves.h"
#include "tests/search/search_test_util.h"

namespace {

class MateTest : public SearchTest {};

// Searches the current position as if it stood at ply p of a search (the
// plies above it not in check, their move lists empty).
int searchatply(int p, int depth) {
    for (int i = 0; i < p; i++) {
        move_end[i] = 0;
        in_check[BLACK][i] = in_check[WHITE][i] = 0;
    }
    ply = p;
    const int score = search(-MATE, MATE, depth);
    ply = 0;
    return score;
}

// Legal moves of the position on the board.
int legalcount() {
    MoveList list;
    rootmoves(list, ROOT_LEGAL);
    return list.count;
}

struct MateCase {
    const char* fen;
    int moves;         // mate in this many moves of the side to move
    const char* best;  // the only mating first move
};

// Solved at depth 2 * moves; the score is MATE - ply of the mate.
TEST_F(MateTest, MatesAreFoundAndScoredByDistance) {
    const MateCase cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, "a1a8"},
        {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", 1, "a8a1"},
        {"r1b2k1r/ppp1bppp/8/1B1Q4/5q2/2P5/PPP2PPP/R3R1K1 w - - 1 1", 2, "d5d8"},
        {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", 2, "g2g1"},
        {"5rk1/pp4pp/8/3N4/8/8/PPP2qPP/3Q1R1K b - - 0 1", 2, "f2f1"},
        {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 3, "f6a6"},
        {"3r1r1k/1p3p1p/p2p4/4n1NN/6bQ/1BPq4/P3p1PP/1R5K w - - 0 1", 3, "g5f7"},
    };
    for (const MateCase& c : cases) {
        setposition(c.fen);
        max_depth = 2 * c.moves;
        Move best = 0;
        const std::vector<std::string> lines = thinklines(OUTPUT_XBOARD, 0, &best);
        ASSERT_EQ(lines.size(), size_t(max_depth)) << c.fen;
        const ThinkLine last = parseline(lines.back());
        EXPECT_EQ(last.score, MATE - (2 * c.moves - 1)) << c.fen;
        EXPECT_STREQ(movetext(best), c.best) << c.fen;
        ASSERT_FALSE(last.moves.empty()) << c.fen;
        EXPECT_EQ(last.moves[0], c.best) << c.fen;
    }
}

// A mate score in the transposition table counts from the node it was
// stored for.  The position after the shortest mate's first move is
// searched as if it stood deep in a tree (at ply 6 or 12), which leaves its
// mates in the table; a search of the whole position from the root still
// reports the true distance and picks the shortest mate (a score stored as
// counted from that deep root made the mate look longer than another), and
// played out, each move searched with the table of the earlier searches,
// the game ends in mate after exactly that many moves.
TEST_F(MateTest, TableMateScoresCountFromTheirNode) {
    const MateCase cases[] = {
        {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", 2, "g2g1"},
        {"r1b2k1r/ppp1bppp/8/1B1Q4/5q2/2P5/PPP2PPP/R3R1K1 w - - 1 1", 2, "d5d8"},
        {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 3, "f6a6"},
    };
    for (const MateCase& c : cases) {
        for (int warm_ply : {6, 12}) {
            setposition(c.fen);
            // The child, searched at warm_ply with empty plies above it.
            checkcondition();
            ASSERT_EQ(makemove(findmove(c.best)), 1);
            for (int i = 1; i < warm_ply; i++) {
                move_end[i] = move_end[0];
                in_check[BLACK][i] = in_check[WHITE][i] = 0;
            }
            ply = warm_ply;
            EXPECT_EQ(search(-MATE, MATE, 2 * c.moves), warm_ply + 2 * c.moves - 2 - MATE) << c.fen;
            ply = 1;
            unmakemove();
            ASSERT_EQ(ply, 0);

            max_depth = 2 * c.moves + 1;
            Move best = 0;
            const std::vector<std::string> lines = thinklines(OUTPUT_XBOARD, 0, &best);
            ASSERT_FALSE(lines.empty()) << c.fen;
            EXPECT_EQ(parseline(lines.back()).score, MATE - (2 * c.moves - 1)) << c.fen << " warm at " << warm_ply;
            EXPECT_STREQ(movetext(best), c.best) << c.fen << " warm at " << warm_ply;
            // Played out, the defender answering with its own search.
            const int mover = side;
            int played = 0;
            while (played < c.moves + 2 && legalcount() > 0) {
                if (side == mover) played++;
                const Move m = think(OUTPUT_SILENT, 0);
                ASSERT_NE(m, 0u) << c.fen;
                playmove(movetext(m));
            }
            EXPECT_EQ(legalcount(), 0) << c.fen << " warm at " << warm_ply;
            EXPECT_NE(in_check[side][0], 0) << c.fen;
            EXPECT_EQ(played, c.moves) << c.fen << " warm at " << warm_ply;
        }
    }
}

TEST_F(MateTest, MatedAndStalematedRootsScoreWithoutMoves) {
    // Checkmated: no root move, -MATE; stalemated: 0.  Every iteration
    // completes at once and a fresh think returns no move.
    struct {
        const char* fen;
        int score;
    } cases[] = {
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", -MATE},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0},
    };
    for (const auto& c : cases) {
        setposition(c.fen);
        buildrootlist();
        EXPECT_EQ(root_count, 0) << c.fen;
        EXPECT_EQ(rootsearch(-MATE, MATE, 3), c.score) << c.fen;
        max_depth = 3;
        Move best = 1;
        const std::vector<std::string> lines = thinklines(OUTPUT_XBOARD, 0, &best);
        EXPECT_EQ(best, 0u) << c.fen;
        ASSERT_EQ(lines.size(), 3u) << c.fen;
        for (int d = 0; d < 3; d++) {
            const ThinkLine t = parseline(lines[size_t(d)]);
            EXPECT_EQ(t.depth, d + 1) << c.fen;
            EXPECT_EQ(t.score, c.score) << c.fen;
            EXPECT_TRUE(t.moves.empty()) << lines[size_t(d)];
        }
    }
}

TEST_F(MateTest, MateAndStalemateBelowTheRoot) {
    // After Ra8 Black is mated at ply 1; after Qf7 Black is stalemated.
    setposition("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    checkcondition();
    ASSERT_EQ(makemove(findmove("a1a8")), 1);
    EXPECT_EQ(search(-MATE, MATE, 1), 1 - MATE);
    unmakemove();

    setposition("7k/4Q3/6K1/8/8/8/8/8 w - - 0 1");
    checkcondition();
    ASSERT_EQ(makemove(findmove("e7f7")), 1);
    EXPECT_EQ(search(-MATE, MATE, 3), 0);
    unmakemove();
    // A White queen up, the search wants to avoid that stalemate.
    max_depth = 3;
    EXPECT_STRNE(movetext(think(OUTPUT_SILENT, 0)), "e7f7");
}

TEST_F(MateTest, RepetitionsScoreZero) {
    // White is a queen up; a knight and the black king shuffle back to the
    // set-up position.
    setposition("4k3/8/8/8/8/8/8/QN2K3 w - - 0 1");
    const int ahead = searchatply(1, 3);
    EXPECT_GT(ahead, 500);
    for (const char* m : {"b1c3", "e8d8", "c3b1", "d8e8"}) playmove(m);

    // Deeper than ply 3 one earlier occurrence is a draw...
    EXPECT_EQ(searchatply(4, 3), 0);
    // ...near the root it takes two.
    EXPECT_GT(searchatply(2, 3), 500);
    for (const char* m : {"b1c3", "e8d8", "c3b1", "d8e8"}) playmove(m);
    EXPECT_EQ(searchatply(2, 3), 0);
}

// With draw_insufficient_material on, a position where neither side can
// mate scores 0 from the root at every depth (the evaluation gave bare
// kings about half a pawn); mating material keeps its score.  Off, the
// search scores the evaluation, as the engine always did.
TEST_F(MateTest, NoMatingMaterialScoresZero) {
    struct {
        const char* fen;
        bool drawn;
    } cases[] = {
        {"8/7k/8/8/6K1/8/8/8 b - - 0 61", true},     // K v K
        {"8/7k/8/8/6K1/8/8/8 w - - 0 61", true},     // K v K, White to move
        {"8/7k/8/8/6K1/8/5N2/8 b - - 0 1", true},    // K+N v K
        {"8/7k/8/3b4/6K1/8/8/8 w - - 0 1", true},    // K+B v K
        {"8/7k/8/8/6K1/8/3NN3/8 b - - 0 1", true},   // K+N+N v K
        {"8/7k/8/8/6K1/8/3RN3/8 b - - 0 1", false},  // a rook mates
        {"8/7k/8/8/6K1/8/3P4/8 b - - 0 1", false},   // a pawn may queen
        {"8/7k/8/8/6K1/8/3BB3/8 b - - 0 1", false},  // two bishops mate
    };
    for (const auto& c : cases) {
        for (int on : {1, 0}) {
            setposition(c.fen);
            draw_insufficient_material = uint8_t(on);
            max_depth = 6;
            const std::vector<std::string> lines = thinklines(OUTPUT_XBOARD, 0);
            ASSERT_EQ(lines.size(), 6u) << c.fen;
            for (const std::string& line : lines) {
                const int score = parseline(line).score;
                if (on && c.drawn) EXPECT_EQ(score, 0) << c.fen << ": " << line;
                else EXPECT_NE(score, 0) << c.fen << " on " << on << ": " << line;
            }
        }
    }
    // Off, bare kings search exactly as before the key existed (an option
    // file without it): these scores and node counts.
    const int before[6][2] = {{-37, 6}, {-53, 43}, {-27, 115}, {-54, 198}, {-26, 585}, {-34, 1065}};
    setposition(cases[0].fen);
    draw_insufficient_material = 0;
    max_depth = 6;
    const std::vector<std::string> lines = thinklines(OUTPUT_XBOARD, 0);
    ASSERT_EQ(lines.size(), 6u);
    for (int d = 0; d < 6; d++) {
        const ThinkLine t = parseline(lines[size_t(d)]);
        EXPECT_EQ(t.score, before[d][0]) << lines[size_t(d)];
        EXPECT_EQ(t.nodes, before[d][1]) << lines[size_t(d)];
    }
}

}  // namespace
