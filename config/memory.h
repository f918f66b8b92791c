// Memory for the two large tables, the transposition table and the
// evaluation cache.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t HUGE_PAGE = size_t(2) << 20;  // bytes of a huge page

// Bytes of physical memory of the machine, 0 when it cannot be told.
int64_t physicalmemory();

// Room for `bytes` bytes, rounded up to whole huge pages, aligned to a huge
// page and offered to the kernel for huge pages: every probe of a table
// lands on a random entry, and with small pages nearly every one would also
// miss the address-translation cache.  nullptr when it cannot be had;
// released with free.
void* allochuge(size_t bytes);
