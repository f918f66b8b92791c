// The search techniques beyond the plain search (null move, late-move
// reductions, reverse futility, the check-extension limit, captures judged
// by their exchanges): an option file
// without their keys searches exactly as before, and with them on the
// search still finds and scores mates.
#include <unistd.h>

#include "tests/search/search_test_util.h"

namespace {

class TechniquesTest : public SearchTest {};

const char* const kBenchFen = "r2q1rk1/1ppnbppp/p2p1nb1/3Pp3/2P1P1P1/2N2N1P/PPB1QP2/R1B2RK1 b - -";

// The node count of the bench position at depth 8 with the option file
// of before these techniques existed.
constexpr uint64_t kPlainSearchDepth8 = 6321303;

const char* const kTechniqueKeys[] = {"null_move", "late_move_reduction", "reverse_futility_margin",
                                      "check_extension_limit", "see_pruning"};

// The shipped option.ini without the techniques' lines, read into fresh
// options as start-up reads a file (every variable 0 before).
void loadwithoutthekeys() {
    std::string text = read_file(std::string(TARVO_SOURCE_DIR) + "/option.ini"), kept;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        bool technique = false;
        for (const char* k : kTechniqueKeys) technique = technique || line.rfind(std::string(k) + "=", 0) == 0;
        if (!technique) kept += line + "\n";
        start = end + 1;
    }
    char path[] = "/tmp/tarvo-options-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    write_file(path, kept);
    clearoptions();
    ::testing::internal::CaptureStdout();
    readoptionsfrom(path);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Load option file...done\n");
    unlink(path);
}

TEST_F(TechniquesTest, SlowOptionFileWithoutTheKeysSearchesAsBefore) {
    loadwithoutthekeys();
    EXPECT_EQ(null_move, 0);
    EXPECT_EQ(late_move_reduction, 0);
    EXPECT_EQ(reverse_futility_margin, 0);
    EXPECT_EQ(check_extension_limit, 0);
    EXPECT_EQ(see_pruning, 0);
    setposition(kBenchFen);
    max_depth = 8;
    think(OUTPUT_SILENT, 0);
    EXPECT_EQ(nodes, kPlainSearchDepth8);
}

// Each technique alone and all of them together: the mates of the plain
// search's cases are found, with the first move and the exact distance,
// within two plies more than the mate's length.
TEST_F(TechniquesTest, MatesAreStillFoundAndScoredByDistance) {
    struct Setting {
        int null, lmr, rfp, ext, see;
    };
    const Setting settings[] = {{3, 0, 0, 0, 0}, {0, 60, 0, 0, 0}, {0, 0, 150, 0, 0},
                                {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1},  {3, 60, 150, 2, 1}};
    struct {
        const char* fen;
        int moves;
        const char* best;
    } cases[] = {
        {"r1b2k1r/ppp1bppp/8/1B1Q4/5q2/2P5/PPP2PPP/R3R1K1 w - - 1 1", 2, "d5d8"},
        {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", 2, "g2g1"},
        {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 3, "f6a6"},
        {"3r1r1k/1p3p1p/p2p4/4n1NN/6bQ/1BPq4/P3p1PP/1R5K w - - 0 1", 3, "g5f7"},
    };
    for (const Setting& s : settings) {
        null_move = s.null;
        late_move_reduction = s.lmr;
        reverse_futility_margin = s.rfp;
        check_extension_limit = s.ext;
        see_pruning = s.see;
        for (const auto& c : cases) {
            setposition(c.fen);
            max_depth = 2 * c.moves + 2;
            Move best = 0;
            const std::vector<std::string> lines = thinklines(OUTPUT_XBOARD, 0, &best);
            ASSERT_FALSE(lines.empty()) << c.fen;
            EXPECT_EQ(parseline(lines.back()).score, MATE - (2 * c.moves - 1))
                << c.fen << " " << s.null << " " << s.lmr << " " << s.rfp << " " << s.ext << " " << s.see;
            EXPECT_STREQ(movetext(best), c.best) << c.fen;
        }
    }
}

}  // namespace
