// Alpha-beta, quiescence and root search.
#pragma once

#include <cstdint>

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

// Key of the position after move m of side, worked out without making the
// move, the way makemove updates it (castling leaves out the rook).  Only a
// hint for the prefetches: a key it does not foresee costs a wasted load.
inline uint64_t childkey(Move m) {
    const int from = move_from(m), to = move_to(m), flags = move_flags(m);
    const int us = side, them = xside;
    const int fi = square_index[from], ti = square_index[to];
    uint64_t k = hash_key ^ zobrist_side ^ zobrist_piece[us][board[from].piece & 7][fi] ^
                 zobrist_piece[us][move_piece(m) & 7][ti];
    if (flags & FLAG_CAPTURE) {
        int cap = to;
        if (flags & FLAG_EP) cap = us == WHITE ? to + 16 : to - 16;
        k ^= zobrist_piece[them][board[cap].piece & 7][square_index[cap]];
    }
    const unsigned rights = castle_rights;
    const unsigned kept = rights & castle_mask[ti] & castle_mask[fi];
    if (kept != rights) k ^= zobrist_castle[rights] ^ zobrist_castle[kept];
    const int new_ep = (flags & FLAG_DOUBLE) ? (us == WHITE ? to + 16 : to - 16) : 0;
    if (ep_square != new_ep) k ^= zobrist_ep[square_index[ep_square]] ^ zobrist_ep[square_index[new_ep]];
    return k;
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
