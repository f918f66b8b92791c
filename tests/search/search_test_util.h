// Shared set-up of the search tests: the shipped options and keys, the
// transposition table and the evaluation cache, and a fixture that keeps
// every test's option changes from leaking into the next test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/parsemove.h"
#include "board/setup.h"
#include "config/options.h"
#include "eval/cache.h"
#include "position/fen.h"
#include "position/notation.h"
#include "search/clock.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/think.h"
#include "tests/support/options.h"
#include "tests/support/support.h"

// Options, keys, tables, and the two allocations of the start-up, once per
// process.
inline void search_init() { engine_init(true); }

// The values a test may change, saved before and restored after it: every
// option, and the search's limits.
struct SavedLimits {
    SavedOptions options;
    int time_per_move_, time_mode_;
    uint8_t pondering_;

    void save() {
        options.save();
        time_per_move_ = time_per_move;
        time_mode_ = time_mode;
        pondering_ = pondering;
    }
    void restore() const {
        options.restore();
        time_per_move = time_per_move_;
        time_mode = time_mode_;
        pondering = pondering_;
    }
};

// No time limit worth the name: about 27 hours.
constexpr int NO_TIME_LIMIT = 100000000;

class SearchTest : public ::testing::Test {
protected:
    SavedLimits saved;
    void SetUp() override {
        search_init();
        saved.save();
        plainsearch();
        time_per_move = NO_TIME_LIMIT;
        time_mode = TIME_MOVES;
        pondering = 0;
        // For searches called directly, without think stamping the clock.
        stop_time = getms() + uint32_t(NO_TIME_LIMIT);
        stop_search = 0;
    }
    void TearDown() override { saved.restore(); }
};

// Sets up a position as the engine does: set-up, then the new-game reset.
inline void setposition(const char* fen) {
    ASSERT_EQ(setupfen(fen), 1) << fen;
    resetsearch();
}

// The generated move of the current position (ply 0) named by text.
inline Move findmove(const char* text) {
    const Move m = parsemove(text);
    EXPECT_NE(m, 0u) << text;
    return m;
}

// Plays a game move as the protocol loop does (ply back to 0 afterwards).
inline void playmove(const char* text) {
    const Move m = findmove(text);
    checkcondition();
    ASSERT_EQ(makemove(m), 1) << text;
    ply = 0;
}

// Runs think with the given output style, returning its output lines.
inline std::vector<std::string> thinklines(int output_style, int resume, Move* result = nullptr) {
    ::testing::internal::CaptureStdout();
    const Move m = think(output_style, resume);
    fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();
    if (result) *result = m;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        lines.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Depth, score and moves of an xboard-style thinking line "d s t n moves".
struct ThinkLine {
    int depth = 0, score = 0, time = 0, nodes = 0;
    std::vector<std::string> moves;
};

inline ThinkLine parseline(const std::string& line) {
    ThinkLine t;
    int used = 0;
    if (sscanf(line.c_str(), "%d %d %d %d%n", &t.depth, &t.score, &t.time, &t.nodes, &used) != 4) return t;
    std::string rest = line.substr(size_t(used));
    size_t p = 0;
    while (p < rest.size()) {
        while (p < rest.size() && rest[p] == ' ') p++;
        size_t q = rest.find(' ', p);
        if (q == std::string::npos) q = rest.size();
        if (q > p) t.moves.push_back(rest.substr(p, q - p));
        p = q;
    }
    return t;
}
