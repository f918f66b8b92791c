// Zobrist keys and the key file "zobrist.dat".
#pragma once

#include <cstdint>

extern uint64_t zobrist_piece[2][8][64];  // [colour][piece code][square_index]
extern uint64_t zobrist_ep[64];           // copy of zobrist_piece[BLACK][0]
extern uint64_t zobrist_castle[16];       // copy of zobrist_piece[WHITE][0][0..15]
extern uint64_t zobrist_side;             // copy of zobrist_piece[WHITE][0][20]

// Loads the keys from "zobrist.dat" or creates the file (exits with status 1
// when it cannot be created).
void initzobrist();

// One 64-bit number from five successive rand() draws.
uint64_t rand64();

// Sets hash_key from the position, from scratch.
void computekey();
