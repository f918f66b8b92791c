// Engine start-up for the fuzz targets: the shipped weights, fresh keys in a
// scratch directory, both tables off (they are not under test here and
// would dominate the run time).
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include "config/options.h"
#include "search/startup.h"

inline void fuzz_engine_init() {
    static char dir[] = "/tmp/tarvo-fuzz-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) abort();
    startengine(TARVO_SOURCE_DIR "/option.ini", START_KEY_FILE);
    use_transposition = 0;
    use_evaluation_cache = 0;
}
