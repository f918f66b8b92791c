// Reading a move text: the coordinate text (position/notation.h) is looked
// up among the moves the generator gives in the current position, so that
// the word returned carries the generated flags and piece byte.
#include "board/parsemove.h"

#include "board/rootmoves.h"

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

    MoveList list;
    rootmoves(list, ROOT_GENERATED);
    for (int i = 0; i < list.count; i++) {
        const Move m = list.move[i];
        if (move_from(m) != from || move_to(m) != to) continue;
        if (!(move_flags(m) & FLAG_PROMOTION) || move_piece(m) == wanted) return m;
    }
    return 0;
}
