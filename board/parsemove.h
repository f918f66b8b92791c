// Reading coordinate move notation against the generated moves.
#pragma once

#include "position/notation.h"
#include "position/position.h"

// The generated move of the current position that the text names, or 0.
// Sets ply to 0 and regenerates ply 0's list.
Move parsemove(const char* text);
