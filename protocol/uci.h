// The UCI protocol loop, the engine's second protocol beside xboard.
#pragma once

#include <cstdint>

// The longest line the loop takes: a "position" line of the longest game
// the engine keeps (GAME_HISTORY_LIMIT moves of up to 6 characters) fits.
constexpr int UCI_LINE = 32768;

extern int uci_hash_mb;  // size of the transposition table now allocated, MB (10^6 bytes); 0 none
extern int uci_ponder;   // the Ponder option now applied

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
//   when the words are malformed (nothing then changes).
void ucistart();
int ucicommand(const char* line);
int uciprepare(const char* go_args);
