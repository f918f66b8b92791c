// The xboard (CECP) protocol loop.
#pragma once

#include <cstdio>

#include "position/position.h"

// engine_side besides BLACK and WHITE.
constexpr int NO_ENGINE_SIDE = -1;  // the engine only records the moves
constexpr int PONDER_ARMED = -2;    // waiting for the opponent's reply with a ponder search armed

extern int engine_side;        // colour the engine plays, NO_ENGINE_SIDE or PONDER_ARMED
extern int post;               // 1: thinking lines in xboard style
extern Move predicted_move;    // reply the engine expects
extern int saved_engine_side;  // engine_side before it became PONDER_ARMED
extern int ponder_hit;         // the opponent played predicted_move
extern Move hint_move;         // the reply the last own search expects, for "hint"; 0 none

// Runs until "quit" or end of input.
void xboardloop();

// The parts of the loop, for the loop itself and for tests.
// xboardstart: initial position, fresh search state, flags (prints "\n").
// xboardturn: the engine's own search and move, or a ponder search, when one
//   is due; 1 when it searched (the loop then asks again), 0 otherwise.
// xboardcommand: acts on one input line; 1 when the loop must end.
void xboardstart();
int xboardturn();
int xboardcommand(const char* line);
// readxboardline: one line of at most 255 characters into line[256]; 0 at
//   end of input, 2 when the line was longer (the rest is read and dropped).
int readxboardline(char* line, FILE* in);
