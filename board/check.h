// Consistency check of the whole position (debug builds with TARVO_CHECKS
// call it after every make and unmake).
#pragma once

// Short description of the first fault found by the last failing positionok.
extern const char* position_fault;

// Recomputes lists, bitboards, material, counts and key from the cells and
// returns 1 when the position's invariants all hold, 0 otherwise (then
// position_fault says which one failed).  Prints nothing.
int positionok();
