// The game-end test: mates, stalemate, the fifty-move rule and threefold
// repetition, with their priorities.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/parsemove.h"
#include "board/setup.h"
#include "position/fen.h"
#include "position/notation.h"
#include "position/position.h"
#include "protocol/result.h"
#include "search/think.h"
#include "tests/support/support.h"

namespace {

class CheckResult : public EngineTest {
protected:
    // A fresh game from the record (the initial position when empty).
    static void start(const char* record = nullptr) {
        if (record) ASSERT_EQ(setupfen(record), 1);
        else setupinitial();
        resetsearch();
    }

    // Plays one game move as the protocol loop does.
    static void play(const std::string& text) {
        Move m = parsemove(text.c_str());
        ASSERT_NE(m, 0u) << text;
        ply = 0;
        checkcondition();
        ASSERT_EQ(makemove(m), 1) << text;
    }

    // checkresult with announce = 1 and its printed line.
    static int announced(std::string& line) {
        testing::internal::CaptureStdout();
        int over = checkresult(1);
        line = testing::internal::GetCapturedStdout();
        return over;
    }
};

// Each game is played to its end; the result line must appear only after the
// last move, and the position must be unchanged by the test.
TEST_F(CheckResult, GamesEndWithTheirResultLineAtTheRightMove) {
    struct Case {
        const char* record;
        std::vector<std::string> moves;
        const char* line;
    };
    const Case cases[] = {
        // Fool's mate.
        {nullptr, {"f2f3", "e7e5", "g2g4", "d8h4"}, "0-1 {Black mates}\n"},
        // Scholar's mate.
        {nullptr, {"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6", "h5f7"}, "1-0 {White mates}\n"},
        // Stalemate: the black king on a8 has no square left.
        {"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", {"c1c7"}, "1/2-1/2 {Stalemate}\n"},
        // Knights out and back twice: the start position for the third time.
        {nullptr, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"}, "1/2-1/2 {Draw by repetition}\n"},
    };
    for (const Case& c : cases) {
        start(c.record);
        std::string line;
        for (size_t i = 0; i < c.moves.size(); ++i) {
            play(c.moves[i]);
            uint64_t key = hash_key;
            int len = history_len;
            int over = announced(line);
            EXPECT_EQ(hash_key, key);
            EXPECT_EQ(history_len, len);
            EXPECT_EQ(ply, 0);
            if (i + 1 < c.moves.size()) {
                EXPECT_EQ(over, 0) << c.moves[i];
                EXPECT_EQ(line, "") << c.moves[i];
            } else {
                EXPECT_EQ(over, 1) << c.line;
                EXPECT_EQ(line, c.line);
            }
        }
    }
}

TEST_F(CheckResult, SilentWithoutAnnounce) {
    start();
    for (const char* m : {"f2f3", "e7e5", "g2g4", "d8h4"}) play(m);
    testing::internal::CaptureStdout();
    EXPECT_EQ(checkresult(0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Castling is generated here (rights, empty f1 and g1) but is no way out of
// the knight's check: the position is mate.
TEST_F(CheckResult, CastlingNeverSavesACheckedSide) {
    start("k7/8/8/8/8/3n3b/3PN3/3QK2R w K - 0 1");
    std::string line;
    EXPECT_EQ(announced(line), 1);
    EXPECT_EQ(line, "0-1 {Black mates}\n");
}

// Priorities: no legal move beats the fifty-move rule, which beats the
// repetition; 99 half-moves are not yet a draw.
TEST_F(CheckResult, FiftyMoveRulePriorities) {
    std::string line;

    start("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1");
    play("c1c7");
    fifty_count = 120;
    EXPECT_EQ(announced(line), 1);
    EXPECT_EQ(line, "1/2-1/2 {Stalemate}\n");

    start();
    for (int cycle = 0; cycle < 2; ++cycle)
        for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) play(m);
    fifty_count = 100;
    EXPECT_EQ(announced(line), 1);
    EXPECT_EQ(line, "1/2-1/2 {Draw by fifty move rule}\n");

    start();
    play("g1f3");
    fifty_count = 99;
    EXPECT_EQ(announced(line), 0);
    EXPECT_EQ(line, "");
}

// The history starts again at every set-up, so earlier occurrences of a
// position do not count.
TEST_F(CheckResult, PositionsBeforeASetUpNeverCount) {
    start();
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) play(m);
    start();
    std::string line;
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) {
        play(m);
        EXPECT_EQ(announced(line), 0);
    }
}

}  // namespace
