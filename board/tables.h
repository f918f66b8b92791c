// Constant and start-up-computed tables of the board mechanics.
//
// Bitboards: the square at position i of square_list (a8, b8, ..., h1) owns
// bit 63 - i, so a8 is bit 63, h8 bit 56, a1 bit 7 and h1 bit 0.  The
// tables of bitboards that inittables computes are indexed by Square
// (0..255; off-board entries are 0), the compile-time geometry by
// square_index.
#pragma once

#include <cstdint>

#include "position/castling.h"
#include "position/position.h"
#include "position/steps.h"

// ---- Constant tables ----
extern const uint8_t on_board[256];      // 1 for the 64 playable squares
extern const uint8_t square_list[64];    // position a8..h1 -> Square
extern const uint8_t square_index[256];  // Square -> position; 0 off the board
extern const uint8_t attack_kind[8];     // piece code -> its bit in delta_attackers
extern const int victim_bonus[8];        // capture ordering bonus by victim code

// Indexed by d = target - origin, d in -119..119.
extern const uint8_t delta_attackers_table[239];
extern const int8_t delta_step_table[239];
inline constexpr const uint8_t* delta_attackers = &delta_attackers_table[119];
inline constexpr const int8_t* delta_step = &delta_step_table[119];

// Bits of delta_attackers / attack_kind.
constexpr uint8_t KIND_KNIGHT = 0x04;
constexpr uint8_t KIND_BISHOP = 0x08;
constexpr uint8_t KIND_ROOK = 0x10;
constexpr uint8_t KIND_QUEEN = 0x20;
constexpr uint8_t KIND_KING = 0x40;

// ---- Geometry, fixed at compile time ----
//
// The mailbox steps (position/steps.h) are the one description of how the
// pieces move; the bitboard tables below are built from them, and like
// every 64-entry table they are indexed by square_index (a8 = 0; the
// square's bit is 63 - index).

struct SquareSets {
    Bitboard of[64];
};

// The squares one step of each of `steps` leads to from every square.
constexpr SquareSets stepsets(const int* steps) {
    SquareSets t{};
    for (int q = 0; q < 64; q++)
        for (int k = 0; k < 8; k++)
            if (playable(squareat(q) + steps[k])) t.of[q] |= squarebit(squareat(q) + steps[k]);
    return t;
}
inline constexpr SquareSets KNIGHT_TARGETS = stepsets(KNIGHT_STEPS);
inline constexpr SquareSets KING_TARGETS = stepsets(RAY_STEPS);

// The squares of an empty board along the ray slots first..last-1 from
// every square (the square itself left out).
constexpr SquareSets linesets(int first, int last) {
    SquareSets t{};
    for (int q = 0; q < 64; q++)
        for (int k = first; k < last; k++)
            for (int x = squareat(q) + RAY_STEPS[k]; playable(x); x += RAY_STEPS[k]) t.of[q] |= squarebit(x);
    return t;
}
inline constexpr SquareSets ROOK_LINES = linesets(RAY_NORTH, RAY_NORTHEAST);
inline constexpr SquareSets BISHOP_LINES = linesets(RAY_NORTHEAST, RAY_SOUTHWEST + 1);

// Empty-board move counts (the evaluation's mobility limits).
constexpr int popcountc(Bitboard b) { return b ? int(b & 1) + popcountc(b >> 1) : 0; }
struct SquareCounts {
    int of[64];
};
constexpr SquareCounts countsof(const SquareSets& sets) {
    SquareCounts t{};
    for (int q = 0; q < 64; q++) t.of[q] = popcountc(sets.of[q]);
    return t;
}
inline constexpr SquareCounts KNIGHT_REACH = countsof(KNIGHT_TARGETS);
inline constexpr SquareCounts BISHOP_REACH = countsof(BISHOP_LINES);
inline constexpr const int* knight_reach = KNIGHT_REACH.of;
inline constexpr const int* bishop_reach = BISHOP_REACH.of;

// For each square: the squares a knight, bishop, rook, queen or king could
// attack it from on an empty board.  No other square passes the
// delta_attackers test for it, so the attack tests look only at the pieces
// standing on these.
constexpr SquareSets reachsets() {
    SquareSets t{};
    for (int q = 0; q < 64; q++) t.of[q] = ROOK_LINES.of[q] | BISHOP_LINES.of[q] | KNIGHT_TARGETS.of[q];
    return t;
}
inline constexpr SquareSets REACH = reachsets();

// ---- Slider attacks by magic bitboards ----
//
// A slider's attacks along its diagonals, or along its file and rank,
// depend only on the pieces standing on the inner squares of those lines
// (an edge square blocks nothing beyond it).  That occupancy times the
// square's magic number carries in its top bits an index that no two
// occupancies with different attacks share, so one table entry holds the
// attacks of every occupancy that maps to it.  Either colour blocks, the
// first blocker is attacked, no x-rays.  inittables fills the tables.
struct SliderMagic {
    Bitboard mask;            // the inner squares of the slider's lines
    Bitboard magic;           // the square's magic number
    const Bitboard* attacks;  // the square's part of the attack table
    unsigned shift;           // 64 less the bits of the index
};
// Both kinds of line of one square: one 64-byte entry per square.
struct SquareMagics {
    SliderMagic diagonal, straight;
};
alignas(64) extern SquareMagics slider_magic[64];  // by square_index

// The attacks along one kind of line through `occ`.
inline Bitboard magicattacks(const SliderMagic& m, Bitboard occ) {
    return m.attacks[((occ & m.mask) * m.magic) >> m.shift];
}

// Diagonal moves of a slider on square_index q.
inline Bitboard diagonalattacks(int q, Bitboard occ) { return magicattacks(slider_magic[q].diagonal, occ); }

// File and rank moves of a slider on square_index q.
inline Bitboard straightattacks(int q, Bitboard occ) { return magicattacks(slider_magic[q].straight, occ); }

// ---- Computed by inittables ----
extern uint8_t popcount8[256];
extern int knight_mobility_limit[64];  // by square_index
extern int bishop_mobility_limit[64];
extern Bitboard square_bit[256];
// The squares strictly between two squares on a common line, by
// square_index (a8 = 0): 32 KB, where a table by Square would spread its
// 4096 used entries over 512 KB.  between(a, b) takes Squares.
extern Bitboard between_index[64][64];
extern Bitboard ray[256][8];
extern Bitboard adjacent_files_mask[256];
extern Bitboard adjacent_back_mask[2][256];
extern Bitboard passed_mask[2][256];
extern Bitboard file_mask[256];
extern Bitboard rank_mask[256];
extern Bitboard pawn_attack_span[2][256];

// ---- Bitboard helpers ----

// The squares strictly between the playable squares a and b when they share
// a rank, file or diagonal, else 0.
inline Bitboard between(int a, int b) { return between_index[square_index[a]][square_index[b]]; }

// The a- and h-files (a rank is one byte, the h-file bit 0).
constexpr Bitboard FILE_A = 0x8080808080808080ull, FILE_H = 0x0101010101010101ull;

// Mailbox square of bitboard bit `bit` (square_list read backwards, as a
// table of its own so that the lookup takes no subtraction).
struct BitSquares {
    uint8_t of[64];
};
constexpr BitSquares bitsquares() {
    BitSquares t{};
    for (int bit = 0; bit < 64; bit++) {
        const int q = 63 - bit;  // position a8..h1
        t.of[bit] = uint8_t((4 + q / 8) * 16 + 4 + q % 8);
    }
    return t;
}
inline constexpr BitSquares BIT_SQUARE = bitsquares();
inline int bitsquare(int bit) { return BIT_SQUARE.of[bit]; }

// The squares that pawns of `colour` standing on `pawns` attack towards the
// a-file and towards the h-file, whatever stands there.  A step towards the
// a-file is one bit up, towards the h-file one bit down.
inline Bitboard pawnattackswest(int colour, Bitboard pawns) {
    return (colour == WHITE ? pawns << 9 : pawns >> 7) & ~FILE_H;
}
inline Bitboard pawnattackseast(int colour, Bitboard pawns) {
    return (colour == WHITE ? pawns << 7 : pawns >> 9) & ~FILE_A;
}

// Both capture squares of those pawns.
inline Bitboard pawnattacksof(int colour, Bitboard pawns) {
    return pawnattackswest(colour, pawns) | pawnattackseast(colour, pawns);
}

// The piece-list slots of the pieces standing on the squares of `set`.
inline unsigned slotsof(Bitboard set) {
    unsigned slots = 0;
    for (; set; set &= set - 1) slots |= 1u << (board[bitsquare(__builtin_ctzll(set))].slot & 15);
    return slots;
}

// ---- Castling rights ----

// Castling rights kept when a move starts or ends on a square, by
// square_index: a king's home square drops both rights of its colour, a
// rook's home square the right of its rook, every other square keeps all.
struct CastleMask {
    uint8_t of[64];
};
constexpr CastleMask castlemask() {
    CastleMask t{};
    for (auto& m : t.of) m = CASTLE_ALL;
    for (const auto& colour : CASTLING)
        for (const CastlingFacts& c : colour) {
            t.of[indexof(c.king_from)] &= uint8_t(~c.right);
            t.of[indexof(c.rook_from)] &= uint8_t(~c.right);
        }
    return t;
}
inline constexpr CastleMask CASTLE_MASK = castlemask();
inline constexpr const uint8_t* castle_mask = CASTLE_MASK.of;

// Builds the computed tables; needs the options (mobility limits).
void inittables();
