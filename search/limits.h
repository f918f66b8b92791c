// What the interface asked of the next search.  The protocol loops only
// parse their commands into this record; the time manager (timeman.h)
// turns it into the search's limits.
#pragma once

#include <cstdint>

struct Limits {
    int depth;         // deepest iteration ("sd", "go depth"); 0: none
    uint64_t nodes;    // nodes ("go nodes"); 0: none
    int movetime;      // a fixed time for this move, ms ("st", "go movetime"); -1: none
    int time, otime;   // the engine's and the opponent's clock as last reported, ms; -1: not reported
    int inc, oinc;     // what each clock gains per move, ms
    int movestogo;     // moves the clock must last until the next control: UCI's moves to go, or the
                       // moves per control of xboard's "level" (not counted down); 0: the rest of the
                       // game; -1: no control given
    int base;          // xboard's "level": the time of a control, ms, which a control with moves
                       // divides instead of the clock; -1: none (the clock is divided)
    uint8_t infinite;  // search until the interface says stop
    uint8_t ponder;    // a search on the opponent's time that has no clock until the ponder hit
};

// Nothing asked: no depth, node or time limit, no clock, no control.
constexpr Limits NO_LIMITS = {0, 0, -1, -1, -1, 0, 0, -1, -1, 0, 0};

// The record of the protocol loop that runs.  The xboard loop keeps it from
// command to command; the UCI loop fills it afresh for every "go".
extern Limits limits;
