// The console's testing mode: generator speed, perft counts, the in-check
// and pin answers, the static evaluation, the search benchmark and the
// node-count suite, each on built-in positions.
#include "shell/testmode.h"
#include "board/setup.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/eval.h"
#include "position/fen.h"
#include "position/position.h"
#include "position/suite.h"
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

// A command's own position: set-up, fresh search state, diagram.
static void setup(const char* record) {
    if (record == nullptr) setupinitial();
    else setupfen(record);
    resetsearch();
    showboard();
}

// Static evaluation of the eval position, from the side to move's view.
static void evalcommand() {
    setup(EVAL_RECORD);
    showbitboards();
    setphases();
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
        fputs(check_or_pin_count[ply] ? "do legality test in makemove\n" : "No legality test in makemove\n", stdout);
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
        setup(BENCH_POSITION);
        max_depth = 8;
        time_per_move = 600000;
        uint32_t t0 = getms();
        think(OUTPUT_CONSOLE, 0);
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
        think(OUTPUT_CONSOLE, 0);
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
