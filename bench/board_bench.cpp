// Speed of the board mechanics: the move generators on the testing mode's
// perf position, and a perft from the initial position that makes and
// unmakes every move.  Run it in a directory holding option.ini and
// zobrist.dat (the build's testrun directory, for example).
//
//   board_bench [perft depth] [generator rounds]
//
// Rounds 0 leaves out the generator timings (bench/icount.sh counts the
// perft's instructions alone that way).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/setup.h"
#include "position/fen.h"
#include "position/position.h"
#include "search/startup.h"

namespace {

const char* const PERF_FEN = "r2qk2r/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2QK2R w KQkq - 0 1";

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Counts every move made at every level below the current position.  The
// last ply has a loop of its own: there every move made is a leaf, and is
// taken back at once.
uint64_t made = 0;
uint64_t perft(int depth) {
    genmoves();
    checkcondition();
    uint64_t leaves = 0;
    const MoveEntry* const end = &move_stack[move_end[ply]];
    if (depth == 1) {
        for (const MoveEntry* e = &move_stack[move_end[ply - 1]]; e != end; e++) {
            if (!makemove(e->move)) continue;
            leaves++;
            unmakemove();
        }
        made += leaves;
        return leaves;
    }
    for (const MoveEntry* e = &move_stack[move_end[ply - 1]]; e != end; e++) {
        if (!makemove(e->move)) continue;
        made++;
        leaves += perft(depth - 1);
        unmakemove();
    }
    return leaves;
}

}  // namespace

int main(int argc, char** argv) {
    int depth = argc > 1 ? atoi(argv[1]) : 6;
    const int rounds = argc > 2 ? atoi(argv[2]) : 2000000;
    startengine("option.ini", START_KEY_FILE);

    setupfen(PERF_FEN);
    resetstacks();
    uint64_t total = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; i++) {
        ply = 0;
        genmoves();
        total += (uint64_t)move_end[0];
    }
    double s = seconds_since(t0);
    if (rounds > 0)
        printf("genmoves:    %llu moves in %.3f s, %.1f million moves/s\n", (unsigned long long)total, s,
               total / s / 1e6);

    setupfen(PERF_FEN);
    resetstacks();
    total = 0;
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 2 * rounds; i++) {
        ply = 0;
        gencaptures();
        total += (uint64_t)move_end[0];
    }
    s = seconds_since(t0);
    if (rounds > 0)
        printf("gencaptures: %llu moves in %.3f s, %.1f million moves/s\n", (unsigned long long)total, s,
               total / s / 1e6);

    setupfen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    resetstacks();
    made = 0;
    t0 = std::chrono::steady_clock::now();
    uint64_t leaves = perft(depth);
    s = seconds_since(t0);
    printf("perft %d:     %llu leaves, %llu moves made in %.3f s, %.1f million moves/s\n", depth,
           (unsigned long long)leaves, (unsigned long long)made, s, made / s / 1e6);
    return 0;
}
