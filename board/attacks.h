// Attack and check detection.
#pragma once

#include "position/position.h"

// Written by checkcondition for the side to move at the current ply.
extern int in_check[2][MAX_PLY];         // 0, or the number of checks found (at most 2)
extern int check_or_pin_count[MAX_PLY];  // checks plus pinned pieces; non-zero: makemove tests legality

// 1 when a piece or pawn of `colour` attacks `square`.
int attacked(int square, int colour);

// 1 when the king of `colour` is attacked by the other colour.
int kingattacked(int colour);

// Records in_check[side][ply] and check_or_pin_count[ply].
void checkcondition();
