// Speed of the static evaluation: full evaluations per second (cache off,
// eval(0)) over the middlegame positions of the testing mode's node-count
// suite.  Two figures: the same position evaluated many times in a row, and
// every position one legal move away from a suite position, evaluated once
// each (the make/unmake walk is timed alone and taken off).  Run it in a
// directory holding option.ini and zobrist.dat (the build's testrun
// directory, for example).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/setup.h"
#include "eval/eval.h"
#include "position/fen.h"
#include "position/position.h"
#include "position/suite.h"
#include "search/startup.h"

namespace {

constexpr int SUITE_SIZE = ORDER_SUITE_SIZE;

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void setup(const char* fen) {
    setupfen(fen);
    resetstacks();
    setphases();
}

// Makes every legal move of every suite position `rounds` times, and
// evaluates each child once when `evaluate`.  Returns the children visited.
int64_t walk(int rounds, bool evaluate, int64_t* checksum) {
    int64_t children = 0;
    for (int r = 0; r < rounds; r++) {
        for (const char* fen : order_suite) {
            setup(fen);
            genmoves();
            checkcondition();
            for (int i = move_end[-1]; i < move_end[0]; i++) {
                if (!makemove(move_stack[i].move)) continue;
                children++;
                if (evaluate) *checksum += eval(0);
                unmakemove();
            }
        }
    }
    return children;
}

}  // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? atoi(argv[1]) : 100000;
    startengine("option.ini", START_KEY_FILE);

    // The same position over and over.
    int64_t checksum = 0;
    double total = 0;
    for (const char* fen : order_suite) {
        setup(fen);
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < repeats; i++) checksum += eval(0);
        total += seconds_since(t0);
    }
    const double evals = double(repeats) * SUITE_SIZE;
    printf("repeated: %.0f evaluations in %.3f s: %.2f million per second (%.0f ns each)\n", evals, total,
           evals / total / 1e6, total / evals * 1e9);

    // Each child of each suite position once per round.
    const int rounds = repeats / 40 > 0 ? repeats / 40 : 1;
    auto t0 = std::chrono::steady_clock::now();
    int64_t children = walk(rounds, false, &checksum);
    double bare = seconds_since(t0);
    t0 = std::chrono::steady_clock::now();
    walk(rounds, true, &checksum);
    double full = seconds_since(t0);
    double net = full - bare;
    printf("varied:   %lld evaluations in %.3f s (walk %.3f s taken off): %.2f million per second (%.0f ns each)\n",
           (long long)children, net, bare, double(children) / net / 1e6, net / double(children) * 1e9);
    printf("checksum %lld\n", (long long)checksum);
    return 0;
}
