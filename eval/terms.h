// Internal interface between the evaluation driver and its term files.
#pragma once

#include <cstdint>

#include "board/tables.h"
#include "eval/eval.h"
#include "position/position.h"

// A(colour, square): the attack bits of `colour` on a mailbox square.
// Only valid for playable squares (off-board squares map to index 0).
inline unsigned attacks_on(int colour, int square) {
    return attack_map[colour][square_index[square]];
}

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
