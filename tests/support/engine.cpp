// Engine set-up shared by the test suites.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "config/options.h"
#include "search/startup.h"
#include "tests/support/support.h"

// Starts the engine once per test process and remembers whether its tables were allocated, so that
// later calls only check that.
void engine_init(bool with_tables) {
    static int started = 0;  // 1 without the tables, 2 with them
    if (started == 0) {
        if (chdir(TARVO_TEST_DIR) != 0) {
            perror("chdir " TARVO_TEST_DIR);
            std::abort();
        }
        // Must come after the chdir, because option.ini is a relative path.
        startengine("option.ini", START_KEY_FILE | (with_tables ? START_ALLOCATE : 0));
        started = with_tables ? 2 : 1;
    }
    if (with_tables && started != 2) {
        std::fprintf(stderr, "engine_init: the engine was started without its tables\n");
        std::abort();
    }
}
