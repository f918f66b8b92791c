// Time control and input polling.
#pragma once

#include <cstdint>

extern uint32_t start_time;  // getms at the start of think
extern uint32_t stop_time;   // start_time + time_per_move
extern int time_per_move;    // budget of one search, milliseconds
// How the budget was set; only a fixed time per move reads the clock at
// every node, the others every 1024 nodes.
enum TimeMode {
    TIME_MOVES = 0,       // "level" with a number of moves
    TIME_WHOLE_GAME = 1,  // "level" with 0 moves: the "time" command updates the budget
    TIME_FIXED = 2,       // a fixed time per move ("st")
};
extern int time_mode;        // a TimeMode
extern uint8_t stop_search;  // raised when a search must end
extern uint8_t pondering;    // 1 while the xboard loop runs a ponder search

// The UCI loop's look at its input, its node limit and its clock during a
// search; 1 when the search must end.  The UCI loop installs it for its
// searches, which run with time_mode TIME_FIXED, and the stop test then asks it at
// every node in place of the fixed time's clock reading.  Null outside UCI
// mode: a search on the engine's own time never looks at its input, and
// the other time modes do not even look at the hook.
extern int (*search_poll)();

// Wall-clock milliseconds on a steady clock, modulo 2^32.
uint32_t getms();

// 1 when standard input has data waiting, without waiting.
int inputready();

// 1 when the search must stop now.
int stopcheck();
