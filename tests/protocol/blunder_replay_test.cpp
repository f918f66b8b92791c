// A game against Fairy-Max replayed through the real binary with the
// shipped option file, each search held to the depth it reached in the
// game.  With depth-1 and depth-2 futility margins below what a capture can
// win back, the engine's twelfth move was 12.Be3??, which loses a knight to
// 12...Qxd5: the line 13.Bxd7+ Kxd7 14.Qxd5 was pruned at the horizon
// before 14...Bxd5 could win the queen back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/support.h"

TEST(BlunderReplay, KnightIsNotLeftToAQueenRecapture) {
    const std::string input = read_file(std::string(TARVO_SOURCE_DIR) + "/tests/fixtures/knight-blunder.txt");
    ASSERT_FALSE(input.empty());
    EngineRun run = run_engine(input, "", 120);
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<std::string> moves;
    std::istringstream lines(run.out);
    for (std::string l; std::getline(lines, l);)
        if (l.rfind("move ", 0) == 0) moves.push_back(l.substr(5));
    // The replay holds only while the engine plays the moves it played in
    // the game: Black's replies are fixed.
    const std::vector<std::string> game = {"g5f4", "a1a2", "b1c3", "d4d5", "c3d5", "e2e4", "f1b5"};
    ASSERT_EQ(moves.size(), game.size() + 1) << run.out;
    for (size_t i = 0; i < game.size(); i++) EXPECT_EQ(moves[i], game[i]) << "move " << i;
    EXPECT_NE(moves.back(), "f4e3") << run.out;
}
