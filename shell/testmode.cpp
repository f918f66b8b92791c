// The console's testing mode: generator speed, perft counts, the in-check
// and pin answers, the static evaluation, the search benchmark and the
// node-count suite, each on built-in positions.
#include "board/setup.h"
#include "shell/testmode.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/eval.h"
#include "position/fen.h"
#include "position/position.h"
#include "search/clock.h"
#include "search/think.h"
#include "shell/display.h"

static const char* const EVAL_RECORD = "2rq1rk1/pb2bppp/1pn1p3/2p5/3P4/P1PBPN2/1B2QPPP/3R1RK1 w - - 0 1";
static const char* const CHECK_RECORDS[2] = {
    "1k1r4/pp1b1R2/3qp1pp/8/3B4/4Q3/PPP2B2/3K4 w - - 0 1",
    "1k1r4/pp1b1R2/3qp1pp/8/3B4/3Q4/PPP2B2/3K4 w - - 0 1",
};
static const char* const CHECK_DESCRIPTIONS[2] = {
    "In this position white king is under x attack\n",
    "In this position white king is not under x attack\n",
};
static const char* const PERF_RECORD = "r2qk2r/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2QK2R w KQkq - 0 1";
static const char* const BENCH_RECORD = "r2q1rk1/1ppnbppp/p2p1nb1/3Pp3/2P1P1P1/2N2N1P/PPB1QP2/R1B2RK1 b - - ";

// The positions of "order", searched in this order.
const char* const order_suite[ORDER_SUITE_SIZE] = {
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

// A command's own position: set-up, fresh search state, diagram.
static void setup(const char* record) {
    if (record == nullptr)
        setupinitial();
    else
        setupfen(record);
    resetsearch();
    showboard();
}

// Static evaluation of the eval position, from the side to move's view.
static void evalcommand() {
    setup(EVAL_RECORD);
    showbitboards();
    phase[WHITE] = int8_t(gamephase(WHITE));
    phase[BLACK] = int8_t(gamephase(BLACK));
    printf("eval %d\n", eval(0));
}

// The in-check and legality-test answers on a pin and on a shielded line.
static void checkcommand() {
    for (int i = 0; i < 2; ++i) {
        setup(CHECK_RECORDS[i]);
        fputs(CHECK_DESCRIPTIONS[i], stdout);
        fputs("Tarvo saies:\n", stdout);
        checkcondition();
        fputs(in_check[side][ply] ? "king is in check\n" : "king is not in check\n", stdout);
        fputs(check_or_pin_count[ply] ? "do legality test in makemove\n" : "No legality test in makemove\n",
              stdout);
    }
}

// Times `calls` runs of a generator at ply 0 and prints the moves listed and
// the speed; `what` names the moves in the lines ("moves", "captures").
static void timegenerator(void (*generator)(), int calls, const char* what, const char* name) {
    setup(PERF_RECORD);
    uint32_t t0 = getms();
    int total = 0;
    for (int i = 0; i < calls; ++i) {
        generator();
        total += move_end[0];
    }
    double seconds = double(getms() - t0) / 1000.0;
    printf("generated %d %s in %.3f sec.\n", total, what, seconds);
    printf("%s generator speed: %.3f mov/sec\n", name, double(float(double(total) / seconds)));
}

// Raw speed of the two generators on the same position.
static void perfcommand() {
    timegenerator(genmoves, 2000001, "moves", "move");
    timegenerator(gencaptures, 4000001, "captures", "capture");
}

// Counts the legal moves made at every level down to depth k from the
// current position into `count`.
static void perftcount(int k, uint64_t& count) {
    genmoves();
    checkcondition();
    int first = move_end[ply - 1], last = move_end[ply];
    for (int i = first; i < last; ++i) {
        Move m = move_stack[i].move;
        if (validmove(m) && makemove(m)) {
            ++count;
            if (k != 1) perftcount(k - 1, count);
            unmakemove();
        }
    }
}

// Throws away what is left of the current input line.
static void skipline() {
    int ch;
    do ch = getchar();
    while (ch != '\n' && ch != EOF);
}

// Move counts of the initial position for typed depths, until 0.  A depth
// is the low 8 bits of the number typed, as a signed value.
static void perftcommand() {
    for (;;) {
        fputs("depth(0=quit)?:", stdout);
        fflush(stdout);
        int typed = 0;
        int n = scanf("%d", &typed);
        if (n == EOF) return;
        if (n != 1) {
            // Not a number: leave perft and forget the rest of the line.
            skipline();
            return;
        }
        int depth = int8_t(uint8_t(typed & 0xFF));
        if (depth == 0) return;
        if (depth < 0) {
            fputs("Depth must be between 1 and 127\n", stdout);
            continue;
        }
        setup(nullptr);
        showbitboards();
        uint32_t t0 = getms();
        // The count can pass what an int holds from depth 7 on.
        uint64_t count = 0;
        perftcount(depth, count);
        printf("\nmoves %llu in %.3f sec.\n", (unsigned long long)count, double(getms() - t0) / 1000.0);
    }
}

// Search speed over five identical depth-8 searches.
static void benchcommand() {
    double total_nodes = 0;
    uint32_t total_ms = 0;
    for (int run = 0; run < 5; ++run) {
        setup(BENCH_RECORD);
        max_depth = 8;
        time_per_move = 600000;
        uint32_t t0 = getms();
        think(2, 0);
        total_nodes += nodes;
        total_ms += getms() - t0;
    }
    if (total_ms == 0) total_ms = 1;  // too fast to measure: count one millisecond
    printf("Nodes per second: %d\n", int(total_nodes / total_ms * 1000));
}

// Nodes needed to search the 24 positions of the suite to depth 9.
static void ordercommand() {
    uint64_t total = 0;
    for (const char* record : order_suite) {
        setup(record);
        max_depth = 9;
        time_per_move = 5400000;
        think(2, 0);
        total += uint64_t(nodes);
    }
    printf("Nodes : %llu\n", (unsigned long long)total);
}

// The testing mode's loop; returns to the console on "quit" or at the end
// of input.
void testmode() {
    static const char* const COMMANDS[7] = {"quit", "perf", "check", "perft", "bench", "order", "eval"};
    fputs("============\nTESTING MODE\n============\n", stdout);
    for (;;) {
        fputs("\nType quit to return to main menu\noptions: bench, check, eval, order, perf, perft, quit\n\n", stdout);
        fputs("Tarvo> ", stdout);
        fflush(stdout);
        char word[256];
        if (scanf("%255s", word) != 1) return;
        int code = -1;
        for (int i = 0; i < 7; ++i)
            if (!strcmp(word, COMMANDS[i])) code = i;
        switch (code) {
            case 0: return;
            case 1: perfcommand(); break;
            case 2: checkcommand(); break;
            case 3: perftcommand(); break;
            case 4: benchcommand(); break;
            case 5: ordercommand(); break;
            case 6: evalcommand(); break;
            default: fputs("That is not one of the listed options.\n", stdout); break;
        }
    }
}
