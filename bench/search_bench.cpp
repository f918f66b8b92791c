// Search speed: nodes per second of the fixed-depth search of the bench
// position, with the transposition table and the evaluation cache as the
// option file sets them.  Run it in a directory holding option.ini and
// zobrist.dat (the test directory build/testrun), or pass that directory.
//
//   search_bench [directory] [depth] [runs]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "board/setup.h"
#include "eval/cache.h"
#include "position/fen.h"
#include "position/suite.h"
#include "search/clock.h"
#include "search/hash.h"
#include "search/startup.h"
#include "search/think.h"

int main(int argc, char** argv) {
    if (argc > 1 && chdir(argv[1]) != 0) {
        perror(argv[1]);
        return 1;
    }
    const int depth = argc > 2 ? std::atoi(argv[2]) : 8;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
    startengine("option.ini", START_KEY_FILE | START_ALLOCATE);

    double best = 0;
    for (int r = 0; r < runs; r++) {
        setupfen(BENCH_POSITION);
        resetsearch();
        max_depth = depth;
        time_per_move = 100000000;
        time_mode = TIME_MOVES;
        const uint32_t t0 = getms();
        think(OUTPUT_SILENT, 0);
        const uint32_t ms = getms() - t0;
        const double nps = ms ? 1000.0 * nodes / ms : 0;
        if (nps > best) best = nps;
        printf("depth %d: %llu nodes in %u ms, %.0f nodes per second\n", depth, (unsigned long long)nodes, ms, nps);
    }
    printf("best: %.0f nodes per second\n", best);
    freehash();
    freecache();
    return 0;
}
