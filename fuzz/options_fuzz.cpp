// Fuzz target: any bytes as the option file.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "config/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static char path[] = "/tmp/tarvo-options-fuzz-XXXXXX";
    // Initialised on the first call only; mkstemp writes the real name into path, so later inputs
    // reuse one file.
    static int fd = mkstemp(path);
    if (fd < 0) return 0;
    // Without truncation, a 10-byte input after a 50-byte one would keep 40 stale bytes.
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) return 0;
    clearoptions();
    readoptionsfrom(path);
    return 0;
}
