// The time manager: from what the interface asked (limits.h), the limits
// of the next search.  The stop test (clock.h) enforces them.
#pragma once

#include <cstdint>

#include "search/limits.h"

// How the budget was set, and so how often the stop test reads the clock.
enum TimeMode {
    TIME_MOVES = 0,       // a clock divided over a number of moves: read every 1024 nodes
    TIME_WHOLE_GAME = 1,  // a clock that must last the game: read every 1024 nodes
    TIME_FIXED = 2,       // a fixed time per move: read at every node
    TIME_NONE = 3,        // no clock: the depth, the node limit or the interface ends the search
};

extern int time_per_move;       // the hard limit: the budget of one search, milliseconds
extern int soft_time_per_move;  // the soft limit: past it a search would start no new iteration;
                                // equal to the hard limit for now, and not yet read
extern int time_mode;           // a TimeMode
extern uint64_t node_limit;     // the search ends when its node count reaches it; 0 none

// Sets max_depth, node_limit, time_per_move, soft_time_per_move and
// time_mode for the next search from `limits`.  The clock rules, before
// the reserve:
//   a fixed time (movetime)         that time, read at every node;
//   a control with moves            its time (base, else the clock) / (moves + 1);
//   a control for the whole game    the clock (else base) / 30;
//   infinite, ponder, or no control no clock when a depth or node limit or the
//                                   interface ends the search; with none of
//                                   them a budget of 0 (no time was given).
// On the engine's own time a reported clock keeps a reserve (see
// CLOCK_RESERVE_MS); a ponder search of the xboard loop (pondering) runs on
// the opponent's time and keeps none.
void setsearchlimits();

// A UCI ponder search whose move was played ("ponderhit"): from now on it
// runs on the engine's clock, whose budget starts at this moment.
void startponderhit();
