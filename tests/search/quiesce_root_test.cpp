// Quiescence search, the pruning of the full-width search near the leaves,
// the deepest plies, and the root list.
#include <cstring>

#include "eval/eval.h"
#include "tests/search/search_test_util.h"

namespace {

class QuiesceTest : public SearchTest {};

// Puts the current position at ply p of a search: the plies above it not
// in check and their move lists empty.
void enterply(int p) {
    for (int i = 0; i < p; i++) {
        move_end[i] = 0;
        in_check[BLACK][i] = in_check[WHITE][i] = 0;
    }
    ply = p;
}

// The static score of the position after `text`, from the mover's view.
int scoreafter(const char* text) {
    const int saved_ply = ply;
    ply = 0;
    const Move m = findmove(text);
    checkcondition();
    EXPECT_EQ(makemove(m), 1);
    const int s = -eval(0);
    unmakemove();
    ply = saved_ply;
    return s;
}

// White: Qa4 and Pe4 can take the rook d7 or the knight f5, both loose.
// The queen's capture is generated first but scores -470 (rook minus
// queen), the pawn's 228 (knight minus pawn).
const char* const kTwoCapturesFen = "7k/3r4/8/5n2/Q3P3/8/8/6K1 w - - 0 1";

TEST_F(QuiesceTest, CapturesAreTriedByTheirScore) {
    setposition(kTwoCapturesFen);
    const int stand = eval(0);
    const int after_pawn = scoreafter("e4f5");
    const int after_queen = scoreafter("a4d7");
    ASSERT_GT(after_pawn, stand + 50);
    ASSERT_GT(after_queen, after_pawn);
    // Both captures reach beta: the first one tried cuts off and gives
    // its score, so the pawn's capture came first.
    enterply(1);
    EXPECT_EQ(quiesce(stand - 1, stand + 50, 0), after_pawn);
    // With beta out of reach the better capture is found and becomes the line.
    EXPECT_EQ(quiesce(stand - 1, MATE, 0), after_queen);
    EXPECT_EQ(pv_length[1], 2);
    EXPECT_STREQ(movetext(pv[1][1]), "a4d7");
    ply = 0;
}

TEST_F(QuiesceTest, StandPatAtOrAboveBetaReturnsAtOnce) {
    setposition(kTwoCapturesFen);
    const int stand = eval(0);
    enterply(1);
    // Within the cautious first plies (qdepth > 0) the cut-off test allows
    // for half a pawn and the side's threatened piece, but a stand-pat at
    // or above beta still ends the node: the captures could only raise it.
    for (int qdepth : {1, 0, -3}) {
        const uint64_t before = nodes;
        EXPECT_EQ(quiesce(stand - 40, stand - 10, qdepth), stand) << qdepth;
        EXPECT_EQ(nodes - before, 1u) << qdepth;
    }
    // Below beta the captures are searched.
    const uint64_t before = nodes;
    EXPECT_GT(quiesce(stand - 40, stand + 1, 1), stand);
    EXPECT_GT(nodes - before, 1);
    ply = 0;
}

TEST_F(QuiesceTest, DeepestPliesStayInsideThePerPlyTables) {
    setposition(kTwoCapturesFen);
    // Ply 127 is the last row of every per-ply table: quiescence answers
    // with the static score, the full-width search with beta.
    enterply(MAX_PLY - 1);
    const int stand = eval(0);
    EXPECT_EQ(quiesce(-MATE, MATE, 0), stand);
    EXPECT_EQ(pv_length[MAX_PLY - 1], MAX_PLY - 1);
    EXPECT_EQ(search(-MATE, MATE, 5), MATE);
    ply = 0;
    // Searches that run into that limit with checks and captures.
    setposition("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    for (int p : {120, 124, 126}) {
        enterply(p);
        const int score = search(-MATE, MATE, 6);
        EXPECT_GE(score, -MATE) << p;
        EXPECT_LE(score, MATE) << p;
        EXPECT_LE(pv_length[p], MAX_PLY) << p;
        ply = 0;
    }
}

TEST_F(QuiesceTest, FutilityPruningOnlyInNullWindowsOutOfCheck) {
    // The margins this case is built on, whatever option.ini says.
    struct Margins {
        int depth1 = futility_margin, depth2 = ext_futility_margin;
        ~Margins() { futility_margin = depth1, ext_futility_margin = depth2; }
    } saved;
    futility_margin = 250;
    ext_futility_margin = 500;
    // White to move has a pawn against a knight.
    setposition("4k3/8/8/3n4/8/8/4P3/4K3 w - - 0 1");
    const int balance = material[WHITE] - material[BLACK];
    ASSERT_EQ(balance, pawn - knight);
    const int alpha = balance + 300;
    enterply(1);
    // Depth 1, null window, 300 below alpha: balance + 250 without moves.
    uint64_t before = nodes;
    EXPECT_EQ(search(alpha, alpha + 1, 1), balance + futility_margin);
    EXPECT_EQ(nodes - before, 1u);
    // Depth 2 needs 500 of margin.
    EXPECT_EQ(search(balance + 600, balance + 601, 2), balance + ext_futility_margin);
    // A wider window searches the moves.
    before = nodes;
    EXPECT_NE(search(alpha, alpha + 2, 1), balance + futility_margin);
    EXPECT_GT(nodes - before, 1);
    // After an evasion (the parent was in check) nothing is pruned (the
    // table is emptied first: it would answer the null window now).
    clearhash();
    in_check[BLACK][0] = 1;
    before = nodes;
    search(alpha, alpha + 1, 1);
    EXPECT_GT(nodes - before, 1);
    ply = 0;
    // Nor when the side to move is in check.
    setposition("4k3/8/8/3n4/8/8/4P3/r3K3 w - - 0 1");
    enterply(1);
    before = nodes;
    search(balance + 300 - rook, balance + 301 - rook, 1);
    EXPECT_GT(nodes - before, 1);
    ply = 0;
}

TEST_F(QuiesceTest, RootListByQuiescenceScoreThenBySubtreeSize) {
    setposition("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    buildrootlist();
    ASSERT_GT(root_count, 20);
    // Highest score first; equal scores in generation order.
    std::vector<Move> generated;
    checkcondition();
    genmoves();
    for (int i = move_end[-1]; i < move_end[0]; i++) generated.push_back(move_stack[i].move);
    auto genindex = [&](Move m) { return std::find(generated.begin(), generated.end(), m) - generated.begin(); };
    for (int i = 1; i < root_count; i++) {
        ASSERT_GE(root_moves[i - 1].score, root_moves[i].score);
        if (root_moves[i - 1].score == root_moves[i].score) {
            EXPECT_LT(genindex(root_moves[i - 1].move), genindex(root_moves[i].move));
        }
        EXPECT_EQ(root_moves[i].nodes, 0u);
    }
    // The next iteration starts with the move whose subtree was largest;
    // equal counts keep their order.
    root_count = 5;
    const uint32_t counts[5] = {40, 90, 7, 90, 100};
    Move moves[5];
    for (int i = 0; i < 5; i++) {
        root_moves[i].nodes = counts[i];
        moves[i] = root_moves[i].move;
    }
    sortrootlist();
    const int order[5] = {4, 1, 3, 0, 2};
    for (int i = 0; i < 5; i++) EXPECT_EQ(root_moves[i].move, moves[order[i]]) << i;
}

TEST_F(QuiesceTest, RootInCheckSearchesEveryMoveAtFullDepth) {
    // Black in check by the rook e1.  At depth 1 the root's children are
    // searched at depth 1 too (check extension), as full-width nodes that
    // generate White's moves; without the extension each would be a
    // quiescence node of a single stand-pat node (White has nothing to
    // capture).  Pruning is off so that no child can end early.
    do_futility_pruning = 0;
    do_beta_pruning = 0;
    setposition("4k3/R7/8/8/8/8/8/4R1K1 b - - 0 1");
    buildrootlist();
    ASSERT_NE(in_check[BLACK][0], 0);
    ASSERT_EQ(root_count, 2);  // Kd8, Kf8
    // The first root move's count includes the root node itself.
    rootsearch(-MATE, MATE, 1);
    for (int i = 0; i < root_count; i++) EXPECT_GE(root_moves[i].nodes - (i == 0), 2u) << movetext(root_moves[i].move);
    // Out of check the same depth gives single-node quiescence children.
    setposition("4k3/R7/8/8/8/8/8/5RK1 b - - 0 1");
    buildrootlist();
    rootsearch(-MATE, MATE, 1);
    for (int i = 0; i < root_count; i++) EXPECT_EQ(root_moves[i].nodes - (i == 0), 1u) << movetext(root_moves[i].move);
}

}  // namespace
