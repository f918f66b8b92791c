// Fuzz target: any bytes as the lines a GUI sends to the xboard loop.  Every
// run must end with the engine still answering "protover 2" with its four
// feature lines.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/engine_init.h"
#include "protocol/xboard.h"
#include "search/clock.h"
#include "search/think.h"

namespace {

int out_fd;  // standard output goes to this scratch file

const char FEATURES[] =
    "feature ping=0 setboard=1 san=0 usermove=0\n"
    "feature playother=0 time=1 draw=0 analyze=0\n"
    "feature sigint=0 sigterm=0 colors=1 pause=0\n"
    "feature myname=\"Tarvo 3.0 QZ\" done=1\n";

// Lets the engine move (or ponder) while it wants to, on a short leash so
// that a run stays fast whatever "sd", "st" or "level" said.
void turns() {
    for (int i = 0; i < 4; i++) {
        if (limits.depth == 0 || limits.depth > 3) limits.depth = 3;
        if (!xboardturn()) return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine_init();
    thinking_on_opponent_time = 1;
    out_fd = open("xboard-out.txt", O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (out_fd < 0 || dup2(out_fd, 1) < 0) abort();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ftruncate(1, 0) != 0 || lseek(1, 0, SEEK_SET) != 0) abort();
    xboardstart();
    // Split the input into lines of at most 255 characters, as the loop's
    // line reader does.
    char line[256];
    size_t n = 0;
    bool quit = false;
    for (size_t i = 0; i < size && !quit; i++) {
        line[n++] = char(data[i]);
        if (data[i] == '\n' || n == sizeof line - 1 || i + 1 == size) {
            line[n] = '\0';
            n = 0;
            if (line[0] == '\n') continue;
            quit = xboardcommand(line);
            if (!quit) turns();
        }
    }
    if (ftruncate(1, 0) != 0 || lseek(1, 0, SEEK_SET) != 0) abort();
    if (xboardcommand("protover 2\n")) abort();
    char answer[sizeof FEATURES + 64] = {};
    ssize_t got = pread(1, answer, sizeof answer - 1, 0);
    if (got != ssize_t(sizeof FEATURES - 1) || std::memcmp(answer, FEATURES, sizeof FEATURES - 1) != 0) {
        std::fprintf(stderr, "protover answered:\n%s\n", answer);
        abort();
    }
    return 0;
}
