// Pseudo-legal move generation onto the shared move stack.  Each entry gets
// its ordering score as it is written: most valuable victim first, least
// valuable attacker first.  The off-board cells (non-zero code, colour -1)
// stop every walk at the edge without a bounds test.
#include "board/movegen.h"

#include <cstddef>
#include <cstdio>
#include <initializer_list>

#include "board/tables.h"
#include "config/options.h"
#include "config/report.h"

MoveEntry move_stack[MOVE_STACK_SIZE];
int move_end_storage[MAX_PLY + 1];

namespace {

// Values of the attackers that the ordering scores use in place of their
// piece_value entries.
constexpr int PAWN_ORDER_VALUE = 100;
constexpr int KING_ORDER_VALUE = 1500;

// The steps of the pieces are the board's (KNIGHT_STEPS, KING_STEPS,
// SLIDER_STEPS, PAWN_CAPTURE_STEPS); the bishop walks the first four slider
// directions, the rook the last four, the queen all eight.

// Writes one entry with its ordering score; returns the new list end.
// Squares are carried as full-width integers here: they index the board
// without a sign extension at every look.
inline MoveEntry* add(MoveEntry* out, ptrdiff_t from, ptrdiff_t to, int flags, int piece, int score) {
    out->move = make_move((int)from, (int)to, flags, piece);
    out->score = score;
    return out + 1;
}

// Victim part of a capture's score.
inline int victimscore(int victim) { return piece_value[victim] + victim_bonus[victim]; }

// Pawn of colour `us` on q: pushes (one is `push` away), captures towards
// q + cap1 then q + cap2, promotions when q is on the last rank but one.
// With `all` clear only captures and queen promotions are generated.
template <bool all>
inline MoveEntry* genpawn(MoveEntry* out, ptrdiff_t q, int code, ptrdiff_t push, ptrdiff_t cap1, ptrdiff_t cap2,
                          bool promoting, bool start, int them) {
    if (promoting) {
        if (board[q + push].piece == NO_PIECE) {
            out = add(out, q, q + push, FLAG_PAWN | FLAG_PROMOTION, QUEEN, piece_value[QUEEN] - PAWN_ORDER_VALUE);
            if (all) {
                out = add(out, q, q + push, FLAG_PAWN | FLAG_PROMOTION, ROOK, piece_value[ROOK] - PAWN_ORDER_VALUE);
                out = add(out, q, q + push, FLAG_PAWN | FLAG_PROMOTION, BISHOP, piece_value[BISHOP] - PAWN_ORDER_VALUE);
                out = add(out, q, q + push, FLAG_PAWN | FLAG_PROMOTION, KNIGHT, piece_value[KNIGHT] - PAWN_ORDER_VALUE);
            }
        }
        for (ptrdiff_t t : {q + cap1, q + cap2}) {
            if (board[t].colour != them) continue;
            int v = victimscore(board[t].piece) - 2 * PAWN_ORDER_VALUE;
            const int flags = FLAG_PAWN | FLAG_PROMOTION | FLAG_CAPTURE;
            out = add(out, q, t, flags, QUEEN, piece_value[QUEEN] + v);
            if (all) {
                out = add(out, q, t, flags, ROOK, piece_value[ROOK] + v);
                out = add(out, q, t, flags, BISHOP, piece_value[BISHOP] + v);
                out = add(out, q, t, flags, KNIGHT, piece_value[KNIGHT] + v);
            }
        }
        return out;
    }
    if (all && board[q + push].piece == NO_PIECE) {
        out = add(out, q, q + push, FLAG_PAWN, code, -1);
        if (start && board[q + 2 * push].piece == NO_PIECE)
            out = add(out, q, q + 2 * push, FLAG_PAWN | FLAG_DOUBLE, code, -1);
    }
    if (board[q + cap1].colour == them)
        out = add(out, q, q + cap1, FLAG_PAWN | FLAG_CAPTURE, code,
                  victimscore(board[q + cap1].piece) - PAWN_ORDER_VALUE);
    if (board[q + cap2].colour == them)
        out = add(out, q, q + cap2, FLAG_PAWN | FLAG_CAPTURE, code,
                  victimscore(board[q + cap2].piece) - PAWN_ORDER_VALUE);
    return out;
}

// Knight or king on q: one step in each of the eight directions.
inline MoveEntry* genleaper(MoveEntry* out, ptrdiff_t q, const int* steps, int code, int quiet_flags, int own_value,
                            int them) {
    for (int d = 0; d < 8; d++) {
        const ptrdiff_t t = q + steps[d];
        int c = board[t].colour;
        if (c == EMPTY_COLOUR) {
            out = add(out, q, t, quiet_flags, code, -1);
        } else if (c == them) {
            out = add(out, q, t, quiet_flags | FLAG_CAPTURE, code, victimscore(board[t].piece) - own_value);
        }
    }
    return out;
}

// Bishop, rook or queen on q along directions first..last-1 of SLIDER_STEPS.
inline MoveEntry* genslider(MoveEntry* out, ptrdiff_t q, int code, int first, int last, int them) {
    int own_value = piece_value[code];
    for (int d = first; d < last; d++) {
        const ptrdiff_t step = SLIDER_STEPS.of[d];
        ptrdiff_t t = q + step;
        while (board[t].colour == EMPTY_COLOUR) {
            out = add(out, q, t, 0, code, -1);
            t += step;
        }
        if (board[t].colour == them) out = add(out, q, t, FLAG_CAPTURE, code, victimscore(board[t].piece) - own_value);
    }
    return out;
}

// Captures of a knight or king on q: `targets` are the enemy pieces a step
// away, taken in the order of `steps` (only when there are several).
inline MoveEntry* genleapercaptures(MoveEntry* out, ptrdiff_t q, const int* steps, int code, int flags, int own_value,
                                    int them, Bitboard targets) {
    if (!targets) return out;
    flags |= FLAG_CAPTURE;
    if (!(targets & (targets - 1))) {
        const int t = bitsquare(__builtin_ctzll(targets));
        return add(out, q, t, flags, code, victimscore(board[t].piece) - own_value);
    }
    for (int d = 0; d < 8; d++) {
        const ptrdiff_t t = q + steps[d];
        if (board[t].colour == them) out = add(out, q, t, flags, code, victimscore(board[t].piece) - own_value);
    }
    return out;
}

// Captures of a slider on q along directions first..last-1 of SLIDER_STEPS:
// `targets` are the enemy pieces first met on its lines (at most one a
// direction), taken in direction order.
inline MoveEntry* genslidercaptures(MoveEntry* out, int q, int code, int first, int last, Bitboard targets) {
    if (!targets) return out;
    const int own_value = piece_value[code];
    if (!(targets & (targets - 1))) {
        const int t = bitsquare(__builtin_ctzll(targets));
        return add(out, q, t, FLAG_CAPTURE, code, victimscore(board[t].piece) - own_value);
    }
    for (int d = first; d < last; d++) {
        const Bitboard hit = targets & ray[q][SLIDER_SLOTS[d]];
        if (!hit) continue;
        const int t = bitsquare(__builtin_ctzll(hit));
        out = add(out, q, t, FLAG_CAPTURE, code, victimscore(board[t].piece) - own_value);
    }
    return out;
}

// En passant captures onto ep_square by a pawn on the cell e + 17, then
// e + 15 (White), or e - 15, then e - 17 (Black): the pawn that captures
// towards the a-file first.
inline MoveEntry* genenpassant(MoveEntry* out) {
    int e = ep_square;
    if (!e) return out;
    const int flags = FLAG_PAWN | FLAG_CAPTURE | FLAG_EP;
    const int code = side == WHITE ? WHITE_PAWN : BLACK_PAWN;
    const int* steps = PAWN_CAPTURE_STEPS[side];
    for (int k : {1, 0})
        if (board[e - steps[k]].piece == code) out = add(out, e - steps[k], e, flags, code, 1);
    return out;
}

// The castlings of colour US whose right is kept and whose squares between
// king and rook are empty, king-side first.
template <int US>
inline MoveEntry* gencastling(MoveEntry* out) {
    constexpr const CastlingFacts* facts = CASTLING[US];
    const unsigned rights = castle_rights;
    if (!(rights & (facts[0].right | facts[1].right))) return out;
    const Bitboard occ = occupied_bb[BLACK] | occupied_bb[WHITE];
    for (int wing = 0; wing < 2; wing++) {
        if ((rights & facts[wing].right) && !(occ & facts[wing].empty)) {
            out->move = facts[wing].move;
            out->score = -1;
            ++out;
        }
    }
    return out;
}

// The slots of side's pawns worth visiting for captures: those with an
// enemy piece on a capture square (the squares from which an enemy pawn
// would attack the enemy pieces) or on the last rank but one.
inline unsigned pawncaptureslots(Bitboard enemies) {
    const Bitboard last_but_one = side == WHITE ? 0xFFull << 48 : 0xFFull << 8;
    const Bitboard takers = pawnattackswest(xside, enemies) | pawnattackseast(xside, enemies) | last_but_one;
    return slotsof(pawn_bb[side] & takers);
}

// Notes the enemy pieces `hit` of the piece on bitboard bit `bit` in
// targets[] under its slot, and the slot in `slots`, when there are any.
inline void notetargets(unsigned& slots, Bitboard* targets, int bit, Bitboard hit) {
    if (!hit) return;
    const unsigned i = board[bitsquare(bit)].slot & 15;
    slots |= 1u << i;
    targets[i] = hit;
}

// The slots of side's knights, sliders and king that have an enemy piece
// to take, each with those pieces in targets[] (from the attack sets).
inline unsigned piececaptureslots(Bitboard* targets, Bitboard occ, Bitboard enemies) {
    const Bitboard* kinds = piece_bb[side];
    unsigned slots = 0;
    for (Bitboard b = kinds[KNIGHT]; b; b &= b - 1) {
        const int bit = __builtin_ctzll(b);
        notetargets(slots, targets, bit, KNIGHT_TARGETS.of[63 - bit] & enemies);
    }
    for (Bitboard b = kinds[BISHOP]; b; b &= b - 1) {
        const int bit = __builtin_ctzll(b);
        notetargets(slots, targets, bit, diagonalattacks(63 - bit, occ) & enemies);
    }
    for (Bitboard b = kinds[ROOK]; b; b &= b - 1) {
        const int bit = __builtin_ctzll(b);
        notetargets(slots, targets, bit, straightattacks(63 - bit, occ) & enemies);
    }
    for (Bitboard b = kinds[QUEEN]; b; b &= b - 1) {
        const int bit = __builtin_ctzll(b);
        notetargets(slots, targets, bit, (diagonalattacks(63 - bit, occ) | straightattacks(63 - bit, occ)) & enemies);
    }
    for (Bitboard b = kinds[KING]; b; b &= b - 1) {
        const int bit = __builtin_ctzll(b);
        notetargets(slots, targets, bit, KING_TARGETS.of[63 - bit] & enemies);
    }
    return slots;
}

// The rows of the ranks a pawn promotes or double-pushes from.
constexpr int ROW_OF_RANK_2 = row_of(make_square(0, 2)), ROW_OF_RANK_7 = row_of(make_square(0, 7));

// The captures and queen promotions of side's piece in slot i on q, by its
// code; the enemy pieces a knight, slider or king takes are targets[i]
// (piececaptureslots).
inline MoveEntry* genpiececaptures(MoveEntry* out, int q, int them, const Bitboard* targets, int i) {
    switch (board[q].piece) {
    case NO_PIECE: break;
    case WHITE_PAWN:
        out = genpawn<false>(out, q, WHITE_PAWN, -16, PAWN_CAPTURE_STEPS[WHITE][0], PAWN_CAPTURE_STEPS[WHITE][1],
                             row_of(q) == ROW_OF_RANK_7, row_of(q) == ROW_OF_RANK_2, them);
        break;
    case BLACK_PAWN:
        out = genpawn<false>(out, q, BLACK_PAWN, 16, PAWN_CAPTURE_STEPS[BLACK][0], PAWN_CAPTURE_STEPS[BLACK][1],
                             row_of(q) == ROW_OF_RANK_2, row_of(q) == ROW_OF_RANK_7, them);
        break;
    case KNIGHT: out = genleapercaptures(out, q, KNIGHT_STEPS, KNIGHT, 0, piece_value[KNIGHT], them, targets[i]); break;
    case BISHOP: out = genslidercaptures(out, q, BISHOP, 0, 4, targets[i]); break;
    case ROOK: out = genslidercaptures(out, q, ROOK, 4, 8, targets[i]); break;
    case QUEEN: out = genslidercaptures(out, q, QUEEN, 0, 8, targets[i]); break;
    case KING: out = genleapercaptures(out, q, KING_STEPS, KING, FLAG_KING, KING_ORDER_VALUE, them, targets[i]); break;
    default: reportfault("Bad piece name.\n"); break;
    }
    return out;
}

// All the moves of side's piece on q, by its code.
inline MoveEntry* genpiece(MoveEntry* out, int q, int them) {
    switch (board[q].piece) {
    case NO_PIECE: break;
    case WHITE_PAWN:
        out = genpawn<true>(out, q, WHITE_PAWN, -16, PAWN_CAPTURE_STEPS[WHITE][0], PAWN_CAPTURE_STEPS[WHITE][1],
                            row_of(q) == ROW_OF_RANK_7, row_of(q) == ROW_OF_RANK_2, them);
        break;
    case BLACK_PAWN:
        out = genpawn<true>(out, q, BLACK_PAWN, 16, PAWN_CAPTURE_STEPS[BLACK][0], PAWN_CAPTURE_STEPS[BLACK][1],
                            row_of(q) == ROW_OF_RANK_2, row_of(q) == ROW_OF_RANK_7, them);
        break;
    case KNIGHT: out = genleaper(out, q, KNIGHT_STEPS, KNIGHT, 0, piece_value[KNIGHT], them); break;
    case BISHOP: out = genslider(out, q, BISHOP, 0, 4, them); break;
    case ROOK: out = genslider(out, q, ROOK, 4, 8, them); break;
    case QUEEN: out = genslider(out, q, QUEEN, 0, 8, them); break;
    case KING: out = genleaper(out, q, KING_STEPS, KING, FLAG_KING, KING_ORDER_VALUE, them); break;
    default: reportfault("Bad piece name.\n"); break;
    }
    return out;
}

// The list of side at the current ply: every pseudo-legal move (`all`) or
// only the captures, queen promotions and en passant captures.
template <bool all>
void generate() {
    move_end[ply] = move_end[ply - 1];
    if (side != BLACK && side != WHITE) {
        reportfault("Bad side to move (neither black nor white).\n");
        return;
    }
    MoveEntry* out = &move_stack[move_end[ply]];
    const int them = xside;
    const PieceSlot* list = piece_list[side];

    // The pieces in slot order (king first): every present slot in turn
    // for all moves; for captures only the pieces that have something to
    // take, and the pawns that may have or stand on the last rank but one
    // (the square sets are those of the pieces present).
    if (all) {
        for (int i = 0; i < 16; i++)
            if (list[i].present) out = genpiece(out, list[i].square, them);
    } else {
        const Bitboard occ = occupied_bb[BLACK] | occupied_bb[WHITE], enemies = occupied_bb[them];
        Bitboard targets[16];
        const unsigned pieces = piececaptureslots(targets, occ, enemies);
        for (unsigned slots = pieces | pawncaptureslots(enemies); slots; slots &= slots - 1) {
            const int i = __builtin_ctz(slots);
            out = genpiececaptures(out, list[i].square, them, targets, i);
        }
    }

    // Castling: only the rights and the empty squares are tested here,
    // makemove tests the attacks.
    if (all) {
        if (side == WHITE) out = gencastling<WHITE>(out);
        else out = gencastling<BLACK>(out);
    }

    // En passant last.
    out = genenpassant(out);

    move_end[ply] = int(out - move_stack);
}

}  // namespace

// Appends every pseudo-legal move of side at the current ply: the pieces in
// slot order, then castling, then en passant.
void genmoves() { generate<true>(); }

// Appends the captures, queen promotions and en passant captures of side
// at the current ply, in the order genmoves would give them.
void gencaptures() { generate<false>(); }
