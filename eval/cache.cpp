// The evaluation cache: one direct-mapped slot per position, chosen by the
// low half of the key and verified by the high half.
#include "eval/cache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

#include "config/options.h"
#include "position/position.h"

EvalCacheEntry* eval_cache = nullptr;
uint32_t eval_cache_mask = 0;

// Allocates evaluation_cache_size entries, rounded to the nearer power of two
// (the lower one on a tie; 0 becomes 1) with a message, and clears them.
// On failure the cache stays off (eval_cache nullptr).  A table allocated
// before is released first.
void alloccache() {
    freecache();
    uint32_t n = uint32_t(evaluation_cache_size);
    if (n == 0 || (n & (n - 1)) != 0) {
        if (n == 0) {
            n = 1;
        } else {
            uint32_t lower = 1u << 31;
            while (lower > n) lower >>= 1;
            uint32_t upper = (lower == 1u << 31) ? lower : lower << 1;
            n = ((upper - lower) / 2 < n - lower) ? upper : lower;
        }
        printf("Eval cache size is not a power of two; %u is near your request and it is a power of two\n", n);
        evaluation_cache_size = int(n);
    }
    // The byte count is taken in 64 bits so that no size can wrap around.
    // The table is aligned to 2 MB and offered to the kernel for huge pages:
    // every probe lands on a random entry, and with small pages nearly every
    // one would also miss the address-translation cache.
    constexpr size_t HUGE_PAGE = size_t(2) << 20;
    size_t bytes = size_t(n) * sizeof(EvalCacheEntry);
    if (bytes >= HUGE_PAGE) {
        const size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
        eval_cache = static_cast<EvalCacheEntry*>(aligned_alloc(HUGE_PAGE, rounded));
#ifdef MADV_HUGEPAGE
        if (eval_cache != nullptr) madvise(eval_cache, rounded, MADV_HUGEPAGE);
#endif
    } else {
        eval_cache = static_cast<EvalCacheEntry*>(malloc(bytes));
    }
    if (eval_cache == nullptr) {
        printf("Insufficient memory available\n");
    } else {
        memset(eval_cache, 0, bytes);
        if (verbose) printf("Allocated %llu bytes for evaluation cache\n", (unsigned long long)bytes);
    }
    eval_cache_mask = n - 1;
}

// Sets every entry to zero (the new-game reset); nothing when the cache is off.
void clearcache() {
    if (eval_cache != nullptr) memset(eval_cache, 0, (size_t(eval_cache_mask) + 1) * sizeof(EvalCacheEntry));
}

// Releases the table at shutdown.
void freecache() {
    free(eval_cache);
    eval_cache = nullptr;
}

int probecache(int* score) {
    const EvalCacheEntry& e = eval_cache[uint32_t(hash_key) & eval_cache_mask];
    if (e.key_high != uint32_t(hash_key >> 32)) return 0;
    *score = e.score;
    return 1;
}

void storecache(int score) {
    EvalCacheEntry& e = eval_cache[uint32_t(hash_key) & eval_cache_mask];
    e.key_high = uint32_t(hash_key >> 32);
    e.score = score;
}
