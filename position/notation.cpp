// Coordinate move notation: from- and to-square plus a lower-case
// promotion letter (e2e4, e7e8q, e1g1).
#include "position/notation.h"

#include <cstdio>

// Text of m in a static buffer that the next call overwrites.  A promotion
// whose piece byte is not 3..6 is written with the four square characters.
const char* movetext(Move m) {
    static char text[32];
    static const char letter[8] = {0, 0, 0, 'n', 'b', 'r', 'q', 0};
    int from = move_from(m), to = move_to(m);
    char promotion = (move_flags(m) & FLAG_PROMOTION) ? letter[move_piece(m) & 7] : 0;
    snprintf(text, sizeof text, "%c%d%c%d%c", 'a' + (from & 15) - 4, 12 - (from >> 4), 'a' + (to & 15) - 4,
             12 - (to >> 4), promotion);
    return text;
}
