// The evaluation cache: a direct-mapped table of final eval scores.
#pragma once

#include <cstdint>

// Two words: the upper half of the key for verification, the score.
struct EvalCacheEntry {
    uint32_t key_high;
    int32_t score;
};

extern EvalCacheEntry* eval_cache;  // nullptr when off or when allocation failed
extern uint32_t eval_cache_mask;

// Allocates evaluation_cache_size entries, rounded to a power of two.
void alloccache();
void clearcache();
void freecache();
