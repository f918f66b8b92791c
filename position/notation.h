// Coordinate move notation (e2e4, e7e8q, e1g1).
#pragma once

#include "position/position.h"

// Text of m in a static buffer that the next call overwrites.
const char* movetext(Move m);
