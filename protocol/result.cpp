// Game-end test after a move on the game board: mate, stalemate, the
// fifty-move rule and threefold repetition, in that order of priority.
#include "protocol/result.h"

#include <cstdio>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/repetition.h"
#include "board/rootmoves.h"
#include "position/position.h"

// 1 when the side to move has at least one legal move.  Overwrites ply 0's
// move list and check records; the position is unchanged.
static int haslegalmove() {
    MoveList list;
    rootmoves(list, ROOT_LEGAL);
    return list.count > 0;
}

// 1 when the side to move has no legal move (mate or stalemate); with
// announce = 1 the result line is printed as well.  Leaves ply at 0.
int checknomove(int announce) {
    ply = 0;
    if (haslegalmove()) return 0;
    if (announce) {
        if (in_check[side][0]) fputs(side == WHITE ? "0-1 {Black mates}\n" : "1-0 {White mates}\n", stdout);
        else fputs("1/2-1/2 {Stalemate}\n", stdout);
    }
    return 1;
}

// 1 when the game is over in the current position; with announce = 1 the
// result line is printed as well.  Leaves ply at 0.
int checkresult(int announce) {
    ply = 0;
    const char* line = nullptr;

    if (!haslegalmove()) {
        // No legal move: mate when in check, else stalemate.
        if (in_check[side][0]) line = side == WHITE ? "0-1 {Black mates}\n" : "1-0 {White mates}\n";
        else line = "1/2-1/2 {Stalemate}\n";
    } else {
        // At ply 0 the repetition rule wants the third occurrence of the
        // position; the fifty-move rule is tested first inside it.
        int draw = repetition();
        if (draw == DRAW_BY_FIFTY_MOVES) line = "1/2-1/2 {Draw by fifty move rule}\n";
        else if (draw == DRAW_BY_REPETITION) line = "1/2-1/2 {Draw by repetition}\n";
    }
    ply = 0;

    if (line == nullptr) return 0;
    if (announce) fputs(line, stdout);
    return 1;
}
