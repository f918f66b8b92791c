// Time control and input polling.
#pragma once

#include <cstdint>

extern uint32_t start_time;   // getms at the start of think
extern uint32_t stop_time;    // start_time + time_per_move
extern int time_per_move;     // budget of one search, milliseconds
extern int time_mode;         // 2 fixed time per move (clock read at every node); 0, 1 every 1024 nodes;
                              // TIME_MODE_UCI: search_poll asked at every node
extern uint8_t stop_search;   // raised when a search must end
extern uint8_t pondering;     // 1 while the xboard loop runs a ponder search

// The UCI loop's look at its input, its node limit and its fixed time per
// move during a search; 1 when the search must end.  The stop test calls it
// at every node while time_mode is TIME_MODE_UCI, which only the UCI loop
// sets, so that outside UCI mode a search on the engine's own time never
// looks at its input and pays nothing for the hook.
constexpr int TIME_MODE_UCI = 3;
extern int (*search_poll)();

// Wall-clock milliseconds on a steady clock, modulo 2^32.
uint32_t getms();

// 1 when standard input has data waiting, without waiting.
int inputready();

// 1 when the search must stop now.
int stopcheck();
