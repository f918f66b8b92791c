// Attack detection and the in-check / pin records.
#include "board/attacks.h"

#include "tests/board/board_testing.h"

namespace {

class Attacks : public EngineTest {};

TEST_F(Attacks, AttackedSquares) {
    struct Case {
        const char* fen;
        const char* square;
        int colour;
        int expected;
    };
    const Case cases[] = {
        // A slider's line is blocked by any piece, and only by a piece.
        {"K7/8/8/p7/8/8/8/r3k3 w - - 0 1", "a8", BLACK, 0},
        {"K7/8/8/8/8/8/8/r3k3 w - - 0 1", "a8", BLACK, 1},
        {"K7/8/8/8/8/8/8/r3k3 w - - 0 1", "b8", BLACK, 0},
        // Knights jump; kings reach one step.
        {"4k3/8/8/8/8/2ppp3/2pNp3/4K3 w - - 0 1", "e4", WHITE, 1},
        {"4k3/8/8/8/8/2ppp3/2pNp3/4K3 w - - 0 1", "d4", WHITE, 0},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "f2", WHITE, 1},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "g2", WHITE, 0},
        // Pawns attack diagonally forward only, and not round the edge.
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "d5", WHITE, 1},
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "f5", WHITE, 1},
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e5", WHITE, 0},
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "d3", WHITE, 0},
        {"4k3/8/8/8/P6P/8/8/4K3 w - - 0 1", "b5", WHITE, 1},
        {"4k3/8/8/8/P6P/8/8/4K3 w - - 0 1", "g5", WHITE, 1},
        {"4k3/8/8/8/P6P/8/8/4K3 w - - 0 1", "h6", WHITE, 0},
        {"4k3/8/8/3p4/8/8/8/4K3 w - - 0 1", "e4", BLACK, 1},
        {"4k3/8/8/3p4/8/8/8/4K3 w - - 0 1", "d4", BLACK, 0},
        {"4k3/8/8/3p4/8/8/8/4K3 w - - 0 1", "c6", BLACK, 0},
        // The piece standing on the target does not hide it.
        {"4r1k1/8/8/8/8/8/8/4K3 w - - 0 1", "e1", BLACK, 1},
        {"4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1", "e1", BLACK, 0},
        {"7k/8/8/8/8/8/8/q3K3 w - - 0 1", "h1", BLACK, 0},
        {"7k/8/8/8/8/8/8/q3K3 w - - 0 1", "d1", BLACK, 1},
    };
    for (const Case& c : cases) {
        setup(c.fen);
        EXPECT_EQ(attacked(sq(c.square), c.colour), c.expected) << c.fen << " " << c.square;
    }
}

TEST_F(Attacks, KingAttacked) {
    setup("4k3/8/8/8/8/8/5n2/4K3 w - - 0 1");
    EXPECT_EQ(kingattacked(WHITE), 0);
    setup("4k3/8/8/8/8/5n2/8/4K3 w - - 0 1");
    EXPECT_EQ(kingattacked(WHITE), 1);
    EXPECT_EQ(kingattacked(BLACK), 0);
    setup("4k3/3P4/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_EQ(kingattacked(BLACK), 1);
}

TEST_F(Attacks, CheckAndPinRecords) {
    struct Case {
        const char* fen;
        int in_check, count;
    };
    const Case cases[] = {
        {"4k3/8/8/8/1b6/2N5/8/4K3 w - - 0 1", 0, 1},    // knight pinned on c3
        {"4k3/8/8/8/1b6/2N5/3P4/4K3 w - - 0 1", 0, 0},  // two blockers: no pin
        {"4k3/8/8/8/1b6/2p5/8/4K3 w - - 0 1", 0, 0},    // an enemy blocker counts nothing
        {"4k3/8/8/8/8/3n4/5p2/4K3 w - - 0 1", 2, 2},    // knight and pawn at once
        {"4k3/8/8/8/8/5n2/8/r3K3 w - - 0 1", 1, 1},     // two pieces: the scan stops at one
        {"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", 1, 1},
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", 1, 1},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0},
        {"4k3/3P4/8/8/8/8/8/4K3 b - - 0 1", 1, 1},
        {"4k3/8/4N3/8/8/8/8/4R1K1 b - - 0 1", 0, 0},  // knight of the mover's enemy
        {"4k3/4b3/8/8/8/8/8/4R1K1 b - - 0 1", 0, 1},  // own bishop pinned
        // The testing mode's two positions.
        {"1k1r4/pp1b1R2/3qp1pp/8/3B4/4Q3/PPP2B2/3K4 w - - 0 1", 0, 1},
        {"1k1r4/pp1b1R2/3qp1pp/8/3B4/3Q4/PPP2B2/3K4 w - - 0 1", 0, 0},
    };
    for (const Case& c : cases) {
        setup(c.fen);
        checkcondition();
        EXPECT_EQ(in_check[side][0], c.in_check) << c.fen;
        EXPECT_EQ(check_or_pin_count[0], c.count) << c.fen;
    }
}

TEST_F(Attacks, BadColourIsReported) {
    setup("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    int result = -1;
    EXPECT_EQ(output_of([&] { result = attacked(sq("e4"), 2); }), "Bad color board detect in attacked(): 2");
    EXPECT_EQ(result, 0);
}

}  // namespace
