// Attack and check detection over the sets of piece_bb: the empty-board
// targets of the square pick out the pieces that could reach it, the
// slider lines through the occupancy (or one AND of `between` with it)
// decide whether a line is open, and pawns are found by looking at the
// two cells they would attack from.
#include "board/attacks.h"

#include <cstdio>

#include "board/tables.h"
#include "config/report.h"

int in_check[2][MAX_PLY];
int check_or_pin_count[MAX_PLY];

// 1 when a piece of colour c (pawns excluded) attacks target t: a knight
// or the king a step away, or a slider whose line to t is open (the lines
// through the occupancy are looked up only when a slider stands on one).
static inline int pieceattacks(int t, int c, Bitboard occ) {
    const int ti = square_index[t];
    const Bitboard* kinds = piece_bb[c];
    if ((kinds[KNIGHT] & KNIGHT_TARGETS.of[ti]) | (kinds[KING] & KING_TARGETS.of[ti])) return 1;
    const Bitboard diagonal = (kinds[BISHOP] | kinds[QUEEN]) & BISHOP_LINES.of[ti];
    if (diagonal && (diagonalattacks(ti, occ) & diagonal)) return 1;
    const Bitboard straight = (kinds[ROOK] | kinds[QUEEN]) & ROOK_LINES.of[ti];
    return straight && (straightattacks(ti, occ) & straight);
}

// 1 when a pawn of colour c attacks target t: it stands one capture step
// back from t (an off-board cell holds no pawn).
static inline int pawnattacks(int t, int c) {
    const int code = c == WHITE ? WHITE_PAWN : BLACK_PAWN;
    const int* steps = PAWN_CAPTURE_STEPS[c];
    return board[t - steps[1]].piece == code || board[t - steps[0]].piece == code;
}

// 1 when a piece or pawn of `colour` attacks `square` (whatever stands on it).
int attacked(int square, int colour) {
    if (colour != BLACK && colour != WHITE) {
        reportfault("Bad color board detect in attacked(): %d", colour);
        return 0;
    }
    Bitboard occ = occupied_bb[BLACK] | occupied_bb[WHITE];
    return pieceattacks(square, colour, occ) || pawnattacks(square, colour);
}

// 1 when the king of `colour` (slot 0) is attacked by the other colour.
int kingattacked(int colour) {
    int c = colour ^ 1;
    if (c != BLACK && c != WHITE) {
        reportfault("Bad color board detect in attacked(): %d", c);
        return 0;
    }
    int t = piece_list[colour][0].square;
    Bitboard occ = occupied_bb[BLACK] | occupied_bb[WHITE];
    return pieceattacks(t, c, occ) || pawnattacks(t, c);
}

// Records for the side to move at this ply whether its king is in check
// (in_check) and checks plus pinned pieces (check_or_pin_count), which
// tells makemove whether it must test each move's legality.
void checkcondition() {
    const int k = piece_list[side][0].square, kq = square_index[k];
    int checks = 0, pins = 0;
    const Bitboard occ = occupied_bb[BLACK] | occupied_bb[WHITE];
    const Bitboard* kinds = piece_bb[xside];

    // The enemy pieces that reach the king's square on an empty board: a
    // knight or king there gives check; a slider gives check through an
    // open line, and pins a piece of the side to move that stands alone
    // on it.
    Bitboard checkers = (kinds[KNIGHT] & KNIGHT_TARGETS.of[kq]) | (kinds[KING] & KING_TARGETS.of[kq]), pinners = 0;
    const Bitboard sliders =
        ((kinds[BISHOP] | kinds[QUEEN]) & BISHOP_LINES.of[kq]) | ((kinds[ROOK] | kinds[QUEEN]) & ROOK_LINES.of[kq]);
    for (Bitboard b = sliders; b; b &= b - 1) {
        const Bitboard blockers = between_index[63 - __builtin_ctzll(b)][kq] & occ;
        if (!blockers) checkers |= b & (0 - b);
        else if (!(blockers & (blockers - 1)) && (blockers & occupied_bb[side])) pinners |= b & (0 - b);
    }
    // The pieces count in slot order up to the first that gives check:
    // the pins of pieces after it are not counted.
    if (!checkers) {
        pins = __builtin_popcountll(pinners);
    } else {
        checks = 1;
        if (pinners) {
            const unsigned first = slotsof(checkers);
            pins = __builtin_popcount(slotsof(pinners) & ((first & (0u - first)) - 1));
        }
    }

    // Pawn checks, counted as one even when two pawns give check.
    if (xside == BLACK || xside == WHITE) {
        if (pawnattacks(k, xside)) checks += 1;
    } else {
        reportfault("Bad color board detect in checkcondition(): %d", xside);
    }

    in_check[side][ply] = checks;
    check_or_pin_count[ply] = checks + pins;
}
