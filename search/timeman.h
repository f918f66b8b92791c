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

extern int time_per_move;        // the hard limit: the budget of one search, milliseconds
extern int soft_time_per_move;   // the soft limit: past it a search starts no new iteration (read
                                 // only when below the hard limit: the time manager's)
extern uint32_t soft_stop_time;  // getms at which the soft limit falls (set with stop_time)
extern int time_mode;            // a TimeMode
extern uint64_t node_limit;      // the search ends when its node count reaches it; 0 none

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

// The time manager of a game on a clock (the [Search] key time_manager;
// at 0 the fixed shares above): a budget from the time left, the moves to
// the next control and the increment.
struct MoveBudget {
    int soft;  // ms: no new iteration after it
    int hard;  // ms: the search ends
};

// The budget of one move with `clock_ms` on the clock, `increment_ms` added
// after each move and `moves_to_go` moves to the next control (0 when the
// control has no move count): the time left less a reserve (50 ms and a
// twentieth) over the moves to go plus one (30 without a move count), plus
// three quarters of the increment, at most the time left less the reserve.
// The soft limit is half of it, the hard limit three times it, at most the
// time left less the reserve: on a nearly empty clock both are 0 and the
// move comes at once.
MoveBudget movebudget(int64_t clock_ms, int64_t increment_ms, int moves_to_go);

// A UCI ponder search whose move was played ("ponderhit"): from now on it
// runs on the engine's clock, whose budget starts at this moment.
void startponderhit();
