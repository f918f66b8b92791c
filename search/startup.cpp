// The engine's start-up, shared by the program, its tests, benchmarks,
// fuzz targets and tuner.
#include "search/startup.h"

#include <cstdint>
#include <cstdlib>

#include "board/tables.h"
#include "board/zobrist.h"
#include "config/options.h"
#include "eval/cache.h"
#include "position/position.h"
#include "search/hash.h"

// Keys from a fixed seed, without the key file: the same keys every run.
static void memorykeys() {
    srand(1);
    uint64_t* key = &zobrist_piece[0][0][0];
    for (int n = 0; n < 2 * 8 * 64; n++) key[n] = rand64();
    for (int i = 0; i < 64; i++) zobrist_ep[i] = zobrist_piece[BLACK][0][i];
    for (int i = 0; i < 16; i++) zobrist_castle[i] = zobrist_piece[WHITE][0][i];
    zobrist_side = zobrist_piece[WHITE][0][20];
}

void startengine(const char* option_file, int flags) {
    readoptionsfrom(option_file);
    if (flags & START_MEMORY_KEYS) {
        verbose = 0;
        memorykeys();
    }
    if (flags & START_KEY_FILE) initzobrist();
    inittables();
    if (flags & START_ALLOCATE) {
        if (use_transposition) allochash();
        if (use_evaluation_cache) alloccache();
    }
}
