// Time control and input polling.
#pragma once

#include <cstdint>

#include "search/timeman.h"

extern uint32_t start_time;  // getms at the start of think
extern uint32_t stop_time;   // start_time + time_per_move
extern uint8_t stop_search;  // raised when a search must end
extern uint8_t pondering;    // 1 while the xboard loop runs a ponder search

// The protocol loop's look at its input during a search; 1 when the search
// must end.  The UCI loop installs it for its searches, and the stop test
// asks it at every node.  Null otherwise: a search on the engine's own time
// never looks at its input.
extern int (*search_poll)();
// 1 while the UCI loop searches: the clock and the node limit end no search
// before its first iteration is complete (every "go" gets a searched move).
extern uint8_t whole_first_iteration;

// Wall-clock milliseconds on a steady clock, modulo 2^32.
uint32_t getms();

// 1 when standard input has data waiting, without waiting.
int inputready();

// 1 when the search must stop now.
int stopcheck();
