// Alpha-beta, quiescence and root search.
#pragma once

#include <cstdint>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/tables.h"
#include "board/zobrist.h"
#include "eval/cache.h"
#include "position/position.h"
#include "search/clock.h"
#include "search/hash.h"

struct RootMove {
    Move move;
    int score;       // quiescence score from the root side's view
    uint32_t nodes;  // nodes of the move's subtree in the last root search reaching it
};

extern RootMove root_moves[MAX_MOVES_PER_PLY];
extern int root_count;
// The only root moves to search (UCI "go searchmoves"); none listed: all.
extern Move root_only[MAX_MOVES_PER_PLY];
extern int root_only_count;

// Sorts entries[0..count) by their field `key`, highest first; entries with
// equal keys keep their order (an insertion sort: the lists are short, and
// the order of equals decides which move the search tries first).
template <class Entry, class Key>
inline void sortbykey(Entry* entries, int count, Key Entry::*key) {
    for (int i = 1; i < count; i++) {
        const Entry e = entries[i];
        int j = i;
        while (j > 0 && entries[j - 1].*key < e.*key) {
            entries[j] = entries[j - 1];
            j--;
        }
        entries[j] = e;
    }
}

int search(int alpha, int beta, int depth);
int quiesce(int alpha, int beta, int qdepth);

// Makes the late-move reduction table for the current late_move_reduction
// (nothing when it is made already).  Every search starts with it, so that
// no search builds it halfway, and a long-lived engine touches its pages
// (and the maths library's) in its first search.
void preparereductions();

void buildrootlist();
int rootsearch(int alpha, int beta, int depth);
void sortrootlist();

// Starts loading the evaluation-cache entry of the current position (the
// slot the cache indexes by the low half of the key), so that the
// evaluation finds it in the processor cache.  Changes nothing.
inline void prefetchevalcache() {
    if (eval_cache != nullptr) __builtin_prefetch(&eval_cache[uint32_t(hash_key) & eval_cache_mask]);
}

// The same for the transposition-table bucket of the current position.
inline void prefetchbucket() {
    if (hash_table != nullptr) __builtin_prefetch(&hash_table[hashbucket()]);
}

// Starts loading the evaluation-cache entry of the position after move m.
inline void prefetchchildcache(Move m) {
    if (eval_cache != nullptr) __builtin_prefetch(&eval_cache[uint32_t(childkey(m)) & eval_cache_mask]);
}

// The score of the move just made, searched `depth` deep: with the full
// window while no earlier move raised alpha, otherwise first with a null
// window, and again with the full one only when the move proves better.
// The caller unmakes the move and checks stop_search.
inline int searchmade(int alpha, int beta, int depth, bool raised) {
    if (!raised) return -search(-beta, -alpha, depth);
    int score = -search(-alpha - 1, -alpha, depth);
    if (!stop_search && score > alpha && score < beta) score = -search(-beta, -alpha, depth);
    return score;
}
