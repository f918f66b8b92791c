// Attack and check detection over the piece lists: one delta_attackers
// lookup rejects most pieces, one AND of `between` with the occupancy
// decides a slider's line, and pawns are found by looking at the two
// cells they would attack from.
#include "board/attacks.h"

#include <cstdio>

#include "board/tables.h"
#include "config/report.h"

int in_check[2][MAX_PLY];
int check_or_pin_count[MAX_PLY];

// 1 when a piece of colour c (pawns excluded) attacks target t.
static inline int pieceattacks(int t, int c, Bitboard occ) {
    const int ti = square_index[t];
    const Bitboard* line_to_t = &between_index[0][ti];
    for (Bitboard b = occupied_bb[c] & ~pawn_bb[c] & REACH.of[ti]; b; b &= b - 1) {
        const int q = 63 - __builtin_ctzll(b);  // the square_index of the piece
        int o = square_list[q];
        int k = attack_kind[board[o].piece];
        if (!(delta_attackers[t - o] & k)) continue;
        if (k & (KIND_KNIGHT | KIND_KING)) return 1;
        if (!(line_to_t[64 * q] & occ)) return 1;
    }
    return 0;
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
    int k = piece_list[side][0].square;
    int checks = 0, pins = 0;
    Bitboard occ = occupied_bb[BLACK] | occupied_bb[WHITE];
    const PieceSlot* list = piece_list[xside];

    // Enemy pieces in slot order (only those on a square that can
    // reach the king).  The scan stops at the first checking piece.
    for (unsigned slots = slotsof(occupied_bb[xside] & ~pawn_bb[xside] & REACH.of[square_index[k]]); slots;
         slots &= slots - 1) {
        const int i = __builtin_ctz(slots);
        int o = list[i].square;
        int kind = attack_kind[board[o].piece];
        if (!(delta_attackers[k - o] & kind)) continue;
        if (kind & (KIND_KNIGHT | KIND_KING)) {
            checks = 1;
            break;
        }
        Bitboard blockers = between(o, k) & occ;
        if (!blockers) {
            checks = 1;
            break;
        }
        // A slider blocked by exactly one piece of the side to move pins it.
        if (!(blockers & (blockers - 1)) && (blockers & occupied_bb[side])) pins += 1;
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
