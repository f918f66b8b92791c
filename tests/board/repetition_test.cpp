// Fifty-move and repetition detection.
#include "board/repetition.h"
#include "board/parsemove.h"

#include "position/notation.h"
#include "tests/board/board_testing.h"

namespace {

// Plays the moves of a game, as the protocol does: each at ply 0.
void game(std::initializer_list<const char*> moves) {
    for (const char* text : moves) {
        Move m = parsemove(text);
        ASSERT_NE(m, 0u) << text;
        checkcondition();
        ASSERT_EQ(makemove(m), 1) << text;
    }
}

// repetition() as the search sees it at the given ply.
int repetitionat(int at) {
    int kept = ply;
    ply = at;
    int r = repetition();
    ply = kept;
    return r;
}

class Repetition : public EngineTest {};

TEST_F(Repetition, FiftyMoveRuleComesFirst) {
    setup("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    game({"h1h2", "e8d8", "h2h1", "d8e8"});
    fifty_count = 99;
    EXPECT_EQ(repetitionat(4), 1);
    fifty_count = 100;
    EXPECT_EQ(repetitionat(4), 2);
    EXPECT_EQ(repetitionat(0), 2);
    setup("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    fifty_count = 99;
    EXPECT_EQ(repetitionat(4), 0);
}

TEST_F(Repetition, DeepInTheSearchOneEarlierOccurrenceCounts) {
    setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    game({"g1f3", "g8f6", "f3g1"});
    EXPECT_EQ(repetitionat(4), 0);
    game({"f6g8"});
    EXPECT_EQ(repetitionat(4), 1);
    EXPECT_EQ(repetitionat(3), 0);
    game({"g1f3", "g8f6", "f3g1", "f6g8"});
    EXPECT_EQ(repetitionat(3), 1);
    EXPECT_EQ(repetitionat(0), 1);
    // After an irreversible move nothing before it is compared.
    game({"e2e4"});
    EXPECT_EQ(fifty_count, 0);
    EXPECT_EQ(repetitionat(4), 0);
    game({"e7e5"});
    EXPECT_EQ(repetitionat(4), 0);
}

// Near the root the scan runs back to the first record, whatever the
// fifty-move counter says.
TEST_F(Repetition, NearTheRootTheScanIgnoresTheFiftyCounter) {
    setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    game({"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"});
    fifty_count = 1;
    EXPECT_EQ(repetitionat(2), 1);
    EXPECT_EQ(repetitionat(5), 0);
}

TEST_F(Repetition, LostCastlingRightsMakeADifferentPosition) {
    setup("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    game({"h1g1", "a8b8", "g1h1", "b8a8"});
    EXPECT_EQ(repetitionat(4), 0);
    game({"h1g1", "a8b8", "g1h1", "b8a8"});
    EXPECT_EQ(repetitionat(4), 1);
}

TEST_F(Repetition, EnPassantSquareMakesADifferentPosition) {
    // 1. d4 leaves an en passant square; the same placement reached later
    // by knight moves has none.
    setup("4k1n1/8/8/8/8/8/3P4/4K1N1 w - - 0 1");
    game({"d2d4", "g8f6", "g1f3", "f6g8", "f3g1"});
    EXPECT_EQ(repetitionat(4), 0);
    game({"g8f6", "g1f3", "f6g8", "f3g1"});
    EXPECT_EQ(repetitionat(4), 1);
}

}  // namespace
