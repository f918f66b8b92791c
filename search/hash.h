// The transposition table: buckets of three slots.
#pragma once

#include <cstdint>

#include "position/position.h"

constexpr uint8_t UPPER = 0;
constexpr uint8_t LOWER = 1;
constexpr uint8_t EXACT = 2;

// A slot's status is SLOT_EMPTY or the age of the search that last wrote
// or matched it: the slot is current while that is hash_age, old once a
// fresh search has advanced hash_age.  Aging the table is thus one
// increment, not a pass over it.
constexpr uint8_t SLOT_EMPTY = 0;
extern uint8_t hash_age;  // 1..255

struct HashSlot {
    uint32_t key_low;
    uint32_t key_high;
    Move move;  // best (EXACT) or refuting (LOWER) move, 0 for UPPER
    int32_t score;
    uint8_t depth;   // remaining depth before the check extension
    uint8_t bound;   // UPPER, LOWER or EXACT
    uint8_t status;  // SLOT_EMPTY, or the hash_age that last wrote or matched it
};

inline bool slotcurrent(const HashSlot& s) { return s.status == hash_age; }
inline bool slotold(const HashSlot& s) { return s.status != SLOT_EMPTY && s.status != hash_age; }

struct HashBucket {
    HashSlot slot[3];
};

constexpr int HASH_BUCKET_BYTES = 60;  // the size the allocation counts per bucket

extern HashBucket* hash_table;  // nullptr when the table is off
extern uint32_t hash_buckets;

void allochash();
void clearhash();
void agehash();
void freehash();

// Bucket of the current position.
uint32_t hashbucket();

// Index 0..2 of the slot matching the current key, or -1.
int probehash(uint32_t bucket);

void storehash(uint32_t bucket, int score, int depth, int bound, Move move);

// Mate scores: a side mated at ply p scores p - MATE, so every score this
// far from 0 is a mate.
constexpr int MATE_SCORE = MATE - MAX_PLY;

// The search counts a mate's distance from the root, the table from the
// node the score belongs to, so that a position reached at another ply, in
// this search or a later one, reads the right distance.  The score of the
// node at `at` as the table keeps it...
inline int scoretotable(int score, int at) {
    if (score >= MATE_SCORE) return score + at;
    if (score <= -MATE_SCORE) return score - at;
    return score;
}

// ...and a score read from the table as the node at `at` counts it.
inline int scorefromtable(int score, int at) {
    if (score >= MATE_SCORE) return score - at;
    if (score <= -MATE_SCORE) return score + at;
    return score;
}
