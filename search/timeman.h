// The time manager of a game on a clock (the [Search] key time_manager):
// a budget from the time left, the moves to the next control and the
// increment, as a soft limit that ends the deepening between iterations and
// a hard limit that ends a search.  With the key at 0 the protocols keep
// their fixed shares of the clock and no soft limit is set.
#pragma once

#include <cstdint>

// Milliseconds after the start of a search (or of a ponder hit) past which
// no new iteration starts; 0: every iteration may start.  Set by the
// protocol around one search, read by the deepening.
extern int soft_time_per_move;
extern uint32_t soft_stop_time;  // getms at which the soft limit falls, while one is set

struct MoveBudget {
    int soft;  // ms: no new iteration after it
    int hard;  // ms: the search ends
};

// The budget of one move with `clock_ms` on the clock, `increment_ms`
// added after each move and `moves_to_go` moves to the next control (0 when
// the control has no move count).  Never more than the clock holds less a
// reserve for the pipes and the GUI: on a nearly empty clock both limits
// are 0 and the move comes at once.
MoveBudget clockbudget(int64_t clock_ms, int64_t increment_ms, int moves_to_go);
