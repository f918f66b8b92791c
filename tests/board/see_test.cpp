// Static exchange evaluation, in the units of the shipped piece values.
#include "board/see.h"

#include "board/parsemove.h"
#include "config/options.h"
#include "tests/board/board_testing.h"

namespace {

class See : public EngineTest {};

// One capture and the balance it should leave for the side making it, negative when material is
// lost.
struct Exchange {
    const char* fen;
    const char* move;
    int expected;
    const char* why;
};

TEST_F(See, ExchangesOfTheTextbook) {
    // Read at run time because the values come from the loaded options, so the expectations follow
    // any change of weights.
    const int P = piece_value[WHITE_PAWN], N = piece_value[KNIGHT], B = piece_value[BISHOP];
    const int R = piece_value[ROOK], Q = piece_value[QUEEN];
    // Each result assumes best play, where a side may stop capturing. With two rooks each, White
    // wins N and loses R; going on only trades R for R, so it stays N - R, or -175 for 325 and
    // 500.
    const Exchange cases[] = {
        {"4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", P, "an undefended pawn"},
        {"4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", P - Q, "a pawn defended by a pawn"},
        {"4k3/8/1n6/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0, "pawn takes, knight retakes: even, then nothing"},
        {"3rk3/8/8/3n4/8/8/3R4/3RK3 w - - 0 1", "d2d5", N, "the rook behind joins: knight won"},
        {"3rk3/3r4/8/3n4/8/8/3R4/3RK3 w - - 0 1", "d2d5", N - R, "two rooks each: rook for knight"},
        {"4k3/8/8/3r4/4B3/8/8/Q3K3 w - - 0 1", "e4d5", R, "bishop takes a rook"},
        {"4k3/1b6/8/3r4/4B3/8/8/4K3 w - - 0 1", "e4d5", R - B, "bishop for rook, the bishop recaptured"},
        {"4k3/1b6/8/3r4/4B3/5Q2/8/4K3 w - - 0 1", "e4d5", R,
         "the queen behind the bishop would retake: Black keeps its bishop"},
        {"4k3/8/4K3/3p4/8/8/8/8 w - - 0 1", "e6d5", P, "a king takes an undefended pawn"},
        {"4k3/8/4p3/3p4/4K3/8/8/8 w - - 0 1", "e4d5", P - piece_value[KING], "a king taking a defended pawn is lost"},
        {"4k3/8/8/2pP4/8/8/8/4K3 w - c6 0 1", "d5c6", P, "en passant"},
        {"4k3/1p6/8/2pP4/8/8/8/4K3 w - c6 0 1", "d5c6", 0, "en passant, the pawn recaptured"},
    };
    for (const Exchange& c : cases) {
        setup(c.fen);
        // The text is matched against the position just set up. The king's capture of a defended
        // pawn is illegal in chess, yet must be found here too.
        const Move m = parsemove(c.move);
        ASSERT_NE(m, 0u) << c.fen << " " << c.move;
        EXPECT_EQ(see(m), c.expected) << c.why << ": " << c.fen << " " << c.move;
    }
}

}  // namespace
