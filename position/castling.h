// The castlings: one table of their facts.
#pragma once

#include <cstdint>

#include "position/position.h"

// The facts of one castling, the only place they are written down: the
// FEN reader, the set-up, the generator, validmove, makemove and
// unmakemove, and castle_mask all read them.  The king's own square needs
// no attack test of its own: castling is refused in check.
struct CastlingFacts {
    Move move;  // the fixed word the generator writes
    uint8_t king_from, king_to;
    uint8_t rook_from, rook_to;
    uint8_t right;    // its bit in castle_rights and castled
    char letter;      // its letter in the FEN castling field
    Bitboard empty;   // the squares between king and rook
    uint8_t safe[2];  // the squares the king crosses and reaches, tested in this order
};

// By colour (Black first), then king-side before queen-side: the order in
// which the generator lists them.
// clang-format off
inline constexpr CastlingFacts CASTLING[2][2] = {
    {{MOVE_E8G8, SQ_E8, SQ_G8, SQ_H8, SQ_F8, CASTLE_BLACK_K, 'k', squarebit(SQ_F8) | squarebit(SQ_G8), {SQ_F8, SQ_G8}},
     {MOVE_E8C8, SQ_E8, SQ_C8, SQ_A8, SQ_D8, CASTLE_BLACK_Q, 'q',
      squarebit(SQ_B8) | squarebit(SQ_C8) | squarebit(SQ_D8), {SQ_C8, SQ_D8}}},
    {{MOVE_E1G1, SQ_E1, SQ_G1, SQ_H1, SQ_F1, CASTLE_WHITE_K, 'K', squarebit(SQ_F1) | squarebit(SQ_G1), {SQ_F1, SQ_G1}},
     {MOVE_E1C1, SQ_E1, SQ_C1, SQ_A1, SQ_D1, CASTLE_WHITE_Q, 'Q',
      squarebit(SQ_B1) | squarebit(SQ_C1) | squarebit(SQ_D1), {SQ_C1, SQ_D1}}},
};
// clang-format on

// The castling whose king goes to `to`, or null for any other square.
inline const CastlingFacts* castlingto(int to) {
    for (const auto& colour : CASTLING)
        for (const CastlingFacts& c : colour)
            if (c.king_to == to) return &c;
    return nullptr;
}

// The castling whose FEN letter is `letter` (K, Q, k or q), or null.
inline const CastlingFacts* castlingnamed(char letter) {
    for (const auto& colour : CASTLING)
        for (const CastlingFacts& c : colour)
            if (c.letter == letter) return &c;
    return nullptr;
}
