// Fifty-move and repetition detection, and positions without mating
// material.
#pragma once

#include "position/position.h"

// 2 fifty-move rule, 1 repetition, 0 neither.
int repetition();
enum RepetitionAnswer { NOT_DRAWN = 0, DRAW_BY_REPETITION = 1, DRAW_BY_FIFTY_MOVES = 2 };  // what repetition returns

// 1 when neither side can mate whatever the other does: king against king,
// against king and one knight or bishop, or against king and two knights.
// (The game-end test does not know this draw; the search may score it.)
inline bool nomatingmaterial() {
    const int white = __builtin_popcountll(occupied_bb[WHITE]);
    const int black = __builtin_popcountll(occupied_bb[BLACK]);
    if (white + black > 4) return false;
    if (white > 1 && black > 1) return false;  // each side has a piece besides its king
    const int strong = white > 1 ? WHITE : BLACK;
    const int extra = (white > 1 ? white : black) - 1;
    if (extra == 0) return true;
    if (extra == 1) return piece_count[strong][KNIGHT] + piece_count[strong][BISHOP] == 1;
    return extra == 2 && piece_count[strong][KNIGHT] == 2;
}
