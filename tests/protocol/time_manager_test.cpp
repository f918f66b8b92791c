// The time manager on, through the real protocol loops: a move comes at
// once on a clock with a centisecond left, under xboard and under UCI (the
// search stops within its first iterations, where the increment alone would
// buy it several more).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/live_engine.h"
#include "tests/support/support.h"

namespace {

class TimeManagerPipe : public ::testing::Test {
protected:
    static std::string dir;

    static void SetUpTestSuite() {
        engine_init();
        dir = make_work_dir("timeman", true, true);
        ASSERT_TRUE(set_option_value(dir, "time_manager", "1"));
    }
};

std::string TimeManagerPipe::dir;

// The line starting with `prefix` that answers `input` (empty when none
// came within 20 s), and the deepest iteration reported before it.
int deepest(const std::string& dir, const std::string& input, const char* prefix, std::string& found) {
    LiveEngine e;
    e.start(dir);
    e.send(input);
    std::vector<std::string> before;
    if (!e.until(prefix, found, 20, &before)) found.clear();
    e.send("quit\n");
    e.wait(10);
    int depth = 0;
    for (const std::string& l : before) {
        int d = 0;
        if (sscanf(l.c_str(), "info depth %d", &d) == 1 || sscanf(l.c_str(), "%d %*d %*d %*d", &d) == 1)
            depth = d > depth ? d : depth;
    }
    return depth;
}

TEST_F(TimeManagerPipe, OneCentisecondLeftMovesAtOnce) {
    struct {
        const char* input;
        const char* prefix;
    } cases[] = {
        // The increment comes only after the move: none of it may be spent.
        {"xboard\nprotover 2\nnew\nlevel 0 0 1\ntime 1\notim 6000\ngo\n", "move "},
        {"xboard\nprotover 2\nnew\nlevel 40 1 0\ntime 1\notim 6000\ngo\n", "move "},
        {"uci\nposition startpos\ngo wtime 10 btime 60000 winc 1000 binc 1000\n", "bestmove "},
        {"uci\nposition startpos\ngo wtime 10 btime 60000 movestogo 3\n", "bestmove "},
    };
    for (const auto& c : cases) {
        std::string line;
        const int depth = deepest(dir, c.input, c.prefix, line);
        ASSERT_FALSE(line.empty()) << c.input;
        EXPECT_TRUE(coordinatemove(line.substr(line.find(' ') + 1, 4))) << line;
        EXPECT_LE(depth, 3) << c.input;
    }
}

}  // namespace
