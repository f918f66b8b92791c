// Engine set-up shared by the test suites.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "board/tables.h"
#include "board/zobrist.h"
#include "config/options.h"
#include "tests/support/support.h"

void engine_init() {
    static bool done = false;
    if (done) return;
    done = true;
    if (chdir(TARVO_TEST_DIR) != 0) {
        perror("chdir " TARVO_TEST_DIR);
        std::abort();
    }
    readoptions();
    initzobrist();
    inittables();
}
