// Pawn structure: hand-computed evalpawns values with the distinct weights
// (doubled 7, isolated 11, backward 13, passed 5 per rank, weakness 3,
// centre 17, superprotection 2, hanging 19).
#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/setup.h"
#include "tests/eval/fixture.h"

using evaltest::prepare;

namespace {

struct PawnCase {
    const char* what;
    const char* fen;
    int colour;
    int expected;
    int majority;  // majority_count of that colour after the evaluation
};

// Kings on the e-file have not castled (set-up reads castling from the
// kings' squares), so only the d- and e-pawns count as wing pawns there.
const PawnCase PAWN_CASES[] = {
    // e2 doubled (-7) and isolated (-11); e3 isolated with table bonus 2.
    {"doubled and isolated", "4k3/8/4p3/8/8/4P3/4P3/4K3 w - - 0 1", WHITE, -27, 0},
    {"lone blocked e6", "4k3/8/4p3/8/8/4P3/4P3/4K3 w - - 0 1", BLACK, -9, 0},
    {"a2 beside b2 not backward", "4k3/p7/8/8/8/8/PP6/4K3 w - - 0 1", WHITE, 0, 0},
    {"a2 behind b3 backward", "4k3/p7/8/8/8/1P6/P7/4K3 w - - 0 1", WHITE, -13, 0},
    // Black's passed mask holds the side neighbours, White's does not.
    {"black e4 beside d4 not passed", "4k3/8/8/8/3Pp3/8/8/4K3 b - - 0 1", BLACK, 4 - 11 + 17, 0},
    {"white d4 beside e4 passed", "4k3/8/8/8/3Pp3/8/8/4K3 b - - 0 1", WHITE, 15 + 17, 0},
    {"white e5 beside d5 passed", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", WHITE, 20 + 17, 0},
    {"black d5 beside e5 not passed", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", BLACK, 4 - 11 + 17, 0},
    {"passed a3 unprotected: nothing", "4k3/8/8/8/8/P7/8/4K3 w - - 0 1", WHITE, 0, 0},
    {"passed a5 far half", "4k3/8/8/P7/8/8/8/4K3 w - - 0 1", WHITE, 4 * 5, 0},
    {"passed a3 protected by Nb1", "4k3/8/8/8/8/P7/8/1N2K3 w - - 0 1", WHITE, 2 * 5, 0},
    {"protected passed e2", "4k3/8/8/8/8/8/4P3/4K1N1 w - - 0 1", WHITE, 5, 0},
    // e4 passed (3 ranks), on a centre square protected by Nc3 and Ng3.
    {"superprotected e4", "4k3/8/8/8/4P3/2N3N1/8/4K3 w - - 0 1", WHITE, 15 + 17 + 2 * 2, 0},
    {"e3 is no centre square", "4k3/8/8/8/8/2N1P1N1/8/4K3 w - - 0 1", WHITE, 10, 0},
    // b3 backward with a black knight in front: backward + weakness.
    {"backward b3 blocked", "4k3/8/1p6/8/1nP5/1P6/8/4K3 w - - 0 1", WHITE, -13 - 3, 0},
    // ... and attacked by a4: backward + 2 weakness + hanging.
    {"backward b3 blocked and attacked", "4k3/8/1p6/8/pnP5/1P6/8/4K3 w - - 0 1", WHITE, -13 - 6 - 19, 0},
    // White castled short (king g1): b3 and c4 are majority pawns with table
    // bonuses 1 and 2, and b3's front test costs a further weakness.
    {"majority wing b3 and c4", "4k3/8/1p6/8/pnP5/1P6/8/6K1 w - - 0 1", WHITE, 1 - 13 - 9 - 19 + 2, 2},
    {"castled: a2 b2 c2 counted", "4k3/8/8/8/8/8/PPP5/6K1 w - - 0 1", WHITE, 0, 3},
    {"not castled: nothing counted", "4k3/8/8/8/8/8/PPP5/4K3 w - - 0 1", WHITE, 0, 0},
    // The rear pawn of the doubled a-pawns leaves the majority count.
    // a2: table 0, doubled, not isolated; a3 table 0; b2 table 0.
    {"doubled majority pawn uncounted", "4k3/p7/8/8/8/P7/PP6/6K1 w - - 0 1", WHITE, -7, 2},
    // A pawn on its first rank has no squares in its passed mask: a1 is
    // passed (no bonus), and b2 beside no own pawn is backward.
    {"pawn on its first rank", "4k3/8/8/p7/8/8/1P6/P3K3 w - - 0 1", WHITE, -13, 0},
    // Black castled long (king c8): its f- to h-pawns count.
    {"black castled long counts f-h", "2k5/5ppp/8/8/8/8/8/4K3 w - - 0 1", BLACK, 0, 3},
};

class PawnTest : public EvalTest {};

TEST_F(PawnTest, HandComputedCases) {
    for (const PawnCase& c : PAWN_CASES) {
        prepare(c.fen);
        EXPECT_EQ(majority_count[c.colour], c.majority) << c.what;
        majority_count[c.colour] = 0;
        EXPECT_EQ(evalpawns(c.colour), c.expected) << c.what;
    }
}

TEST_F(PawnTest, NoPawnsLeavesRearRowsEmpty) {
    prepare("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_EQ(evalpawns(WHITE), 0);
    EXPECT_EQ(evalpawns(BLACK), 0);
    for (int f = 0; f < 8; f++) {
        EXPECT_EQ(rear_pawn_row[WHITE][f], 4);
        EXPECT_EQ(rear_pawn_row[BLACK][f], 11);
    }
}

TEST_F(PawnTest, RearPawnRowKeepsTheRearmostPawn) {
    // White a2 and a4, black a7 and a5, a white g3 and a black h6.
    prepare("4k3/p7/7p/p7/P7/6P1/P7/4K3 w - - 0 1");
    EXPECT_EQ(rear_pawn_row[WHITE][0], 10);
    EXPECT_EQ(rear_pawn_row[BLACK][0], 5);
    EXPECT_EQ(rear_pawn_row[WHITE][6], 9);
    EXPECT_EQ(rear_pawn_row[BLACK][6], 11);
    EXPECT_EQ(rear_pawn_row[BLACK][7], 6);
    EXPECT_EQ(rear_pawn_row[WHITE][7], 4);
}

TEST_F(PawnTest, PromotedPawnIsNoLongerAPawn) {
    // b7xa8=Q leaves a queen in the pawn's slot: no pawn term remains, and
    // the queen is scored as a queen.
    prepare("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(evalpawns(WHITE), 6 * 5 - 3);  // passed b7, far half; Ra8 covers b8
    const int slot = board[sq("b7")].slot;
    resetstacks();
    genmoves();
    checkcondition();
    Move promotion = 0;
    for (int i = move_end[-1]; i < move_end[0]; i++) {
        Move m = move_stack[i].move;
        if (move_from(m) == sq("b7") && move_to(m) == sq("a8") && move_piece(m) == QUEEN) promotion = m;
    }
    ASSERT_NE(promotion, 0u);
    ASSERT_EQ(makemove(promotion), 1);
    ASSERT_EQ(board[sq("a8")].slot, slot);
    eval(0);
    EXPECT_EQ(evalpawns(WHITE), 0);
    // Queen a8: table 0, a file without pawns and the black king on its
    // back rank: open-file bonus plus the rank-8 bonus 5.
    EXPECT_EQ(evalqueen(sq("a8"), WHITE, 0), 47 + 5);
    unmakemove();
}

struct ThreatCase {
    const char* what;
    const char* fen;
    int white_value, white_square;
    int black_value, black_square;
};

TEST_F(PawnTest, PawnThreatRecords) {
    const ThreatCase cases[] = {
        // c7 passed, c8 empty, not attacked: Black is threatened by a queen.
        {"c7 about to promote", "4k3/2P5/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 900, sq("c7")},
        // Bb8 attacks c7: White's record takes the queen value; c7 attacks
        // the bishop in turn.
        {"c7 attacked", "1b2k3/2P5/8/8/8/8/8/4K3 w - - 0 1", 900, sq("c7"), 320, sq("b8")},
        // c8 occupied: an attacked c7 is only worth a pawn.
        {"c7 blocked and attacked", "1bn1k3/2P5/8/8/8/8/8/4K3 w - - 0 1", 100, sq("c7"), 320, sq("b8")},
        // Black pawn on b2 blocked by the rook on b1 that attacks it.
        {"b2 blocked by a rook", "4k3/8/8/8/8/8/1p6/1R2K3 b - - 0 1", 0, 0, 100, sq("b2")},
        {"b2 attacked from the side", "4k3/8/8/8/8/8/Rp6/4K3 b - - 0 1", 0, 0, 900, sq("b2")},
        // Rook a1 is attacked by b2 (rook 500), but the promotion threat is more.
        {"b2 free to promote", "4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", 900, sq("b2"), 0, 0},
    };
    for (const ThreatCase& c : cases) {
        prepare(c.fen);
        EXPECT_EQ(threat[WHITE].value, c.white_value) << c.what;
        if (c.white_value) {
            EXPECT_EQ(threat[WHITE].square, c.white_square) << c.what;
        }
        EXPECT_EQ(threat[BLACK].value, c.black_value) << c.what;
        if (c.black_value) {
            EXPECT_EQ(threat[BLACK].square, c.black_square) << c.what;
        }
    }
}

TEST_F(PawnTest, HangingPawnCostsAndRecordsAPawn) {
    // d4 attacked by the black knight on c6; passed (no black pawns) and
    // central: 3 ranks of advance, the centre bonus, and hanging 19.
    prepare("4k3/8/2n5/8/3P4/8/8/4K3 w - - 0 1");
    EXPECT_EQ(evalpawns(WHITE), 15 + 17 - 19);
    EXPECT_EQ(threat[WHITE].value, 100);
    EXPECT_EQ(threat[WHITE].square, sq("d4"));
}

}  // namespace
