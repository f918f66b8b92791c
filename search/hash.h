// The transposition table: buckets of three slots.
#pragma once

#include <cstdint>

#include "position/position.h"

constexpr uint8_t UPPER = 0;
constexpr uint8_t LOWER = 1;
constexpr uint8_t EXACT = 2;

constexpr uint8_t SLOT_EMPTY = 0;
constexpr uint8_t SLOT_CURRENT = 1;
constexpr uint8_t SLOT_OLD = 2;

struct HashSlot {
    uint32_t key_low;
    uint32_t key_high;
    Move move;      // best (EXACT) or refuting (LOWER) move, 0 for UPPER
    int32_t score;
    uint8_t depth;  // remaining depth before the check extension
    uint8_t bound;  // UPPER, LOWER or EXACT
    uint8_t status; // SLOT_EMPTY, SLOT_CURRENT or SLOT_OLD
};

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
