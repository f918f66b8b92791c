// A game against Fairy-Max replayed through the real binary, each search
// held to the depth it reached in the game.  With the option file of the
// time (futility margins 500 and 900, below what a queen recapture wins
// back), the engine's twelfth move was 12.Be3??, which loses a knight to
// 12...Qxd5: the line 13.Bxd7+ Kxd7 14.Qxd5 was pruned at the horizon
// before 14...Bxd5 could win the queen back.
//
// The engine's own moves are pinned to the game's: after each search its
// move is taken back (force, undo) and the game's move played instead, so
// the tables see the game's searches whatever the option file makes of
// them, and only the last search's answer is judged.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace {

// The engine's answers ("move ..." lines) to the replay, in `dir`.
std::vector<std::string> replay(const std::string& dir) {
    const std::string input = read_file(std::string(TARVO_SOURCE_DIR) + "/tests/fixtures/knight-blunder.txt");
    EXPECT_FALSE(input.empty());
    EngineRun run = run_engine(input, dir, 120);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("Error"), std::string::npos) << run.out;
    std::vector<std::string> moves;
    std::istringstream lines(run.out);
    for (std::string l; std::getline(lines, l);)
        if (l.rfind("move ", 0) == 0) moves.push_back(l.substr(5));
    return moves;
}

}  // namespace

// The game's file gives the game's moves and the blunder: the replay is
// faithful.
TEST(BlunderReplay, TheGamesOptionFilePlaysTheGameAndTheBlunder) {
    const std::string dir = make_work_dir("blunder-old", false, true);
    write_file(dir + "/option.ini", read_file(std::string(TARVO_SOURCE_DIR) + "/tests/fixtures/knight-blunder.ini"));
    const std::vector<std::string> game = {"g5f4", "a1a2", "b1c3", "d4d5", "c3d5", "e2e4", "f1b5", "f4e3"};
    EXPECT_EQ(replay(dir), game);
}

// The shipped file, after the same searches, does not leave the knight.
TEST(BlunderReplay, KnightIsNotLeftToAQueenRecapture) {
    const std::vector<std::string> moves = replay("");
    ASSERT_EQ(moves.size(), 8u);
    EXPECT_NE(moves.back(), "f4e3");
}
