// The engine's start-up: the options, the Zobrist keys, the computed tables
// and the two allocated tables, in that order.
#pragma once

// What a start-up does besides reading the options and building the tables.
enum StartFlags {
    START_KEY_FILE = 1,     // the keys of "zobrist.dat" (the file made when missing)
    START_MEMORY_KEYS = 2,  // fixed keys made in memory, no progress messages
    START_ALLOCATE = 4,     // the transposition table and the evaluation cache, as the options ask
};

// Reads the options from `option_file`, then makes the keys as `flags` say
// (START_KEY_FILE or START_MEMORY_KEYS), builds the tables, which need the
// options, and with START_ALLOCATE allocates the two tables the options ask
// for.
void startengine(const char* option_file, int flags);
