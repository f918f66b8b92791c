// Helpers shared by the board tests: set-up with the reset that follows
// every set-up, perft counts (one of them checked against snapshots of the
// whole position), and the output of a call.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/check.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/setup.h"
#include "position/fen.h"
#include "position/position.h"
#include "tests/support/snapshot.h"
#include "tests/support/support.h"

// Sets up the record (which must be accepted) and resets the counters.
inline void setup(const char* fen) {
    ASSERT_EQ(setupfen(fen), 1) << fen << ": " << (fen_error ? fen_error : "");
    resetstacks();
}

// Leaf count of a perft of `depth` (>= 1) plies.
inline uint64_t perft(int depth) {
    genmoves();
    checkcondition();
    uint64_t n = 0;
    for (int i = move_end[ply - 1]; i < move_end[ply]; i++) {
        if (!makemove(move_stack[i].move)) continue;
        n += depth == 1 ? 1 : perft(depth - 1);
        unmakemove();
    }
    return n;
}

// The same count, checking around every make and unmake that the position
// is consistent and comes back exactly as it was.
inline uint64_t checkedperft(int depth) {
    genmoves();
    checkcondition();
    uint64_t n = 0;
    for (int i = move_end[ply - 1]; i < move_end[ply]; i++) {
        Snapshot before = Snapshot::take();
        if (!makemove(move_stack[i].move)) {
            EXPECT_TRUE(Snapshot::take() == before) << "refused move changed the position";
            continue;
        }
        EXPECT_EQ(positionok(), 1) << position_fault;
        n += depth == 1 ? 1 : checkedperft(depth - 1);
        unmakemove();
        EXPECT_TRUE(Snapshot::take() == before) << "unmakemove did not restore the position";
        if (::testing::Test::HasFailure()) return n;
    }
    return n;
}

// Everything f prints on standard output.
template <class F>
std::string output_of(F f) {
    fflush(stdout);
    ::testing::internal::CaptureStdout();
    f();
    fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

// The moves of the current ply's list.
inline std::vector<MoveEntry> listed() {
    return std::vector<MoveEntry>(move_stack + move_end[ply - 1], move_stack + move_end[ply]);
}
