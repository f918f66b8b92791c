// Start-up, console loop and shutdown.
#pragma once

inline constexpr const char* VERSION = "3.0 QZ";

// Start-up steps 1..8 (streams, options, keys, tables, allocations, banner).
void startup();

// The console loop; returns when the program should shut down.
void consoleloop();

// Frees the tables.
void shutdown();
