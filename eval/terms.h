// Internal interface between the evaluation driver and its term files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "board/tables.h"
#include "eval/eval.h"
#include "position/position.h"

// Attack sets of the last evaluation: the union over all pieces of a colour.
extern Bitboard attacked_by[2];
extern Bitboard covered_by[2];  // union over slots 1..15 (all but the king)

// Bitboard steps (a8 is bit 63, h1 bit 0; a rank is one byte, the h-file
// bit 0): one rank towards rank 8 / rank 1, and the two side neighbours.
inline Bitboard north(Bitboard b) { return b << 8; }
inline Bitboard south(Bitboard b) { return b >> 8; }
inline Bitboard sides(Bitboard b) { return ((b >> 1) & ~FILE_A) | ((b << 1) & ~FILE_H); }

// Tables that differ between the colours only by the mirror of the ranks
// keep White's half, board-shaped (rank 8 first); Black's half is derived
// at compile time.  Square tables are by square_index, where a8 ^ 56 = a1.
template <typename T, std::size_t N>
using ByColour = std::array<std::array<T, N>, 2>;

// A square table for both colours from White's half.
template <typename T>
constexpr ByColour<T, 64> mirroredsquares(const T (&white)[64]) {
    ByColour<T, 64> t{};
    for (int q = 0; q < 64; q++) {
        t[WHITE][q] = white[q];
        t[BLACK][q] = white[q ^ 56];
    }
    return t;
}

// A table by row (rank 8 first) for both colours from White's half.
template <typename T>
constexpr ByColour<T, 8> mirroredrows(const T (&white)[8]) {
    ByColour<T, 8> t{};
    for (int r = 0; r < 8; r++) {
        t[WHITE][r] = white[r];
        t[BLACK][r] = white[7 - r];
    }
    return t;
}

// A square table of weights 0..7 (for both colours) as three masks per
// colour, one per bit of the weight, so that the weights of a set's squares
// sum as weightsum reads them.
template <typename T>
constexpr ByColour<Bitboard, 3> weightmasks(const ByColour<T, 64>& table) {
    ByColour<Bitboard, 3> m{};
    for (int c = 0; c < 2; c++)
        for (int q = 0; q < 64; q++)
            for (int k = 0; k < 3; k++)
                if (table[c][q] & (1 << k)) m[c][k] |= Bitboard(1) << (63 - q);
    return m;
}

// Population count of a 64-bit word (one instruction: the build enables
// popcnt).
inline int popcount64(uint64_t x) { return __builtin_popcountll(x); }

// The sum of the weights of the squares of `set`, from weightmasks.
inline int weightsum(const std::array<Bitboard, 3>& m, Bitboard set) {
    return popcount64(set & m[0]) + 2 * popcount64(set & m[1]) + 4 * popcount64(set & m[2]);
}

// 1 when a piece of `colour` attacks the playable square `square`.
inline bool underattack(int colour, int square) { return (attacked_by[colour] & square_bit[square]) != 0; }

// Number of pieces of `colour` attacking the square of bitboard bit `bit`,
// as attackers would count it from the map.
int attackcount(int colour, int bit);

// attackcount summed over the squares of `set`.
int attackcountsum(int colour, Bitboard set);

// Raises the threat record of `colour` to `value` found on `square`, when
// it beats the value recorded so far (an equal value keeps the first square).
inline void raisethreat(int colour, int value, int square) {
    if (value > threat[colour].value) {
        threat[colour].value = value;
        threat[colour].square = uint8_t(square);
    }
}

// 1 when the enemy of `colour` gives rooks and queens on an open file a
// target: its king on its back rank or one of its pawns on its second rank.
int openfiletarget(int colour);

// 1 when no pawn of the other colour can ever attack `square`
// (only ranks 5 and 6 for White, 4 and 3 for Black qualify).
inline int strongsquare(int square, int colour) {
    Bitboard span = pawn_attack_span[colour ^ 1][square];
    return span != 0 && (span & pawn_bb[colour ^ 1]) == 0;
}

// Bishop pair and weak colour complex: adds to both colours' scores.
void bishoppair(int score[2]);

// Penalty (>= 0) of a colour that has not castled yet, for that and for
// pieces still at home.
int development(int colour);

// The shelter cost of a king of colour c on each file, from the rear pawn
// rows of its own and of the enemy pawns (as rear_pawn_row holds them).
void kingshelters(int c, const int8_t own[8], const int8_t enemy[8], int8_t shelter[8]);
