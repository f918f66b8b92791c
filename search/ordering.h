// The staged move picker and its learning tables.
#pragma once

#include <cstdint>

#include "position/position.h"

struct KillerSlot {
    Move killer1;
    Move killer2;
    int count1;
    int count2;
};

extern uint8_t pick_stage[MAX_PLY];
extern int pick_next[MAX_PLY];
extern Move pv_move_tried[MAX_PLY];
extern int history[256][256];
extern Move countermove[64][64][256];
extern KillerSlot killers[MAX_PLY];

// Next move of the node at ply, or 0.
Move nextmove(int hash_hit, uint32_t bucket, int slot);

// Feeds history, countermove and killers from a move that raised alpha or cut off.
void updatehistory(Move move, int depth);
