// Pseudo-legal move generation onto the shared move stack.
#pragma once

#include "position/position.h"

struct MoveEntry {
    Move move;
    int score;          // ordering score given at generation
    int history_score;  // filled by the move picker
};

// Room for the lists of all plies alive at once: every ply may hold the
// largest pseudo-legal list a set-up position can produce.
constexpr int MAX_MOVES_PER_PLY = 512;
constexpr int MOVE_STACK_SIZE = MAX_PLY * MAX_MOVES_PER_PLY;

extern MoveEntry move_stack[MOVE_STACK_SIZE];

// move_end[p] is one past the last entry of ply p's list; move_end[-1] is 0.
extern int move_end_storage[MAX_PLY + 1];
inline constexpr int* move_end = &move_end_storage[1];

// Append all pseudo-legal moves (genmoves) or the captures, en passant and
// queen promotions (gencaptures) of side at the current ply.
void genmoves();
void gencaptures();
