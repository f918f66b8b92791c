// Coordinate move notation (e2e4, e7e8q, e1g1).
#pragma once

#include "position/position.h"

// Text of m in a static buffer that the next call overwrites.
const char* movetext(Move m);

// The generated move of the current position that the text names, or 0.
// Sets ply to 0 and regenerates ply 0's list.
Move parsemove(const char* text);
