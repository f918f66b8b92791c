// A copy of the whole position, the game history's keys included, for the
// tests that check that something leaves it as it was or restores it.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "board/makemove.h"
#include "position/position.h"

// Copies the engine's global position into a value, so that a test can call take() before and
// after an operation and compare the two with ==. Nothing is written back to the engine. A new
// field has to be both filled in take() and compared in operator==, or a change in it goes
// unnoticed.
struct Snapshot {
    BoardCell cells[256];
    PieceSlot lists[2][16];
    uint8_t pawn_slots[2];
    Bitboard occ[2], pawns[2], kinds[2][8];
    int mat[2];
    uint8_t counts[2][8];
    // The trailing underscores matter: a member called side would hide the engine's global inside
    // take().
    int side_, xside_, fifty, ply_, history;
    uint8_t rights, castled_, ep;
    uint64_t key;
    std::vector<uint64_t> keys;  // undo_stack[i].key for i < history_len

    static Snapshot take() {
        Snapshot s;
        // The sizes here and below are those of the engine's arrays, so each member must have the
        // same shape as its source; a smaller one would be overrun.
        std::memcpy(s.cells, board, sizeof board);
        std::memcpy(s.lists, piece_list, sizeof piece_list);
        std::memcpy(s.pawn_slots, first_pawn_slot, sizeof first_pawn_slot);
        std::memcpy(s.occ, occupied_bb, sizeof occupied_bb);
        std::memcpy(s.pawns, pawn_bb, sizeof pawn_bb);
        std::memcpy(s.kinds, piece_bb, sizeof piece_bb);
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
        // Only entries below history_len belong to the game: with a length of 3, keys 0 to 2 are
        // copied. The other fields of the undo records are not compared.
        for (int i = 0; i < history_len; i++) s.keys.push_back(undo_stack[i].key);
        return s;
    }
    // Piece list entries that are not present may keep stale squares.
    bool operator==(const Snapshot& o) const {
        // Slots are compared by index, so the same pieces held in a different order make the
        // snapshots unequal.
        for (int c = 0; c < 2; c++)
            for (int i = 0; i < 16; i++) {
                if (lists[c][i].present != o.lists[c][i].present) return false;
                if (lists[c][i].present && lists[c][i].square != o.lists[c][i].square) return false;
            }
        return std::memcmp(cells, o.cells, sizeof cells) == 0 &&
               std::memcmp(pawn_slots, o.pawn_slots, sizeof pawn_slots) == 0 &&
               std::memcmp(occ, o.occ, sizeof occ) == 0 && std::memcmp(pawns, o.pawns, sizeof pawns) == 0 &&
               std::memcmp(kinds, o.kinds, sizeof kinds) == 0 && std::memcmp(mat, o.mat, sizeof mat) == 0 &&
               std::memcmp(counts, o.counts, sizeof counts) == 0 && side_ == o.side_ && xside_ == o.xside_ &&
               fifty == o.fifty && ply_ == o.ply_ && history == o.history && rights == o.rights &&
               castled_ == o.castled_ && ep == o.ep && key == o.key && keys == o.keys;
    }
};
