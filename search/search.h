// Alpha-beta, quiescence and root search.
#pragma once

#include <cstdint>

#include "board/movegen.h"
#include "position/position.h"

struct RootMove {
    Move move;
    int score;       // quiescence score from the root side's view
    uint32_t nodes;  // nodes of the move's subtree in the last root search reaching it
};

extern RootMove root_moves[MAX_MOVES_PER_PLY];
extern int root_count;

int search(int alpha, int beta, int depth);
int quiesce(int alpha, int beta, int qdepth);

void buildrootlist();
int rootsearch(int alpha, int beta, int depth);
void sortrootlist();
