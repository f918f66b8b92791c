// The UCI protocol loop, the engine's second protocol beside xboard.
#pragma once

#include <cstdint>

#include "protocol/uciinput.h"

extern int uci_hash_mb;  // size of the transposition table now allocated, MB (10^6 bytes); 0 none
extern int uci_ponder;   // the Ponder option now applied

// Asked just before each "bestmove" is printed, with the move (0 for
// "0000") and the key of the position its "go" was read in; null normally.
// The fuzz target checks there that the move is legal in that position.
extern void (*uci_bestmove_check)(uint32_t move, uint64_t go_key);

// Runs until "quit" or end of input.  The console's word "uci" has already
// been read: the loop answers it first.
void uciloop();

// The parts of the loop, for the loop itself and for tests.
// ucistart: initial position, fresh search state, option defaults, then the
//   answer to "uci" (the id lines, the options and "uciok").
// ucicommand: acts on one input line (a search included); 1 when the loop
//   must end.
// uciprepare: reads the words after "go" into `limits` and has the time
//   manager set the search's limits from them; 0, after an "info string",
//   when a word is malformed (the others are still read, and the search is
//   then one ply deep).
void ucistart();
int ucicommand(const char* line);
int uciprepare(const char* go_args);
