// Fuzz target: any bytes as what a GUI sends to the UCI loop.  The bytes
// become the loop's standard input, so that lines after a "go" arrive while
// its search runs, as they would from a GUI; at the end of the input every
// search stops and the loop ends.  Every "bestmove" must be a legal move of
// the position its "go" searched ("0000" only where there is none), and
// afterwards the engine must still answer "isready" and take a position.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "fuzz/engine_init.h"
#include "position/notation.h"
#include "position/position.h"
#include "protocol/uci.h"
#include "search/clock.h"

namespace {

int out_fd;  // standard output goes to this scratch file

// Input copy without the lines that ask for a Hash table: a large one
// would only measure the allocator.
char input[1 << 16];

// The number of legal moves of the current position, and whether m is one.
int legal(Move m, bool* found) {
    ply = 0;
    checkcondition();
    genmoves();
    int n = 0;
    *found = false;
    for (int i = move_end[-1]; i < move_end[0]; i++) {
        if (!makemove(move_stack[i].move)) continue;
        unmakemove();
        n++;
        if (move_stack[i].move == m) *found = true;
    }
    ply = 0;
    return n;
}

// The position is still the one the "go" searched, and the move is legal
// in it.
void checkbestmove(uint32_t m, uint64_t go_key) {
    if (hash_key != go_key) {
        std::fprintf(stderr, "bestmove for another position than its go's\n");
        abort();
    }
    bool found = false;
    const int n = legal(m, &found);
    if (m == 0 ? n != 0 : !found) {
        std::fprintf(stderr, "bestmove %s: %d legal moves, found %d\n", m ? movetext(m) : "0000", n, int(found));
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine_init();
    uci_bestmove_check = checkbestmove;
    out_fd = open("uci-out.txt", O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (out_fd < 0 || dup2(out_fd, 1) < 0) abort();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ftruncate(1, 0) != 0 || lseek(1, 0, SEEK_SET) != 0) abort();
    size_t n = 0;
    for (size_t i = 0; i < size && n < sizeof input;) {
        size_t end = i;
        while (end < size && data[end] != '\n') end++;
        if (end < size) end++;
        bool hash = false;
        for (size_t j = i; j + 4 <= end; j++)
            if (strncasecmp(reinterpret_cast<const char*>(data) + j, "hash", 4) == 0) hash = true;
        for (size_t j = i; j < end && !hash && n < sizeof input; j++) input[n++] = char(data[j]);
        i = end;
    }

    // The input through a pipe on descriptor 0, closed at its end.
    int fds[2];
    if (pipe(fds) != 0) abort();
    if (fcntl(fds[1], F_SETPIPE_SZ, int(sizeof input)) < int(n)) {
        close(fds[0]);
        close(fds[1]);
        return 0;
    }
    if (n > 0 && write(fds[1], input, n) != ssize_t(n)) abort();
    close(fds[1]);
    if (dup2(fds[0], 0) < 0) abort();
    close(fds[0]);
    clearerr(stdin);
    uciloop();
    if (search_poll != nullptr) abort();

    if (ftruncate(1, 0) != 0 || lseek(1, 0, SEEK_SET) != 0) abort();
    if (ucicommand("isready\n") != 0) abort();
    char answer[64] = {};
    ssize_t got = pread(1, answer, sizeof answer - 1, 0);
    if (got != 8 || std::strcmp(answer, "readyok\n") != 0) {
        std::fprintf(stderr, "isready answered:\n%s\n", answer);
        abort();
    }
    ucicommand("position startpos moves e2e4\n");
    if (side != BLACK || history_len != 1) abort();
    return 0;
}
