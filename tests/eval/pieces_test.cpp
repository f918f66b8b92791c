// Knight, bishop, rook and queen terms and the bishop pair / weak colour
// complex, with the distinct weights (outpost 41, strong square 43, open
// file 47, bad knight 53, bad bishop 59, queen vs bad king 61, bishop pair
// 29, weak colour 31).
#include "tests/eval/fixture.h"

using evaltest::prepare;

namespace {

class PieceTest : public EvalTest {};

enum Kind { N, B, R, Q };

struct PieceCase {
    const char* what;
    const char* fen;
    Kind kind;
    const char* square;
    int expected;
};

int term(Kind kind, int s, int c) {
    switch (kind) {
    case N: return evalknight(s, c);
    case B: return evalbishop(s, c);
    case R: return evalrook(s, c);
    case Q: return evalqueen(s, c, 0);
    }
    return 0;
}

void runcases(const PieceCase* cases, int n) {
    for (int i = 0; i < n; i++) {
        const PieceCase& c = cases[i];
        prepare(c.fen);
        int s = sq(c.square);
        EXPECT_EQ(term(c.kind, s, board[s].colour), c.expected) << c.what;
    }
}

TEST_F(PieceTest, OutpostsAndStrongSquares) {
    opening_phase = 0;  // no mobility test here
    const PieceCase cases[] = {
        // Table 4 on d5, outpost in front of d6, strong (no c/e pawn can come).
        {"knight d5 outpost", "4k3/8/3p4/3N4/8/8/8/4K3 w - - 0 1", N, "d5", 4 + 41 + 43},
        {"own pawn on the d-file", "4k3/8/3p4/3N4/8/8/3P4/4K3 w - - 0 1", N, "d5", 4 + 43},
        {"b-file is no knight outpost", "4k3/8/1p6/1N6/8/8/8/4K3 w - - 0 1", N, "b5", 43},
        {"c7 can chase it", "4k3/2p5/8/3N4/8/8/8/4K3 w - - 0 1", N, "d5", 4},
        {"bishop outpost", "4k3/8/3p4/3B4/8/8/8/4K3 w - - 0 1", B, "d5", 4 + 41 + 43},
        {"black knight e4 outpost", "4k3/8/8/8/4n3/4P3/8/4K3 b - - 0 1", N, "e4", 4 + 41 + 43},
        {"rook a5 outpost", "4k3/8/p7/R7/8/8/8/4K3 w - - 0 1", R, "a5", 41 + 43},
        {"d-file is no rook outpost", "4k3/8/3p4/3R4/8/8/8/4K3 w - - 0 1", R, "d5", 43},
    };
    runcases(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(PieceTest, OpenFiles) {
    const PieceCase cases[] = {
        {"king on its back rank", "6k1/8/8/8/4R3/8/8/4K3 w - - 0 1", R, "e4", 47 + 2},
        {"no target", "8/6k1/8/8/4R3/8/8/4K3 w - - 0 1", R, "e4", 0},
        {"pawn on its second rank", "8/p5k1/8/8/4R3/8/8/4K3 w - - 0 1", R, "e4", 47 + 2},
        {"rook on the seventh", "6k1/4R3/8/8/8/8/8/4K3 w - - 0 1", R, "e7", 47 + 5},
        {"own pawn ahead", "6k1/8/8/4P3/4R3/8/8/4K3 w - - 0 1", R, "e4", 0},
        {"own pawn behind", "6k1/8/8/8/4R3/8/4P3/4K3 w - - 0 1", R, "e4", 47 + 2},
        {"half-open file", "6k1/8/4p3/8/4R3/8/8/4K3 w - - 0 1", R, "e4", 0},
        {"black rook e5", "4k3/8/8/4r3/8/8/8/6K1 b - - 0 1", R, "e5", 47 + 2},
        {"queen e4", "6k1/8/8/8/4Q3/8/8/4K3 w - - 0 1", Q, "e4", 2 + 47 + 2},
        {"queen on a half-open file", "6k1/8/4p3/8/4Q3/8/8/4K3 w - - 0 1", Q, "e4", 2},
    };
    runcases(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(PieceTest, QueenVersusBadKing) {
    prepare("6k1/8/8/8/4Q3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(evalqueen(sq("e4"), WHITE, 1) - evalqueen(sq("e4"), WHITE, 0), 61);
}

TEST_F(PieceTest, MobilityLimits) {
    knight_bad_mobility = 50;
    bishop_bad_mobility = 30;
    inittables();
    EXPECT_EQ(knight_mobility_limit[square_index[sq("a1")]], 1);
    EXPECT_EQ(knight_mobility_limit[square_index[sq("e4")]], 4);
    EXPECT_EQ(bishop_mobility_limit[square_index[sq("a1")]], 3);
}

TEST_F(PieceTest, BadKnight) {
    knight_bad_mobility = 50;  // limit 1 on a1
    inittables();
    const PieceCase cases[] = {
        // b3 is covered by the rook: one safe target left.
        {"one safe target", "1r2k3/8/8/8/8/8/8/N3K3 w - - 0 1", N, "a1", -5 - 53},
        {"two safe targets", "r3k3/8/8/8/8/8/8/N3K3 w - - 0 1", N, "a1", -5},
    };
    runcases(cases, 2);

    knight_bad_mobility = 0;  // limit 0: only a knight without safe targets
    inittables();
    const PieceCase none[] = {
        {"limit 0, one target", "1r2k3/8/8/8/8/8/8/N3K3 w - - 0 1", N, "a1", -5},
        {"limit 0, own pawns on b3 and c2", "4k3/8/8/8/8/1P6/2P5/N3K3 w - - 0 1", N, "a1", -5 - 53},
    };
    runcases(none, 2);

    // From the opening phase on, knights are not tested.
    prepare("4k3/8/8/8/8/1P6/2P5/N3K3 w - - 0 1");
    phase[WHITE] = int8_t(opening_phase);
    EXPECT_EQ(evalknight(sq("a1"), WHITE), -5);
}

TEST_F(PieceTest, BadBishop) {
    const PieceCase cases[] = {
        // a1-h8: b2 then the own pawn on c3 (never counted): 1 <= 3.
        {"blocked diagonal", "4k3/8/8/8/8/2P5/8/B3K3 w - - 0 1", B, "a1", -5 - 59},
        {"free diagonal", "4k3/8/8/8/8/8/8/B3K3 w - - 0 1", B, "a1", -5},
    };
    runcases(cases, 2);

    bishop_bad_mobility = 80;  // limit 6 on a1
    inittables();
    const PieceCase safe[] = {
        {"seven safe squares", "4k3/8/8/8/8/8/8/B3K3 w - - 0 1", B, "a1", -5},
        {"the rook covers d4", "4k3/8/8/8/r7/8/8/B3K3 w - - 0 1", B, "a1", -5 - 59},
    };
    runcases(safe, 2);
}

TEST_F(PieceTest, PieceThreatRecords) {
    // Knight a1 attacked by the rook on a8.
    prepare("r3k3/8/8/8/8/8/8/N3K3 w - - 0 1");
    EXPECT_EQ(threat[WHITE].value, 300);
    EXPECT_EQ(threat[WHITE].square, sq("a1"));
    // Two white rooks attacked along the fourth rank: the first in slot order
    // (a4, earlier in board order) keeps the record; the black rook is
    // attacked by both.
    prepare("4k3/8/8/8/R2r3R/8/8/4K3 w - - 0 1");
    EXPECT_EQ(threat[WHITE].value, 500);
    EXPECT_EQ(threat[WHITE].square, sq("a4"));
    EXPECT_EQ(threat[BLACK].value, 500);
    EXPECT_EQ(threat[BLACK].square, sq("d4"));
    // The rook on b5 attacks the queen and then the bishop: the smaller
    // value found later leaves the record alone.
    prepare("4k3/8/8/1r1Q4/8/8/1B6/4K3 w - - 0 1");
    EXPECT_EQ(threat[WHITE].value, 900);
    EXPECT_EQ(threat[WHITE].square, sq("d5"));
    // A pawn (found first) gives way to the queen.
    prepare("4k3/8/8/1r1Q4/8/1P6/8/4K3 w - - 0 1");
    EXPECT_EQ(threat[WHITE].value, 900);
    EXPECT_EQ(threat[WHITE].square, sq("d5"));
}

// One cell of the bishop-pair table: bonuses and which colour complex of
// which side is tested (-1 none, 0 dark, 1 light).
struct PairCell {
    int w, b;
    int bonus_w, bonus_b;
    int test_w, test_b;
};

const PairCell PAIR_TABLE[] = {
    {3, 3, 1, 1, -1, -1}, {3, 2, 1, 0, -1, 0},  {3, 1, 1, 0, -1, 1},  {3, 0, 1, 0, -1, -1},
    {2, 3, 0, 1, 0, -1},  {2, 2, 0, 0, -1, -1}, {2, 1, 0, 0, 0, 1},   {2, 0, 0, 0, -1, 1},
    {1, 3, 0, 1, 1, -1},  {1, 2, 0, 0, 1, 0},   {1, 1, 0, 0, -1, -1}, {1, 0, 0, 0, -1, 0},
    {0, 3, 0, 1, -1, -1}, {0, 2, 0, 0, 0, -1},  {0, 1, 0, 0, 1, -1},  {0, 0, 0, 0, -1, -1},
};

TEST_F(PieceTest, BishopPairTable) {
    // Four pawns each: a colour complex is weak with more than 2 on it.
    prepare("4k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 1");
    for (const PairCell& cell : PAIR_TABLE) {
        for (int heavy = 0; heavy < 2; heavy++) {  // all pawns on dark, then on light
            bishop_colours[WHITE] = cell.w;
            bishop_colours[BLACK] = cell.b;
            for (int c = 0; c < 2; c++) {
                pawns_on_colour[c][heavy] = 3;
                pawns_on_colour[c][heavy ^ 1] = 0;
            }
            int score[2] = {0, 0};
            bishoppair(score);
            int ew = 29 * cell.bonus_w - (cell.test_w == heavy ? 31 : 0);
            int eb = 29 * cell.bonus_b - (cell.test_b == heavy ? 31 : 0);
            EXPECT_EQ(score[WHITE], ew) << "W " << cell.w << " B " << cell.b << " heavy " << heavy;
            EXPECT_EQ(score[BLACK], eb) << "W " << cell.w << " B " << cell.b << " heavy " << heavy;
        }
    }
}

TEST_F(PieceTest, WeakColourComplex) {
    int score[2] = {0, 0};
    // White: dark bishop c1 and pawns a3 b2 c3 (dark) d3 e4 (light); Black
    // has both bishops: 3 > limit 2 of five pawns.
    prepare("2b1kb2/8/8/8/4P3/P1PP4/1P6/2B1K3 w - - 0 1");
    EXPECT_EQ(bishop_colours[WHITE], 2);
    EXPECT_EQ(bishop_colours[BLACK], 3);
    EXPECT_EQ(pawns_on_colour[WHITE][0], 3);
    EXPECT_EQ(pawns_on_colour[WHITE][1], 2);
    bishoppair(score);
    EXPECT_EQ(score[WHITE], -31);
    EXPECT_EQ(score[BLACK], 29);

    // A colour without pawns is never weak.
    prepare("2b1kb2/8/8/8/8/8/8/2B1K3 w - - 0 1");
    score[0] = score[1] = 0;
    bishoppair(score);
    EXPECT_EQ(score[WHITE], 0);
    EXPECT_EQ(score[BLACK], 29);
}

TEST_F(PieceTest, UnexpectedBishopColours) {
    prepare("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    bishop_colours[WHITE] = 5;
    int score[2] = {0, 0};
    testing::internal::CaptureStdout();
    bishoppair(score);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unexpected double_bishop[WHITE] contents.\n");
    EXPECT_EQ(score[WHITE], 0);
    EXPECT_EQ(score[BLACK], 0);
}

}  // namespace
