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

// Probe for the current hash_key: 1 and *score set when the slot's stored
// upper key half matches.  Only call with eval_cache allocated.
int probecache(int* score);

// Stores score for the current hash_key (always overwrites the slot).
void storecache(int score);
