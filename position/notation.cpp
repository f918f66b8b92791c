// Coordinate move notation: from- and to-square plus a lower-case
// promotion letter (e2e4, e7e8q, e1g1).
#include "position/notation.h"

#include <cstdio>

#include "board/movegen.h"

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

// The generated move of the current position that the text names, or 0.
// Sets ply to 0 and regenerates ply 0's list.
Move parsemove(const char* t) {
    auto file = [](char c) { return c >= 'a' && c <= 'h'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!file(t[0]) || !digit(t[1]) || !file(t[2]) || !digit(t[3])) return 0;
    int from = ((12 - (t[1] - '0')) * 16 + (t[0] - 'a' + 4)) & 255;
    int to = ((12 - (t[3] - '0')) * 16 + (t[2] - 'a' + 4)) & 255;

    // The promotion letter is read only for a pawn about to promote.
    int wanted = 0;
    if ((side == WHITE && board[from].piece == WHITE_PAWN && rank_of(from) == 7) ||
        (side == BLACK && board[from].piece == BLACK_PAWN && rank_of(from) == 2)) {
        switch (t[4]) {
        case 'n': wanted = KNIGHT; break;
        case 'b': wanted = BISHOP; break;
        case 'r': wanted = ROOK; break;
        case 'q': wanted = QUEEN; break;
        default: wanted = 0; break;
        }
    }

    ply = 0;
    genmoves();
    for (int i = move_end[-1]; i < move_end[0]; i++) {
        Move m = move_stack[i].move;
        if (move_from(m) != from || move_to(m) != to) continue;
        if (!(move_flags(m) & FLAG_PROMOTION) || move_piece(m) == wanted) return m;
    }
    return 0;
}
