// Constant and start-up-computed tables of the board mechanics.
//
// Bitboards: the square at position i of square_list (a8, b8, ..., h1) owns
// bit 63 - i, so a8 is bit 63, h8 bit 56, a1 bit 7 and h1 bit 0.  Tables of
// bitboards are indexed by Square (0..255); off-board entries are 0.
#pragma once

#include <cstdint>

#include "position/position.h"

// ---- Constant tables ----
extern const uint8_t on_board[256];       // 1 for the 64 playable squares
extern const uint8_t square_list[64];     // position a8..h1 -> Square
extern const uint8_t square_index[256];   // Square -> position; 0 off the board
extern const uint8_t attack_kind[8];      // piece code -> its bit in delta_attackers
extern const int victim_bonus[8];         // capture ordering bonus by victim code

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

// Direction slots of ray.
enum : int {
    RAY_NORTH = 0,      // -16, towards rank 8
    RAY_SOUTH = 1,      // +16, towards rank 1
    RAY_EAST = 2,       // +1, towards the h-file
    RAY_WEST = 3,       // -1, towards the a-file
    RAY_NORTHEAST = 4,  // -15, towards h8
    RAY_NORTHWEST = 5,  // -17, towards a8
    RAY_SOUTHEAST = 6,  // +17, towards h1
    RAY_SOUTHWEST = 7,  // +15, towards a1
};

// ---- Computed by inittables ----
extern uint8_t popcount8[256];
extern int knight_mobility_limit[64];     // by square_index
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

// Empty-board move counts by square_index (the evaluation's mobility limits).
extern const int knight_reach[64];
extern const int bishop_reach[64];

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

// The piece-list slots of the pieces standing on the squares of `set`.
inline unsigned slotsof(Bitboard set) {
    unsigned slots = 0;
    for (; set; set &= set - 1) slots |= 1u << (board[bitsquare(__builtin_ctzll(set))].slot & 15);
    return slots;
}

// ---- Castling ----

// The facts of one castling, the only place they are written down: the
// generator, validmove, makemove and unmakemove, the set-up and castle_mask
// all read them.  The king's own square needs no attack test of its own:
// castling is refused in check.
struct CastlingFacts {
    Move move;           // the fixed word the generator writes
    uint8_t king_from, king_to;
    uint8_t rook_from, rook_to;
    uint8_t right;       // its bit in castle_rights and castled
    Bitboard empty;      // the squares between king and rook
    uint8_t safe[2];     // the squares the king crosses and reaches, tested in this order
};

// Bit of a playable Square at compile time (square_bit at run time).
constexpr Bitboard squarebit(int s) { return Bitboard(1) << (63 - ((s >> 4) - 4) * 8 - ((s & 15) - 4)); }

// By colour (Black first), then king-side before queen-side: the order in
// which the generator lists them.
inline constexpr CastlingFacts CASTLING[2][2] = {
    {{MOVE_E8G8, SQ_E8, SQ_G8, SQ_H8, SQ_F8, CASTLE_BLACK_K, squarebit(SQ_F8) | squarebit(SQ_G8), {SQ_F8, SQ_G8}},
     {MOVE_E8C8, SQ_E8, SQ_C8, SQ_A8, SQ_D8, CASTLE_BLACK_Q,
      squarebit(SQ_B8) | squarebit(SQ_C8) | squarebit(SQ_D8), {SQ_C8, SQ_D8}}},
    {{MOVE_E1G1, SQ_E1, SQ_G1, SQ_H1, SQ_F1, CASTLE_WHITE_K, squarebit(SQ_F1) | squarebit(SQ_G1), {SQ_F1, SQ_G1}},
     {MOVE_E1C1, SQ_E1, SQ_C1, SQ_A1, SQ_D1, CASTLE_WHITE_Q,
      squarebit(SQ_B1) | squarebit(SQ_C1) | squarebit(SQ_D1), {SQ_C1, SQ_D1}}},
};

// The castling whose king goes to `to`, or null for any other square.
inline const CastlingFacts* castlingto(int to) {
    for (const auto& colour : CASTLING)
        for (const CastlingFacts& c : colour)
            if (c.king_to == to) return &c;
    return nullptr;
}

// Castling rights kept when a move starts or ends on a square, by
// square_index: a king's home square drops both rights of its colour, a
// rook's home square the right of its rook, every other square keeps all.
struct CastleMask {
    uint8_t of[64];
};
constexpr CastleMask castlemask() {
    CastleMask t{};
    for (auto& m : t.of) m = CASTLE_ALL;
    auto index = [](int s) { return ((s >> 4) - 4) * 8 + (s & 15) - 4; };
    for (const auto& colour : CASTLING)
        for (const CastlingFacts& c : colour) {
            t.of[index(c.king_from)] &= uint8_t(~c.right);
            t.of[index(c.rook_from)] &= uint8_t(~c.right);
        }
    return t;
}
inline constexpr CastleMask CASTLE_MASK = castlemask();
inline constexpr const uint8_t* castle_mask = CASTLE_MASK.of;

// Builds the computed tables; needs the options (mobility limits).
void inittables();
