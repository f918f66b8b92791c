// The move list of the position on the board (ply 0), for every caller
// that asks what can be played there: the protocol loops, the game-end
// test, the root search and the move reader.
#pragma once

#include "board/movegen.h"
#include "position/position.h"

struct MoveList {
    Move move[MAX_MOVES_PER_PLY];
    int count;
};

enum RootMoveKind {
    ROOT_GENERATED,  // every move the generator gives
    ROOT_LEGAL,      // only the legal ones
};

// Sets ply to 0, records the check and pin records of ply 0, generates its
// moves and fills `list` with them in generation order: all of them, or
// (ROOT_LEGAL) those that makemove accepts, a move onto a king never.
// The position is unchanged; ply 0's move list holds the generated moves.
void rootmoves(MoveList& list, RootMoveKind kind);

// 1 when m is in the list (whole words compared).
bool listed(const MoveList& list, Move m);
