// The stop test: time budgets in both clock modes and input while pondering.
#include <fcntl.h>
#include <unistd.h>

#include "position/suite.h"
#include "tests/search/search_test_util.h"

namespace {

class ClockTest : public SearchTest {};

const char* const kBenchFen = BENCH_POSITION;

TEST_F(ClockTest, StopTestReadsTheClockPerModeAndCount) {
    const int saved_nodes = nodes;
    const uint32_t now = getms();
    struct {
        int mode;
        int node_count;
        uint32_t stop;
        int expected;
    } cases[] = {
        {0, 1023, now - 1, 0},  // budget spent, but not a multiple of 1024
        {0, 1024, now - 1, 1},  {0, 4096, now - 1, 1},     {0, 1024, now + 60000, 0}, {1, 2047, now - 1, 0},
        {1, 2048, now - 1, 1},  {2, 1023, now - 1, 1},  // fixed time: every node reads the clock
        {2, 1, now + 60000, 0}, {2, 1024, now + 60000, 0},
    };
    for (const auto& c : cases) {
        time_mode = c.mode;
        nodes = c.node_count;
        stop_time = c.stop;
        EXPECT_EQ(stopcheck(), c.expected) << c.mode << " " << c.node_count;
    }
    nodes = saved_nodes;
}

TEST_F(ClockTest, SpentBudgetStopsAtTheFirstNodeThatReadsTheClock) {
    // Mode 0: the search runs on to node 1024 and returns the move of the
    // last iteration it completed.
    setposition(kBenchFen);
    max_depth = 1;
    const Move depth1 = think(OUTPUT_SILENT, 0);
    ASSERT_NE(depth1, 0u);
    ASSERT_LT(nodes, 1024);
    setposition(kBenchFen);
    max_depth = 128;
    time_per_move = 0;
    time_mode = TIME_MOVES;
    EXPECT_EQ(think(OUTPUT_SILENT, 0), depth1);
    EXPECT_EQ(nodes, 1024);
    EXPECT_EQ(iteration_depth, 2);
    // Mode 2: the very first node stops, while the root moves are scored;
    // no iteration completes and there is no move.
    time_mode = TIME_FIXED;
    EXPECT_EQ(think(OUTPUT_SILENT, 0), 0u);
    EXPECT_EQ(nodes, 0);
    EXPECT_EQ(stop_search, 1);
}

// Runs fn with a pipe on standard input that already holds `line`; returns
// what is left unread on the pipe afterwards.
template <class Fn>
std::string withinput(const char* line, Fn fn) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const int saved_stdin = dup(0);
    dup2(fds[0], 0);
    EXPECT_EQ(write(fds[1], line, strlen(line)), ssize_t(strlen(line)));
    fn();
    fcntl(0, F_SETFL, O_NONBLOCK);
    char buf[64] = {0};
    const ssize_t n = read(0, buf, sizeof buf - 1);
    dup2(saved_stdin, 0);
    close(saved_stdin);
    close(fds[0]);
    close(fds[1]);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

TEST_F(ClockTest, InputStopsOnlyAPonderSearch) {
    thinking_on_opponent_time = 1;
    // Pondering: waiting input stops the search at once, and stays unread.
    std::string left = withinput("e2e4\n", [] {
        EXPECT_EQ(inputready(), 1);
        setposition(kBenchFen);
        max_depth = 128;
        pondering = 1;
        const uint32_t t0 = getms();
        EXPECT_EQ(think(OUTPUT_SILENT, 0), 0u);
        EXPECT_EQ(stop_search, 1);
        EXPECT_LT(getms() - t0, 1000u);
        pondering = 0;
    });
    EXPECT_EQ(left, "e2e4\n");
    // On the engine's own time waiting input is never looked at.
    left = withinput("quit\n", [] {
        setposition(kBenchFen);
        max_depth = 3;
        pondering = 0;
        EXPECT_NE(think(OUTPUT_SILENT, 0), 0u);
        EXPECT_EQ(stop_search, 0);
        EXPECT_EQ(iteration_depth, 3);
    });
    EXPECT_EQ(left, "quit\n");
    // Nor while pondering is switched off in the options.
    thinking_on_opponent_time = 0;
    left = withinput("quit\n", [] {
        setposition(kBenchFen);
        max_depth = 3;
        pondering = 1;
        EXPECT_NE(think(OUTPUT_SILENT, 0), 0u);
        EXPECT_EQ(stop_search, 0);
        pondering = 0;
    });
    EXPECT_EQ(left, "quit\n");
}

TEST_F(ClockTest, SlowBudgetOfOneSecondIsKept) {
    for (int mode : {2, 0}) {
        setposition(kBenchFen);
        max_depth = 128;
        time_per_move = 1000;
        time_mode = mode;
        const uint32_t t0 = getms();
        const Move m = think(OUTPUT_SILENT, 0);
        const uint32_t elapsed = getms() - t0;
        EXPECT_NE(m, 0u) << mode;
        EXPECT_GE(elapsed, 1000u) << mode;
        EXPECT_LT(elapsed, 1500u) << mode;
        EXPECT_LT(iteration_depth, 128) << mode;
    }
}

}  // namespace
