// Castling and development, and king safety (shelter, neighbourhood,
// danger table), with castling 21 and castle_impossible 33.
#include "board/makemove.h"
#include "board/parsemove.h"
#include "config/options.h"
#include "tests/eval/fixture.h"

using evaltest::prepare;

namespace {

class KingTest : public EvalTest {};

struct DevelopmentCase {
    const char* what;
    const char* fen;
    int white, black;
};

TEST_F(KingTest, CastlingAndDevelopment) {
    const DevelopmentCase cases[] = {
        // Not castled: castling + two knights (20) + two bishops (10) at home.
        {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 81, 81},
        {"no rights left", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", 114, 114},
        {"one right left", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Qk - 0 1", 81, 81},
        {"queen left d1 empty", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1", 191, 81},
        {"rook on d1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBRKBN1 w Qkq - 0 1", 81, 81},
        // Any queen on the home square will do; Black's d8 is empty.
        {"black queen on d1", "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBqKBNR w KQkq - 0 1", 81, 191},
        // The black knight on b1 is not White's undeveloped knight.
        {"enemy knight at home", "rnbqkbnr/ppppppp1/8/8/8/8/PPPPPPPP/RnBQKBNR w KQkq - 0 1", 61, 81},
        {"developed", "r2qk2r/pppppppp/2n2n2/2b2b2/2B2B2/2N2N2/PPPPPPPP/R2QK2R w KQkq - 0 1", 21, 21},
        // A king off its home file counts as castled: nothing at all.
        {"castled", "rnbq1rk1/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w - - 0 1", 0, 0},
    };
    for (const DevelopmentCase& c : cases) {
        prepare(c.fen);
        EXPECT_EQ(development(WHITE), c.white) << c.what;
        EXPECT_EQ(development(BLACK), c.black) << c.what;
    }
}

// A king that walks to its queen's home square after the queen has left:
// at king_on_queen_square 0 it fills the square, so the walk saves the 110;
// the weight charges the king instead.  (Played, not set up: a set-up king
// off its home square counts as castled.)
TEST_F(KingTest, KingOnTheQueensSquare) {
    const int saved = king_on_queen_square;
    for (int weight : {0, 110}) {
        king_on_queen_square = weight;
        prepare("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1");
        EXPECT_EQ(development(WHITE), 191);
        ASSERT_TRUE(makemove(parsemove("e1d1")));
        EXPECT_EQ(development(WHITE), 21 + 33 + 40 + 20 + weight) << weight;
        unmakemove();
    }
    king_on_queen_square = saved;
}

struct SafetyCase {
    const char* what;
    const char* fen;
    int colour;
    int phase;  // the colour's phase (ending_phase is 2)
    int expected;
};

TEST_F(KingTest, KingSafety) {
    const SafetyCase cases[] = {
        // Castled king g1, full shelter f2 g2 h2 against f7 g7 h7.
        {"full shelter", "6k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1", WHITE, 7, 0},
        // No g-pawn on either side: that file costs 5 -> index 5.
        {"bare g-file", "6k1/5p1p/8/8/8/8/5P1P/6K1 w - - 0 1", WHITE, 7, 30},
        {"bare g-file, black", "6k1/5p1p/8/8/8/8/5P1P/6K1 w - - 0 1", BLACK, 7, 30},
        // The file beyond the h- or a-file costs nothing: h1 table 2.
        {"castled on the h-file", "7k/6pp/8/8/8/8/6PP/7K w - - 0 1", WHITE, 7, 2},
        {"castled on the a-file", "k7/pp6/8/8/8/8/PP6/K7 w - - 0 1", WHITE, 7, 2},
        // No own pawns: each file reads the starting row against the enemy
        // pawns on their second rank, 2 a file -> index 6.
        {"castled without pawns", "6k1/5ppp/8/8/8/8/8/6K1 w - - 0 1", WHITE, 7, 60},
        {"castled without pawns, black", "6k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", BLACK, 7, 60},
        // Ending table: centre 0, corner 5; at ending_phase still the ending.
        {"ending centre", "8/8/8/8/4K3/8/8/k7 w - - 0 1", WHITE, 0, 0},
        {"ending corner", "8/8/8/8/4K3/8/8/k7 w - - 0 1", BLACK, 2, 30},
        {"middlegame e4", "8/8/8/8/4K3/8/8/k7 w - - 0 1", WHITE, 3, 15},
        // Re8 attacks e2, straight in front, empty and undefended: 1 + 6.
        {"open front", "k3r3/8/8/8/8/8/8/4K3 w - - 0 1", WHITE, 7, 70},
        // Nc1 defends e2: 1 + (2 + 0) x 2.
        {"defended front", "k3r3/8/8/8/8/8/8/2N1K3 w - - 0 1", WHITE, 7, 30},
        // Own knight on e2, defended by Bf1: 1 + (1 + 0) x 2.
        {"occupied front", "k3r3/8/8/8/8/8/4N3/4KB2 w - - 0 1", WHITE, 7, 4},
        // Ra1 attacks d1 beside the king: 1 + 2, or 1 + 1 when Nb2 defends.
        {"side square", "k7/8/8/8/8/8/8/r3K3 w - - 0 1", WHITE, 7, 4},
        {"defended side square", "k7/8/8/8/8/8/1N6/r3K3 w - - 0 1", WHITE, 7, 2},
        // Black's front is towards rank 1: Re1 attacks e7.
        {"black open front", "4k3/8/8/8/8/8/8/K3R3 b - - 0 1", BLACK, 7, 70},
        // King d4 taken as castled long, bare c/d/e files (15), table 4,
        // all eight neighbours attacked: index 41 takes the last entry.
        {"index past the table", "4k3/3q4/8/8/1q1K1q2/8/8/3q4 w - - 0 1", WHITE, 7, 600},
    };
    for (const SafetyCase& c : cases) {
        prepare(c.fen);
        phase[c.colour] = int8_t(c.phase);
        EXPECT_EQ(kingsafety(piece_list[c.colour][0].square, c.colour), c.expected) << c.what;
    }
}

}  // namespace
