// Iterative deepening, thinking output and the new-game reset.
#pragma once

#include "position/position.h"

extern int max_depth;              // deepest iteration think may start
extern int iteration_depth;        // depth of the iteration under way
extern uint8_t follow_pv;          // the picker tries prev_pv first while set
extern Move pv[MAX_PLY][MAX_PLY];  // triangular principal variation
extern int pv_length[MAX_PLY];
extern Move prev_pv[MAX_PLY];  // root line of the last completed iteration
// A search ends after the iteration that proves a mate in this many moves
// or fewer (UCI "go mate"); 0 for none.
extern int mate_goal;

// Row ply of the principal variation becomes m followed by row ply + 1
// (the line the child node just found).
inline void updatepv(Move m) {
    pv[ply][ply] = m;
    const int len = pv_length[ply + 1];
    for (int j = ply + 1; j < len; j++) pv[ply][j] = pv[ply + 1][j];
    pv_length[ply] = len;
}

// The thinking output of think.
enum OutputStyle {
    OUTPUT_SILENT = 0,   // none
    OUTPUT_XBOARD = 1,   // xboard thinking lines
    OUTPUT_CONSOLE = 2,  // console thinking lines under a header
    OUTPUT_UCI = 3,      // UCI info lines
};

// output_style is an OutputStyle; resume = 1 continues an interrupted
// search of the same position.
Move think(int output_style, int resume);

// The game history and depth limit afresh, the tables kept.
void resetline();
void resetsearch();
