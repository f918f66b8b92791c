// Move counts against the published perft numbers in tests/fixtures/perft.epd.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "board/rootmoves.h"

#include "tests/board/board_testing.h"

namespace {

struct PerftCase {
    std::string fen;
    std::vector<uint64_t> counts;  // counts[d - 1] for depth d
};

std::vector<PerftCase> loadcases() {
    std::vector<PerftCase> cases;
    std::ifstream in(std::string(TARVO_SOURCE_DIR) + "/tests/fixtures/perft.epd");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        PerftCase c;
        // A line is a FEN followed by fields of a tag and a count. It must contain a semicolon:
        // without one semi is npos, and substr(semi) throws.
        size_t semi = line.find(';');
        c.fen = line.substr(0, semi);
        // The stream starts at the semicolon, so the first tag swallows it. Tags are dropped and
        // counts go by position, the first being depth 1.
        std::istringstream fields(line.substr(semi));
        std::string tag;
        uint64_t n;
        while (fields >> tag >> n) c.counts.push_back(n);
        cases.push_back(c);
    }
    return cases;
}

class Perft : public EngineTest {};

// Depths 1..3 with the full consistency check around every move.
TEST_F(Perft, ShallowDepthsRestoreEveryField) {
    auto cases = loadcases();
    // An unopened fixture yields no cases, so this check keeps the loop from passing on nothing.
    ASSERT_EQ(cases.size(), 6u);
    for (const auto& c : cases) {
        for (int d = 1; d <= 3; d++) {
            setup(c.fen.c_str());
            EXPECT_EQ(checkedperft(d), c.counts[d - 1]) << c.fen << " depth " << d;
            if (HasFailure()) return;
        }
    }
}

// The root move list: its legal moves are the published depth-1 counts,
// each a generated move, and listing them leaves the position as it was.
TEST_F(Perft, RootMoveListsMatchDepthOne) {
    for (const auto& c : loadcases()) {
        setup(c.fen.c_str());
        const uint64_t key = hash_key;
        MoveList generated, legal;
        rootmoves(generated, ROOT_GENERATED);
        rootmoves(legal, ROOT_LEGAL);
        EXPECT_EQ(uint64_t(legal.count), c.counts[0]) << c.fen;
        EXPECT_EQ(generated.count, move_end[0]) << c.fen;
        for (int i = 0; i < legal.count; i++) EXPECT_TRUE(listed(generated, legal.move[i])) << c.fen;
        EXPECT_EQ(hash_key, key) << c.fen;
        EXPECT_EQ(ply, 0);
    }
}

// Every published depth.
TEST_F(Perft, SlowAllDepths) {
    for (const auto& c : loadcases()) {
        // The depth range comes from the fixture, so lines may carry different numbers of counts.
        for (int d = 1; d <= (int)c.counts.size(); d++) {
            setup(c.fen.c_str());
            EXPECT_EQ(perft(d), c.counts[d - 1]) << c.fen << " depth " << d;
        }
    }
}

}  // namespace
