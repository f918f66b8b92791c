// Memory for the two large tables.
#include "config/memory.h"

#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

int64_t physicalmemory() {
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && page > 0) return int64_t(pages) * page;
    return 0;
}

void* allochuge(size_t bytes) {
    // aligned_alloc expects a size that is a multiple of the alignment, so the request is rounded
    // up first: 3000000 bytes become 4194304, two huge pages.
    const size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* p = std::aligned_alloc(HUGE_PAGE, rounded);
#ifdef MADV_HUGEPAGE
    if (p != nullptr) madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return p;
}
