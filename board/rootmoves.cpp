// The moves of the position at ply 0.
#include "board/rootmoves.h"

#include "board/attacks.h"
#include "board/makemove.h"

void rootmoves(MoveList& list, RootMoveKind kind) {
    // genmoves starts its list at move_end[ply - 1], so ply must be 0 first.
    ply = 0;
    checkcondition();
    genmoves();
    list.count = 0;
    for (int i = move_end[-1]; i < move_end[0]; i++) {
        const Move m = move_stack[i].move;
        if (kind == ROOT_LEGAL) {
            if (board[move_to(m)].piece == KING) continue;  // a king is never captured
            // Only an accepted move is taken back; a refused one is just skipped.
            if (!makemove(m)) continue;
            unmakemove();
        }
        list.move[list.count++] = m;
    }
}

bool listed(const MoveList& list, Move m) {
    // Promotions to different pieces on the same squares differ here.
    for (int i = 0; i < list.count; i++)
        if (list.move[i] == m) return true;
    return false;
}
