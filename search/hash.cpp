// The transposition table: an array of buckets of three slots, indexed by
// the 64-bit Zobrist key modulo the bucket count.
#include "search/hash.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/memory.h"
#include "config/options.h"

HashBucket* hash_table = nullptr;
uint32_t hash_buckets = 0;
uint8_t hash_age = 1;

// Allocates the table from transposition_tables_size (millions of bytes),
// counting 60 bytes per bucket, and stores the bucket count back into the
// option.  A size that is not positive, or more than the table can address
// (2^31 - 1 bytes) or the machine's memory holds, turns the table off with
// a line that says so; a failed allocation leaves it off as well
// (hash_table nullptr, no buckets).
void allochash() {
    freehash();
    // Computed in 64 bits so that no size can overflow; the table is
    // limited to what a 32-bit signed byte count can describe.
    const int64_t requested = int64_t(transposition_tables_size) * 1000000;
    int64_t limit = INT32_MAX;
    const int64_t memory = physicalmemory();
    if (memory > 0 && memory < limit) limit = memory;
    if (requested <= 0 || requested > limit) {
        if (requested <= 0)
            printf("Transposition table size %d is not positive: the transposition table is off\n",
                   transposition_tables_size);
        else
            printf(
                "Transposition table size %d is more than the %d million bytes it can have here: "
                "the transposition table is off\n",
                transposition_tables_size, int(limit / 1000000));
        transposition_tables_size = 0;
        return;
    }
    const uint32_t buckets = uint32_t(requested) / HASH_BUCKET_BYTES;
    if (buckets > 0) {
        hash_table = static_cast<HashBucket*>(allochuge(size_t(buckets) * sizeof(HashBucket)));
        if (hash_table == nullptr) {
            printf("Insufficient memory available\n");
            transposition_tables_size = 0;
            return;
        }
        hash_buckets = buckets;
    }
    if (verbose)
        printf("Requested %d bytes; allocated %d items of %d bytes (%d bytes)\n", int(requested), int(buckets),
               HASH_BUCKET_BYTES, int(buckets) * HASH_BUCKET_BYTES);
    transposition_tables_size = int(buckets);
}

// Empties every slot of every bucket.
void clearhash() {
    if (hash_table != nullptr) std::memset(hash_table, 0, size_t(hash_buckets) * sizeof(HashBucket));
}

// Marks everything written or matched by earlier searches as old, so that
// it is the first to be overwritten.
void agehash() {
    if (hash_table == nullptr) return;
    if (hash_age < UINT8_MAX) {
        hash_age++;
        return;
    }
    // The ages have run out: every slot in use takes age 1, which is old
    // from now on, and the search goes on with age 2.
    for (uint32_t b = 0; b < hash_buckets; b++)
        for (HashSlot& s : hash_table[b].slot)
            if (s.status != SLOT_EMPTY) s.status = 1;
    hash_age = 2;
}

// Releases the table; the table is off afterwards.
void freehash() {
    std::free(hash_table);
    hash_table = nullptr;
    hash_buckets = 0;
}

// Bucket of the current position: the whole key modulo the bucket count.
// Only valid while the table is on.
uint32_t hashbucket() { return uint32_t(hash_key % hash_buckets); }

// Index of the slot of `bucket` holding the current key (the last one when
// several do), or -1.  A matching slot becomes current again.
int probehash(uint32_t bucket) {
    const uint32_t low = uint32_t(hash_key);
    const uint32_t high = uint32_t(hash_key >> 32);
    int result = -1;
    HashSlot* slots = hash_table[bucket].slot;
    for (int i = 0; i < 3; i++) {
        HashSlot& s = slots[i];
        if (s.status != SLOT_EMPTY && s.key_low == low && s.key_high == high) {
            s.status = hash_age;
            result = i;
        }
    }
    return result;
}

// Writes a whole slot for the current key.
static void writeslot(HashSlot& s, uint32_t low, uint32_t high, int score, int depth, int bound, Move move) {
    s.key_low = low;
    s.key_high = high;
    s.move = move;
    s.score = score;
    s.depth = uint8_t(depth);
    s.bound = uint8_t(bound);
    s.status = hash_age;
}

// Records a search result for the current key in `bucket`: into every empty
// or old slot, refreshing a current slot of the same key when the new depth
// is at least its depth; only when all three slots are current with other
// keys is the shallowest one (the lowest index among equals) replaced.
void storehash(uint32_t bucket, int score, int depth, int bound, Move move) {
    const uint32_t low = uint32_t(hash_key);
    const uint32_t high = uint32_t(hash_key >> 32);
    HashSlot* slots = hash_table[bucket].slot;
    bool done = false;
    // Every slot in turn, without an early exit.
    for (int i = 0; i < 3; i++) {
        HashSlot& s = slots[i];
        if (!slotcurrent(s)) {
            writeslot(s, low, high, score, depth, bound, move);
            done = true;
        } else if (s.key_low == low && s.key_high == high) {
            if (s.depth <= depth) {
                s.move = move;
                s.depth = uint8_t(depth);
                s.bound = uint8_t(bound);
                s.score = score;
            }
            done = true;
        }
    }
    if (done) return;
    // All three current with other keys: replace the shallowest.
    int victim = 0;
    for (int i = 1; i < 3; i++)
        if (slots[i].depth < slots[victim].depth) victim = i;
    writeslot(slots[victim], low, high, score, depth, bound, move);
}
