// Coordinate move notation.
#include "position/notation.h"
#include "board/parsemove.h"

#include <cstring>

#include "tests/board/board_testing.h"

namespace {

class Notation : public EngineTest {};

TEST_F(Notation, Movetext) {
    // The promotion letter depends on flags and piece together: a queen code with flags 0 prints
    // plain h7h8. No position is set up, since the text comes from the move word alone.
    struct Case {
        Move m;
        const char* text;
    };
    const Case cases[] = {
        {make_move(sq("e2"), sq("e4"), 0x30, WHITE_PAWN), "e2e4"},
        {0x06604858, "e7e8q"},
        {make_move(sq("b2"), sq("a1"), 0x61, KNIGHT), "b2a1n"},
        {make_move(sq("b7"), sq("b8"), 0x60, BISHOP), "b7b8b"},
        {make_move(sq("b7"), sq("b8"), 0x60, ROOK), "b7b8r"},
        {MOVE_E8C8, "e8c8"},
        {MOVE_E1G1, "e1g1"},
        {make_move(sq("e7"), sq("e8"), 0x60, KING), "e7e8"},  // no promotion letter for code 7
        {make_move(sq("h7"), sq("h8"), 0x00, QUEEN), "h7h8"},
    };
    for (const Case& c : cases) EXPECT_STREQ(movetext(c.m), c.text);
}

TEST_F(Notation, ParsemoveFindsTheGeneratedWord) {
    setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const Move e2e4 = make_move(sq("e2"), sq("e4"), 0x30, WHITE_PAWN);
    struct Case {
        const char* text;
        Move m;
    };
    // Text after the fourth character is ignored for a move that is not a promotion, so e2e4x
    // matches. Zero means no match, as for e2e5, which is well formed but not in the generated
    // list.
    const Case cases[] = {
        {"e2e4", e2e4}, {"e2e4x", e2e4}, {"e2e4 e7e5", e2e4}, {"g1f3", make_move(SQ_G1, sq("f3"), 0, KNIGHT)},
        {"e2e5", 0},    {"e9e4", 0},     {"e0e4", 0},         {"E2E4", 0},
        {"e2", 0},      {"", 0},         {"i2i4", 0},         {"e7e5", 0},  // Black's move
    };
    for (const Case& c : cases) {
        // A wrong ply is planted to show that parsemove itself goes back to 0 before generating.
        ply = 5;
        EXPECT_EQ(parsemove(c.text), c.m) << c.text;
        // A text of the square form regenerates ply 0's list.
        bool square_form = std::strlen(c.text) >= 4 && c.text[0] >= 'a' && c.text[0] <= 'h';
        // Texts such as E2E4 or the empty one are not checked for ply or list. e9e4 does pass this
        // filter, so it must regenerate even though it is rejected.
        if (square_form) {
            EXPECT_EQ(ply, 0) << c.text;
            EXPECT_EQ(move_end[0], 20) << c.text;
        }
    }
}

TEST_F(Notation, PromotionLetters) {
    setup("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
    struct Case {
        const char* text;
        int piece;
    };
    // The letter is required and must be lower case: e7e8 alone could mean any of four entries and
    // gives 0, as do Q and k.
    const Case cases[] = {{"e7e8q", QUEEN}, {"e7e8r", ROOK}, {"e7e8b", BISHOP}, {"e7e8n", KNIGHT},
                          {"e7e8", 0},      {"e7e8Q", 0},    {"e7e8k", 0}};
    for (const Case& c : cases) {
        Move m = parsemove(c.text);
        EXPECT_EQ(m, c.piece ? make_move(sq("e7"), sq("e8"), 0x60, c.piece) : 0u) << c.text;
    }
    setup("4k3/8/8/8/8/8/p7/4K3 b - - 0 1");
    EXPECT_EQ(parsemove("a2a1r"), make_move(sq("a2"), SQ_A1, 0x60, ROOK));
    EXPECT_EQ(parsemove("a2a1"), 0u);
}

// Castling through an attacked square is still returned; makemove refuses it.
TEST_F(Notation, CastlingIsMatchedPseudoLegally) {
    // The b5 bishop attacks f1, which the king would cross.
    setup("4k3/8/8/1b6/8/8/8/4K2R w K - 0 1");
    EXPECT_EQ(parsemove("e1g1"), MOVE_E1G1);
    // A knight on g1 stops the castling move from being generated, so there is nothing to match
    // although the right remains.
    setup("4k3/8/8/8/8/8/8/4K1NR w K - 0 1");
    EXPECT_EQ(parsemove("e1g1"), 0u);
}

}  // namespace
