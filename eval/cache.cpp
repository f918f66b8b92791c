// The evaluation cache: one direct-mapped slot per position, chosen by the
// low half of the key and verified by the high half.
#include "eval/cache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/memory.h"
#include "config/options.h"
#include "position/position.h"

EvalCacheEntry* eval_cache = nullptr;
uint32_t eval_cache_mask = 0;

// Most entries the cache may have: 2^28 (2 GB), and no more than the
// machine's memory holds.
static uint32_t cachelimit() {
    uint64_t limit = uint64_t(1) << 28;
    const int64_t memory = physicalmemory();
    if (memory > 0) {
        const uint64_t fit = uint64_t(memory) / sizeof(EvalCacheEntry);
        if (fit < limit) limit = fit;
    }
    return uint32_t(limit);
}

// Allocates evaluation_cache_size entries, rounded to the nearer power of two
// (the lower one on a tie) with a message, and clears them.  A size that is
// not positive, or more entries than cachelimit allows, turns the cache off
// with a line that says so; on a failed allocation the cache stays off too
// (eval_cache nullptr).  A table allocated before is released first.
void alloccache() {
    freecache();
    eval_cache_mask = 0;
    if (evaluation_cache_size <= 0) {
        printf("Evaluation cache size %d is not positive: the evaluation cache is off\n", evaluation_cache_size);
        evaluation_cache_size = 0;
        return;
    }
    uint32_t n = uint32_t(evaluation_cache_size);
    const uint32_t limit = cachelimit();
    if (n > limit) {
        printf("Evaluation cache size %u is more than the %u entries it can have here: the evaluation cache is off\n",
               n, limit);
        evaluation_cache_size = 0;
        return;
    }
    if ((n & (n - 1)) != 0) {
        uint32_t lower = 1u << 30;
        while (lower > n) lower >>= 1;
        const uint32_t upper = lower << 1;
        n = ((upper - lower) / 2 < n - lower && upper <= limit) ? upper : lower;
        printf("Eval cache size is not a power of two; %u is near your request and it is a power of two\n", n);
        evaluation_cache_size = int(n);
    }
    // The byte count is taken in 64 bits so that no size can wrap around.
    // A table of a huge page or more goes on huge pages.
    size_t bytes = size_t(n) * sizeof(EvalCacheEntry);
    if (bytes >= HUGE_PAGE) {
        eval_cache = static_cast<EvalCacheEntry*>(allochuge(bytes));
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
