// Constant and start-up-computed tables of the board mechanics.
//
// Bitboards: the square at position i of square_list (a8, b8, ..., h1) owns
// bit 63 - i, so a8 is bit 63, h8 bit 56, a1 bit 7 and h1 bit 0.  The
// tables of bitboards that inittables computes are indexed by Square
// (0..255; off-board entries are 0), the compile-time geometry by
// square_index.
#pragma once

#include <cstdint>
#include <initializer_list>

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

// ---- Slider attacks by hyperbola quintessence ----
//
// For a line holding at most one square per rank (a file or a diagonal),
// o ^ (o - 2s) marks the squares from the slider s up to the first blocker
// towards higher bits; a byte swap mirrors the ranks, which reverses the
// order of such a line, so the same subtraction on the swapped board gives
// the other way.  Ranks go through a table indexed by the six inner squares
// of the rank.  Either colour blocks, the first blocker is attacked, no
// x-rays.

// A bitboard with its ranks mirrored (rank 8 <-> rank 1); usable at
// compile time.
constexpr Bitboard flipranks(Bitboard b) {
    Bitboard r = 0;
    for (int k = 0; k < 8; k++) r |= ((b >> (8 * k)) & 0xFF) << (8 * (7 - k));
    return r;
}

// Per square: the slider's own bit and its three lines through it (the
// square itself left out), each also with the ranks mirrored.  One 64-byte
// entry per square.
struct SquareLines {
    Bitboard bit, bit_flipped;
    Bitboard file, file_flipped;
    Bitboard diagonal, diagonal_flipped;          // a1-h8 direction
    Bitboard antidiagonal, antidiagonal_flipped;  // a8-h1 direction
};
struct LineTable {
    SquareLines at[64];
};
constexpr LineTable linetable() {
    LineTable t{};
    for (int q = 0; q < 64; q++) {
        const int s = squareat(q);
        auto line = [s](int a, int b) {
            Bitboard l = 0;
            for (int step : {a, b})
                for (int x = s + step; playable(x); x += step) l |= squarebit(x);
            return l;
        };
        SquareLines& e = t.at[q];
        e.bit = squarebit(s);
        e.bit_flipped = flipranks(e.bit);
        e.file = line(RAY_STEPS[RAY_NORTH], RAY_STEPS[RAY_SOUTH]);
        e.file_flipped = flipranks(e.file);
        e.diagonal = line(RAY_STEPS[RAY_NORTHEAST], RAY_STEPS[RAY_SOUTHWEST]);
        e.diagonal_flipped = flipranks(e.diagonal);
        e.antidiagonal = line(RAY_STEPS[RAY_NORTHWEST], RAY_STEPS[RAY_SOUTHEAST]);
        e.antidiagonal_flipped = flipranks(e.antidiagonal);
    }
    return t;
}
alignas(64) inline constexpr LineTable LINES = linetable();

// Rank attacks: the squares of its rank (as a byte, bit 0 the h-file) a
// slider on byte position p reaches, by the occupancy of the six inner
// squares (byte bits 1..6; the edge squares never block anything beyond).
struct RankTable {
    uint8_t to[8][64];
};
constexpr RankTable ranktable() {
    RankTable t{};
    for (int p = 0; p < 8; p++) {
        for (int inner = 0; inner < 64; inner++) {
            const int occ = inner << 1;
            int a = 0;
            for (int x = p + 1; x < 8; x++) {
                a |= 1 << x;
                if (occ & (1 << x)) break;
            }
            for (int x = p - 1; x >= 0; x--) {
                a |= 1 << x;
                if (occ & (1 << x)) break;
            }
            t.to[p][inner] = uint8_t(a);
        }
    }
    return t;
}
inline constexpr RankTable RANK_ATTACKS = ranktable();

// Squares a slider reaches along one line `mask` (without its own square
// `bit`) through `occ`; `flipped` values have the ranks mirrored.
inline Bitboard lineattacks(Bitboard occ, Bitboard occ_flipped, Bitboard bit, Bitboard bit_flipped, Bitboard mask,
                            Bitboard mask_flipped) {
    const Bitboard up = (occ & mask) - bit;
    const Bitboard down = (occ_flipped & mask_flipped) - bit_flipped;
    return (up ^ __builtin_bswap64(down)) & mask;
}

// Diagonal moves of a slider on square_index q; occ_flipped is occ with
// the ranks mirrored.
inline Bitboard diagonalattacks(int q, Bitboard occ, Bitboard occ_flipped) {
    const SquareLines& e = LINES.at[q];
    return lineattacks(occ, occ_flipped, e.bit, e.bit_flipped, e.diagonal, e.diagonal_flipped) |
           lineattacks(occ, occ_flipped, e.bit, e.bit_flipped, e.antidiagonal, e.antidiagonal_flipped);
}

// File and rank moves of a slider on square_index q.
inline Bitboard straightattacks(int q, Bitboard occ, Bitboard occ_flipped) {
    const SquareLines& e = LINES.at[q];
    const int bit = 63 - q, shift = bit & 56;
    const Bitboard rank = Bitboard(RANK_ATTACKS.to[bit & 7][(occ >> (shift + 1)) & 63]) << shift;
    return lineattacks(occ, occ_flipped, e.bit, e.bit_flipped, e.file, e.file_flipped) | rank;
}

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
