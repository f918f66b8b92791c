// The staged move picker and its learning tables.
#pragma once

#include <cstdint>

#include "board/tables.h"
#include "position/position.h"
#include "search/plystack.h"

// The picker's stages, in the order it goes through them.
enum PickStage : uint8_t {
    PICK_GENERATE = 0,       // generate the moves; the remembered line's move
    PICK_HASH = 1,           // the hash move
    PICK_HASH_AFTER_PV = 2,  // the hash move, unless the line's move was it
    PICK_CAPTURES = 3,       // captures that do not lose material, best first
    PICK_COUNTERMOVE = 4,    // the countermove of the opponent's last move
    PICK_KILLER1 = 5,
    PICK_KILLER2 = 6,
    PICK_SCORE_HISTORY = 7,  // every remaining move gets its history value
    PICK_BY_HISTORY = 8,     // the remaining moves by history value
};
// The picker's state at each ply (pick_stage, pick_next, pv_move_tried)
// and the killers live in the ply's PlyRecord.
// The history table of quiet moves, by the square_index of their from- and
// to-squares (16 KB).
extern int history[64][64];
// The countermove table answers a move by its from- and to-square (by
// square_index) and its kind: the flags byte, of which the generators make
// only twelve values; each has its own entry and any other byte shares the
// last one.  256 KB, so that clearing it and looking into it stay cheap.
constexpr int COUNTERMOVE_KINDS = 16;
struct CountermoveKinds {
    uint8_t of[256];  // flags byte -> entry
};
constexpr CountermoveKinds countermovekinds() {
    constexpr int generated[] = {
        0,             // quiet piece move
        FLAG_CAPTURE,  // piece capture
        FLAG_CASTLE_K,
        FLAG_CASTLE_Q,  // castling
        FLAG_KING,
        FLAG_KING | FLAG_CAPTURE,  // king moves
        FLAG_PAWN,
        FLAG_PAWN | FLAG_DOUBLE,             // pawn pushes
        FLAG_PAWN | FLAG_CAPTURE,            // pawn capture
        FLAG_PAWN | FLAG_CAPTURE | FLAG_EP,  // en passant
        FLAG_PAWN | FLAG_PROMOTION,          // promotions
        FLAG_PAWN | FLAG_PROMOTION | FLAG_CAPTURE,
    };
    constexpr int n = sizeof generated / sizeof generated[0];
    static_assert(n < COUNTERMOVE_KINDS);
    CountermoveKinds t{};
    for (int f = 0; f < 256; f++) t.of[f] = uint8_t(n);
    for (int k = 0; k < n; k++) t.of[generated[k]] = uint8_t(k);
    return t;
}
inline constexpr CountermoveKinds COUNTERMOVE_KIND = countermovekinds();
extern Move countermove[64][64][COUNTERMOVE_KINDS];

// The countermove entry of the move `prev`.
inline Move& countermoveof(Move prev) {
    return countermove[square_index[move_from(prev)]][square_index[move_to(prev)]]
                      [COUNTERMOVE_KIND.of[move_flags(prev)]];
}

// The history entry of the quiet move m.
inline int& historyof(Move m) { return history[square_index[move_from(m)]][square_index[move_to(m)]]; }

// Gives each capture of move_stack[start, end) whose ordering score is
// negative (a mover worth more than its victim) its exchange value instead
// when the exchange does not lose: it then counts as a good capture.  The
// losing ones keep their negative scores.
void seeorder(int start, int end);

// Next move of the node at ply, or 0.
Move nextmove(int hash_hit, uint32_t bucket, int slot);

// Feeds history, countermove and killers from a move that raised alpha or cut off.
void updatehistory(Move move, int depth);
