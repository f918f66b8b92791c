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
#include "board/tables.h"
#include "board/zobrist.h"
#include "config/options.h"
#include "eval/eval.h"
#include "position/fen.h"
#include "position/position.h"

namespace {

const char* const SUITE[] = {
    "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - ",
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - ",
    "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - - ",
    "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - ",
    "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - ",
    "2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w - - ",
    "1nk1r1r1/pp2n1pp/4p3/q2pPp1N/b1pP1P2/B1P2R2/2P1B1PP/R2Q2K1 w - - ",
    "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - - ",
    "2kr1bnr/pbpq4/2n1pp2/3p3p/3P1P1B/2N2N1Q/PPP3PP/2KR1B1R w - - ",
    "3rr1k1/pp3pp1/1qn2np1/8/3p4/PP1R1P2/2P1NQPP/R1B3K1 b - - ",
    "2r1nrk1/p2q1ppp/bp1p4/n1pPp3/P1P1P3/2PBB1N1/4QPPP/R4RK1 w - - ",
    "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - - ",
    "r2q1rk1/4bppp/p2p4/2pP4/3pP3/3Q4/PP1B1PPP/R3R1K1 w - - ",
    "rnb2r1k/pp2p2p/2pp2p1/q2P1p2/8/1Pb2NP1/PB2PPBP/R2Q1RK1 w - - ",
    "2r3k1/1p2q1pp/2b1pr2/p1pp4/6Q1/1P1PP1R1/P1PN2PP/5RK1 w - - ",
    "r1bqkb1r/4npp1/p1p4p/1p1pP1B1/8/1B6/PPPN1PPP/R2Q1RK1 w kq - ",
    "r2q1rk1/1ppnbppp/p2p1nb1/3Pp3/2P1P1P1/2N2N1P/PPB1QP2/R1B2RK1 b - - ",
    "r1bq1rk1/pp2ppbp/2np2p1/2n5/P3PP2/N1P2N2/1PB3PP/R1B1QRK1 b - - ",
    "3rr3/2pq2pk/p2p1pnp/8/2QBPP2/1P6/P5PP/4RRK1 b - - ",
    "r4k2/pb2bp1r/1p1qp2p/3pNp2/3P1P2/2N3P1/PPP1Q2P/2KRR3 w - - ",
    "3rn2k/ppb2rpp/2ppqp2/5N2/2P1P3/1P5Q/PB3PPP/3RR1K1 w - - ",
    "2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - - ",
    "r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq - ",
    "r2qnrnk/p2b2b1/1p1p2pp/2pPpp2/1PP1P3/PRNBB3/3QNPPP/5RK1 w - -",
};
constexpr int SUITE_SIZE = sizeof SUITE / sizeof SUITE[0];

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void setup(const char* fen) {
    setupfen(fen);
    ply = 0;
    history_len = 0;
    move_end[-1] = 0;
    phase[WHITE] = int8_t(gamephase(WHITE));
    phase[BLACK] = int8_t(gamephase(BLACK));
}

// Makes every legal move of every suite position `rounds` times, and
// evaluates each child once when `evaluate`.  Returns the children visited.
int64_t walk(int rounds, bool evaluate, int64_t* checksum) {
    int64_t children = 0;
    for (int r = 0; r < rounds; r++) {
        for (const char* fen : SUITE) {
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
    readoptions();
    initzobrist();
    inittables();

    // 1. The same position over and over.
    int64_t checksum = 0;
    double total = 0;
    for (const char* fen : SUITE) {
        setup(fen);
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < repeats; i++) checksum += eval(0);
        total += seconds_since(t0);
    }
    const double evals = double(repeats) * SUITE_SIZE;
    printf("repeated: %.0f evaluations in %.3f s: %.2f million per second (%.0f ns each)\n", evals, total,
           evals / total / 1e6, total / evals * 1e9);

    // 2. Each child of each suite position once per round.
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
