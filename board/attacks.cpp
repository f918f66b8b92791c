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

namespace {

// For each mailbox square t: the squares a knight, bishop, rook, queen or
// king could attack t from on an empty board (a8 is bit 63).  No other
// square passes the delta_attackers test for t, so the piece scans below
// look only at the pieces standing on these.
struct ReachTable {
    Bitboard from[256];
};
constexpr ReachTable reachtable() {
    ReachTable r{};
    constexpr int lines[8][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    constexpr int jumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    auto bit = [](int f, int k) { return Bitboard(1) << (k * 8 + 7 - f); };  // k = rank - 1
    for (int t = 0; t < 256; t++) {
        const int f = (t & 15) - 4, k = 11 - (t >> 4);
        if (f < 0 || f > 7 || k < 0 || k > 7) continue;
        for (const auto& d : lines)
            for (int g = f + d[0], j = k + d[1]; g >= 0 && g < 8 && j >= 0 && j < 8; g += d[0], j += d[1])
                r.from[t] |= bit(g, j);
        for (const auto& d : jumps) {
            const int g = f + d[0], j = k + d[1];
            if (g >= 0 && g < 8 && j >= 0 && j < 8) r.from[t] |= bit(g, j);
        }
    }
    return r;
}
constexpr ReachTable REACH = reachtable();

}  // namespace

// 1 when a piece of colour c (pawns excluded) attacks target t.
static inline int pieceattacks(int t, int c, Bitboard occ) {
    const Bitboard* line_to_t = &between_index[0][square_index[t]];
    for (Bitboard b = occupied_bb[c] & ~pawn_bb[c] & REACH.from[t]; b; b &= b - 1) {
        const int q = 63 - __builtin_ctzll(b);  // the square_index of the piece
        int o = square_list[q];
        int k = attack_kind[board[o].piece];
        if (!(delta_attackers[t - o] & k)) continue;
        if (k & (KIND_KNIGHT | KIND_KING)) return 1;
        if (!(line_to_t[64 * q] & occ)) return 1;
    }
    return 0;
}

// 1 when a pawn of colour c attacks target t.
static inline int pawnattacks(int t, int c) {
    if (c == BLACK) {
        if (file_of(t) != 0 && board[t - 17].piece == BLACK_PAWN) return 1;
        if (file_of(t) != 7 && board[t - 15].piece == BLACK_PAWN) return 1;
    } else {
        if (file_of(t) != 0 && board[t + 15].piece == WHITE_PAWN) return 1;
        if (file_of(t) != 7 && board[t + 17].piece == WHITE_PAWN) return 1;
    }
    return 0;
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

    // Step 1: enemy pieces in slot order (only those on a square that can
    // reach the king).  The scan stops at the first checking piece.
    for (unsigned slots = slotsof(occupied_bb[xside] & ~pawn_bb[xside] & REACH.from[k]); slots;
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

    // Step 2: at most one pawn check.
    if (xside == BLACK) {
        if (file_of(k) != 0 && board[k - 17].piece == BLACK_PAWN) checks += 1;
        else if (file_of(k) != 7 && board[k - 15].piece == BLACK_PAWN) checks += 1;
    } else if (xside == WHITE) {
        if (file_of(k) != 0 && board[k + 15].piece == WHITE_PAWN) checks += 1;
        else if (file_of(k) != 7 && board[k + 17].piece == WHITE_PAWN) checks += 1;
    } else {
        reportfault("Bad color board detect in checkcondition(): %d", xside);
    }

    in_check[side][ply] = checks;
    check_or_pin_count[ply] = checks + pins;
}
