// Start-up, console loop and shutdown.
#pragma once

inline constexpr const char* VERSION = "3.0 QZ";

// Start-up steps 1..8 (streams, options, keys, tables, allocations, banner).
void startup();

// Reads one whitespace-delimited word from standard input into `word`
// (`size` bytes with the NUL).  A word longer than the buffer is read to its
// end and comes back empty, so it matches no command.  0 at end of input.
int readword(char* word, int size);

// The console loop; returns when the program should shut down.
void consoleloop();

// Frees the tables.
void shutdown();
