// The xboard (CECP) protocol loop.
#pragma once

#include "position/position.h"

extern int engine_side;        // colour the engine plays; -1 none; -2 ponder armed
extern int post;               // 1: thinking lines in xboard style
extern Move predicted_move;    // reply the engine expects
extern int saved_engine_side;  // engine_side before it became -2
extern int ponder_hit;         // the opponent played predicted_move
extern int moves_per_control;

// Runs until "quit" or end of input.
void xboardloop();
