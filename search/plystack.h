// The search's record of each ply: what the node at that ply knows of
// itself, and the move picker's state there.
#pragma once

#include <cstdint>

#include "position/position.h"

// Two quiet moves that cut off or raised alpha at a ply, with how often
// each was confirmed there.
struct KillerSlot {
    Move killer1;
    Move killer2;
    int count1;
    int count2;
};

// The static evaluation of a node that has not evaluated itself.
constexpr int NO_EVAL = -32768;

// The node at one ply.  The position itself is global; the record holds
// what the search keeps per ply beside it, a cache line per ply (found by
// a shift).  How the node was reached and its static evaluation are
// recorded by the full-width search (search and rootsearch) for its own
// nodes and their children; the quiescence search below them records
// nothing here, which keeps its nodes as cheap as they were.  The check and pin records
// (in_check, check_or_pin_count) and the move list ends (move_end) belong
// to the board, and the principal variation rows (pv, pv_length) to the
// iterative deepening.
struct alignas(64) PlyRecord {
    // The move picker (a PickStage, the first entry not handed out yet, and
    // the move its PV stage handed out, 0 if none).
    uint8_t pick_stage;
    int pick_next;
    Move pv_move_tried;
    KillerSlot killers;  // kept from node to node of the ply
    // How the node was reached: the move that led here (0 at the root), and
    // whether it was a null move.
    Move move;
    bool null_move;
    int reduction;    // plies the node's depth was reduced by
    int extensions;   // check extensions on the line to here, this node's own included (kept
                      // only under check_extension_limit; the root's always)
    int static_eval;  // NO_EVAL until the node evaluates itself
};

extern PlyRecord ply_stack[MAX_PLY];

// Records, just after m was made, how the node now at ply was reached.
inline void enterply(Move m) {
    PlyRecord& r = ply_stack[ply];
    r.move = m;
    r.null_move = false;
    r.reduction = 0;
}

// Forgets the killers of every ply (a fresh search).
void clearkillers();
