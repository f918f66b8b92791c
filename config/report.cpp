// Reporting of impossible internal states.
#include "config/report.h"

#include <cstdarg>
#include <cstdio>

void reportfault(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}
