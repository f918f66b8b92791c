// Helpers shared by the board tests: set-up with the search's reset, a
// snapshot of the whole position, and move counting.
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
#include "tests/support/support.h"

// What resetsearch does to the board's state after a set-up.
inline void resetboardstate() {
    ply = 0;
    history_len = 0;
    fifty_count = 0;
    nodes = 0;
    move_end[-1] = 0;
}

// Sets up the record (which must be accepted) and resets the counters.
inline void setup(const char* fen) {
    ASSERT_EQ(setupfen(fen), 1) << fen << ": " << (fen_error ? fen_error : "");
    resetboardstate();
}

// Every field of the position.
struct Snapshot {
    BoardCell cells[256];
    PieceSlot lists[2][16];
    uint8_t pawn_slots[2];
    Bitboard occ[2], pawns[2];
    int mat[2];
    uint8_t counts[2][8];
    int side_, xside_, fifty, ply_, history;
    uint8_t rights, castled_, ep;
    uint64_t key;

    static Snapshot take() {
        Snapshot s;
        std::memcpy(s.cells, board, sizeof board);
        std::memcpy(s.lists, piece_list, sizeof piece_list);
        std::memcpy(s.pawn_slots, first_pawn_slot, sizeof first_pawn_slot);
        std::memcpy(s.occ, occupied_bb, sizeof occupied_bb);
        std::memcpy(s.pawns, pawn_bb, sizeof pawn_bb);
        std::memcpy(s.mat, material, sizeof material);
        std::memcpy(s.counts, piece_count, sizeof piece_count);
        s.side_ = side;
        s.xside_ = xside;
        s.fifty = fifty_count;
        s.ply_ = ply;
        s.history = history_len;
        s.rights = castle_rights;
        s.castled_ = castled;
        s.ep = ep_square;
        s.key = hash_key;
        return s;
    }
    // Piece list entries that are not present may keep stale squares.
    bool operator==(const Snapshot& o) const {
        for (int c = 0; c < 2; c++)
            for (int i = 0; i < 16; i++) {
                if (lists[c][i].present != o.lists[c][i].present) return false;
                if (lists[c][i].present && lists[c][i].square != o.lists[c][i].square) return false;
            }
        return std::memcmp(cells, o.cells, sizeof cells) == 0 &&
               std::memcmp(pawn_slots, o.pawn_slots, sizeof pawn_slots) == 0 &&
               std::memcmp(occ, o.occ, sizeof occ) == 0 && std::memcmp(pawns, o.pawns, sizeof pawns) == 0 &&
               std::memcmp(mat, o.mat, sizeof mat) == 0 && std::memcmp(counts, o.counts, sizeof counts) == 0 &&
               side_ == o.side_ && xside_ == o.xside_ && fifty == o.fifty && ply_ == o.ply_ &&
               history == o.history && rights == o.rights && castled_ == o.castled_ && ep == o.ep && key == o.key;
    }
};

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
