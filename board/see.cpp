// The swap-list static exchange evaluation over the bitboards.
#include "board/see.h"

#include <initializer_list>

#include "board/tables.h"
#include "config/options.h"

namespace {

// Every piece of both colours that attacks square index q with the
// squares `occ` occupied; `diagonal` and `straight` are the sliders of both
// colours along each kind of line.
inline Bitboard attackersof(int q, Bitboard bit, Bitboard occ, Bitboard diagonal, Bitboard straight) {
    const Bitboard knights = piece_bb[WHITE][KNIGHT] | piece_bb[BLACK][KNIGHT];
    const Bitboard kings = piece_bb[WHITE][KING] | piece_bb[BLACK][KING];
    return (pawnattacksof(BLACK, bit) & pawn_bb[WHITE]) | (pawnattacksof(WHITE, bit) & pawn_bb[BLACK]) |
           (KNIGHT_TARGETS.of[q] & knights) | (KING_TARGETS.of[q] & kings) | (diagonalattacks(q, occ) & diagonal) |
           (straightattacks(q, occ) & straight);
}

// The least valuable of `attackers` of colour c: its bit, and its code in
// `code`; 0 when c has none.
inline Bitboard leastvaluable(int c, Bitboard attackers, int& code) {
    const int pawn_code = c == WHITE ? WHITE_PAWN : BLACK_PAWN;
    for (int k : {pawn_code, int(KNIGHT), int(BISHOP), int(ROOK), int(QUEEN), int(KING)}) {
        const Bitboard b = attackers & piece_bb[c][k];
        if (b) {
            code = k;
            return b & (0 - b);
        }
    }
    return 0;
}

}  // namespace

int see(Move m) {
    const int from = move_from(m), to = move_to(m);
    const int q = square_index[to];
    const Bitboard target = square_bit[to];
    Bitboard occ = occupied_bb[WHITE] | occupied_bb[BLACK];

    // gain[d]: what the side that makes the d-th capture has won so far if
    // the exchange stopped after it.
    int gain[32];
    int d = 0;
    int victim = board[to].piece;
    if (move_flags(m) & FLAG_EP) {
        victim = side == WHITE ? BLACK_PAWN : WHITE_PAWN;
        occ ^= square_bit[to + (side == WHITE ? 16 : -16)];
    }
    gain[0] = piece_value[victim];
    int mover = board[from].piece;
    occ ^= square_bit[from];
    const Bitboard diagonal =
        piece_bb[WHITE][BISHOP] | piece_bb[BLACK][BISHOP] | piece_bb[WHITE][QUEEN] | piece_bb[BLACK][QUEEN];
    const Bitboard straight =
        piece_bb[WHITE][ROOK] | piece_bb[BLACK][ROOK] | piece_bb[WHITE][QUEEN] | piece_bb[BLACK][QUEEN];
    Bitboard attackers = attackersof(q, target, occ, diagonal, straight) & occ;
    int c = side ^ 1;
    for (;;) {
        int code = NO_PIECE;
        const Bitboard next = leastvaluable(c, attackers, code);
        if (!next) break;
        // A king may not take while the other side still attacks.
        if (code == KING && (attackers & occupied_bb[c ^ 1] & ~next)) break;
        d++;
        gain[d] = piece_value[mover] - gain[d - 1];
        if (d == 31) break;
        mover = code;
        occ ^= next;
        // The lines behind the piece that took.
        attackers |= (diagonalattacks(q, occ) & diagonal) | (straightattacks(q, occ) & straight);
        attackers &= occ;
        c ^= 1;
    }
    // Each side takes only when it pays.
    while (d > 0) {
        if (gain[d] > -gain[d - 1]) gain[d - 1] = -gain[d];
        d--;
    }
    return gain[0];
}
