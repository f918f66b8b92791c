// Fuzz target: any bytes as a FEN/EPD record.  A record that is accepted
// must give a position whose invariants hold, and stay sound through two
// plies of make/unmake and an evaluation.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/check.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/setup.h"
#include "eval/eval.h"
#include "fuzz/engine_init.h"
#include "position/fen.h"
#include "search/think.h"

namespace {

void require(bool ok, const char* where) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken %s: %s\n", where, position_fault ? position_fault : "?");
        std::abort();
    }
}

void walk(int depth) {
    genmoves();
    checkcondition();
    for (int i = move_end[ply - 1]; i < move_end[ply]; i++) {
        if (!makemove(move_stack[i].move)) continue;
        require(positionok(), "after makemove");
        if (depth > 1) walk(depth - 1);
        eval(0);
        unmakemove();
        require(positionok(), "after unmakemove");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static char record[4096];
    if (size >= sizeof record) size = sizeof record - 1;
    std::memcpy(record, data, size);
    record[size] = '\0';
    if (!setupfen(record)) return 0;
    resetsearch();
    require(positionok(), "after setupfen");
    setphases();
    eval(0);
    walk(2);
    return 0;
}
