// The board and bitboard diagrams.
#include "shell/display.h"

#include "tests/board/board_testing.h"

namespace {

// Captures what showboard and showbitboards print for a set-up position and compares it with
// diagrams written out by hand. The initial position is checked as whole output. Its bitboard
// ranks read the same from both ends, so the last test uses a lopsided position that would expose
// mirrored files.
const char* const FOOTER = "\n\n   a b c d e f g h\n\n";

class Display : public EngineTest {};

TEST_F(Display, InitialBoard) {
    setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    std::string expected = std::string("\n8  r n b q k b n r") + "\n7  p p p p p p p p" + "\n6  . . . . . . . ." +
                           "\n5  . . . . . . . ." + "\n4  . . . . . . . ." + "\n3  . . . . . . . ." +
                           "\n2  P P P P P P P P" + "\n1  R N B Q K B N R" + FOOTER;
    EXPECT_EQ(output_of([] { showboard(); }), expected);
}

TEST_F(Display, InitialBitboards) {
    setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const std::string b = "  b b b b b b b b", w = "  w w w w w w w w", o = "  0 0 0 0 0 0 0 0";
    std::string occupancy =
        "\n8" + b + "\n7" + b + "\n6" + o + "\n5" + o + "\n4" + o + "\n3" + o + "\n2" + w + "\n1" + w + FOOTER;
    std::string pawns =
        "\n8" + o + "\n7" + b + "\n6" + o + "\n5" + o + "\n4" + o + "\n3" + o + "\n2" + w + "\n1" + o + FOOTER;
    // The two diagrams follow each other directly, occupancy first, each closed by its own footer.
    EXPECT_EQ(output_of([] { showbitboards(); }), occupancy + pawns);
}

TEST_F(Display, FilesRunFromAToH) {
    // With kings on a8 and h1 and a pawn on g2, a mirrored board would print k under h.
    setup("k7/8/8/8/8/8/6p1/7K b - - 0 1");
    std::string out = output_of([] { showboard(); });
    EXPECT_NE(out.find("\n8  k . . . . . . .\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n2  . . . . . . p .\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n1  . . . . . . . K\n"), std::string::npos) << out;
    out = output_of([] { showbitboards(); });
    // The search accepts either diagram: the king's rank can only come from the occupancy one, the
    // g2 pawn's rank is in both.
    EXPECT_NE(out.find("\n1  0 0 0 0 0 0 0 w\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n2  0 0 0 0 0 0 b 0\n"), std::string::npos) << out;
}

}  // namespace
