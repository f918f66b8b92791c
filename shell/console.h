// Start-up, console loop and shutdown.
#pragma once

#include "config/version.h"

// Brings the engine up: unbuffered streams, the start-up message, the
// options, the keys, the tables, the two allocations and the banner.
void startup();

// Reads one whitespace-delimited word from standard input into `word`
// (`size` bytes with the NUL).  A word longer than the buffer is read to its
// end and comes back empty, so it matches no command.  0 at end of input.
int readword(char* word, int size);

// The console loop; returns when the program should shut down.
void consoleloop();

// Frees the tables.
void shutdown();
