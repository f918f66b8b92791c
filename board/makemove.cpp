// Making and unmaking moves.  makemove keeps board, piece lists, bitboards,
// sums, counts and key in step and saves what it changes in an undo record;
// unmakemove restores from that record without any Zobrist work.
//
// The quiet moves of pieces other than the king, with no check or pin on
// record, are by far the most frequent: they have a straight path of their
// own in makemove and unmakemove; captures, castling, king moves, en
// passant and positions that need the legality test take the general path.
// The paths are built once per colour, so that every colour-indexed field
// is a fixed address.
#include "board/makemove.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/tables.h"
#include "board/zobrist.h"
#include "config/options.h"
#include "config/report.h"

#ifdef TARVO_CHECKS
#include "board/check.h"
#endif

UndoRecord undo_stack[UNDO_STACK_SIZE];

namespace {

constexpr BoardCell EMPTY_CELL = {NO_PIECE, NO_SLOT, EMPTY_COLOUR};

// Writes a whole cell with two stores.
inline void setcell(size_t s, unsigned piece, unsigned slot, unsigned colour) {
    const uint16_t low = (uint16_t)((piece & 0xFF) | (slot << 8));
    std::memcpy(&board[s], &low, 2);
    board[s].colour = (int8_t)colour;
}

// A fence for the compiler alone (it emits no instruction) between the
// stages of the quiet path: without it the optimiser loads most of what
// the move touches up front, needs more registers than there are, and
// saves and spills them on every move.
inline void stagebreak() { std::atomic_signal_fence(std::memory_order_seq_cst); }

// Moves the piece of cell `from` to the empty cell `to` (board and list only).
inline void shiftpiece(int c, int from, int to) {
    board[to] = board[from];
    piece_list[c][board[to].slot].square = (uint8_t)to;
    board[from] = EMPTY_CELL;
}

// The undo record's fields that every move may change, written before the
// key, counters, rights and pawns change: the move and those.
inline void openrecord(UndoRecord& r, Move m) {
    r.key = hash_key;
    r.move = m;
    r.castle_rights = castle_rights;
    r.ep_square = ep_square;
    r.fifty = fifty_count;
    std::memcpy(r.pawns, pawn_bb, sizeof r.pawns);
}

// The castling rights a move from position fi to ti keeps, with their key
// change folded into `key` (rights and key change only when a right goes).
// Most moves touch neither a king's nor a rook's home square: one test of
// the two squares' masks, without the rights, passes them.
inline void updaterights(uint64_t& key, size_t fi, size_t ti) {
    const unsigned touched = castle_mask[fi] & castle_mask[ti];
    if (touched == CASTLE_ALL) return;
    const unsigned rights = castle_rights, kept = rights & touched;
    if (kept != rights) {
        key ^= rightskey(rights, kept);
        castle_rights = (uint8_t)kept;
    }
}

#ifdef TARVO_CHECKS
// Debug builds: stops the program when the position breaks an invariant.
inline void verify(const char* where) {
    if (!positionok()) {
        fprintf(stderr, "position check failed after %s: %s\n", where, position_fault);
        abort();
    }
}
#endif

// Second half of the general path, once the move stands on the board (the
// record already holds the captured piece): completes the undo record and
// brings rights, counters, pawns, sums and key up to date.
template <int US>
inline void finishmove(UndoRecord& r, Move m, unsigned moving, size_t cap) {
    const size_t from = m & 0xFF, to = (m >> 8) & 0xFF;
    const unsigned flags = (m >> 16) & 0xFF, piece = m >> 24;
    constexpr size_t us = US, them = US ^ 1;

    openrecord(r, m);
    std::memcpy(r.material, material, sizeof r.material);
    const unsigned old_ep = ep_square;
    const size_t from_index = square_index[from], to_index = square_index[to];
    uint64_t key = hash_key;
    updaterights(key, from_index, to_index);

    // Counters and pawns: a capture or pawn move restarts the fifty-move
    // count, a double push leaves an en passant square.
    fifty_count = (flags & FLAG_IRREVERSIBLE) ? 0 : fifty_count + 1;
    const unsigned new_ep = epafter(US, flags, to);
    ep_square = (uint8_t)new_ep;
    if (flags & FLAG_PAWN) {
        Bitboard pawns = pawn_bb[us] ^ square_bit[from];
        if (!(flags & FLAG_PROMOTION)) pawns |= square_bit[to];
        pawn_bb[us] = pawns;
    }

    // The captured piece leaves key, sums and counts.
    if (flags & FLAG_CAPTURE) {
        const unsigned victim = (unsigned)r.captured_piece;
        r.captured_square = (uint8_t)cap;
        key ^= zobrist_piece[them][victim][square_index[cap]];
        material[them] -= piece_value[victim];
        piece_count[them][victim] -= 1;
        pawn_bb[them] &= ~square_bit[cap];
    }
    // The mover leaves its code's set on `from`; it (or the promoted piece)
    // joins that of its code on `to`.
    piece_bb[us][moving] ^= square_bit[from];
    piece_bb[us][piece] ^= square_bit[to];

    // Only a promotion changes the mover's material and counts.
    if (flags & FLAG_PROMOTION) {
        material[us] += piece_value[piece] - piece_value[moving];
        piece_count[us][moving] -= 1;
        piece_count[us][piece] += 1;
    }

    // Key: the en passant key (old out, new in; the key of "none" stays),
    // the mover (or promoted piece) from `from` to `to`, and the side.
    if (old_ep != new_ep) key ^= epkey(old_ep, new_ep);
    hash_key = key ^ piecestepkey(US, moving, piece, from_index, to_index);

    ply += 1;
    history_len += 1;
    side = (int)them;
    xside = (int)us;
#ifdef TARVO_CHECKS
    // A castling's rook joins the key after this: its caller checks.
    if (!(flags & FLAG_CASTLING)) verify("makemove");
#endif
}

// Refusal by the legality test: puts the mover back on `from` and the
// captured piece back on `cap` (nothing else has changed yet).
[[gnu::cold, gnu::noinline]] void takeback(const UndoRecord& r, Move m, unsigned moving, size_t cap) {
    const size_t from = m & 0xFF, to = (m >> 8) & 0xFF;
    const unsigned flags = (m >> 16) & 0xFF;
    const int us = side, them = xside;
    const unsigned slot = board[to].slot;
    setcell(from, moving, slot, (unsigned)us);
    piece_list[us][slot].square = (uint8_t)from;
    board[to] = EMPTY_CELL;
    occupied_bb[us] ^= square_bit[from] ^ square_bit[to];
    if (flags & FLAG_CAPTURE) {
        setcell(cap, (unsigned)r.captured_piece, (unsigned)r.captured_index, (unsigned)them);
        piece_list[them][r.captured_index] = PieceSlot{(uint8_t)cap, 1};
        occupied_bb[them] ^= square_bit[cap];
        piece_bb[them][r.captured_piece] ^= square_bit[cap];
    }
}

// The legality test for the moves that need it: refuses the move when it
// leaves the own king attacked, else finishes it.
template <int US>
[[gnu::noinline]] int testandfinish(UndoRecord& r, Move m, unsigned moving, size_t cap) {
    if (kingattacked(US)) {
        takeback(r, m, moving, cap);
        return 0;
    }
    finishmove<US>(r, m, moving, cap);
    return 1;
}

// Castling: refused while in check and when the square the king crosses
// or the one it reaches is attacked; the rook moves first, then the king
// as a quiet move.
[[gnu::noinline]] int makecastling(Move m) {
    const int from = move_from(m), to = move_to(m);
    const int us = side, them = xside;
    if (in_check[us][ply]) return 0;
    const CastlingFacts* c = castlingto(to);
    if (!c) {
        reportfault("Bad castle request.\n");
        return 0;
    }
    const int rook_from = c->rook_from, rook_to = c->rook_to;
    if (attacked(c->safe[0], them) || attacked(c->safe[1], them)) return 0;

    UndoRecord& r = undo_stack[history_len];
    const Bitboard own = occupied_bb[us];
    r.castled = castled;
    castled |= c->right;

    // The rook's key change joins the key once finishmove has saved it.
    const BoardCell rook = board[rook_from];
    const uint64_t rook_key = zobrist_piece[rook.colour][rook.piece][square_index[rook_from]] ^
                              zobrist_piece[rook.colour][rook.piece][square_index[rook_to]];
    shiftpiece(us, rook_from, rook_to);
    occupied_bb[us] ^= square_bit[rook_from] | square_bit[rook_to];

    const int moving = board[from].piece;
    shiftpiece(us, from, to);
    board[to].piece = (int8_t)move_piece(m);
    occupied_bb[us] ^= square_bit[from] | square_bit[to];

    // With the attack tests above passed the king cannot stand attacked;
    // should it, everything is put back.
    if (check_or_pin_count[ply] && kingattacked(us)) {
        shiftpiece(us, to, from);
        board[from].piece = (int8_t)moving;
        shiftpiece(us, rook_to, rook_from);
        occupied_bb[us] = own;
        castled = r.castled;
        return 0;
    }
    if (us == WHITE) finishmove<WHITE>(r, m, (unsigned)moving, (size_t)to);
    else finishmove<BLACK>(r, m, (unsigned)moving, (size_t)to);
    hash_key ^= rook_key;
    piece_bb[us][ROOK] ^= square_bit[rook_from] | square_bit[rook_to];
#ifdef TARVO_CHECKS
    verify("makemove");
#endif
    return 1;
}

// The general path: captures (en passant included), king moves, and every
// move of a ply whose side is in check or has a pinned piece.
template <int US>
[[gnu::noinline]] int makegeneral(Move m) {
    const size_t from = m & 0xFF, to = (m >> 8) & 0xFF;
    const unsigned flags = (m >> 16) & 0xFF;
    if (flags & FLAG_CASTLING) return makecastling(m);

    constexpr size_t us = US, them = US ^ 1;
    UndoRecord& r = undo_stack[history_len];

    const unsigned moving = (unsigned)board[from].piece;
    const unsigned slot = board[from].slot;

    // Take the captured piece off (for en passant the pawn beside `to`).
    size_t cap = to;
    if (flags & FLAG_CAPTURE) {
        if (flags & FLAG_EP) cap = us == WHITE ? to + 16 : to - 16;
        const unsigned victim_slot = board[cap].slot;
        const int victim = board[cap].piece;
        r.captured_piece = (int8_t)victim;
        r.captured_index = (int8_t)victim_slot;
        piece_list[them][victim_slot].present = 0;
        board[cap] = EMPTY_CELL;
        occupied_bb[them] ^= square_bit[cap];
        piece_bb[them][victim] ^= square_bit[cap];
    }

    // Move the piece (a promotion puts the new piece on `to`).
    setcell(to, m >> 24, slot, (unsigned)us);
    piece_list[us][slot].square = (uint8_t)to;
    board[from] = EMPTY_CELL;
    occupied_bb[us] ^= square_bit[from] | square_bit[to];

    // The lazy legality test: only with a check or pin on record, for king
    // moves and for en passant.
    if (check_or_pin_count[ply] || in_check[us][ply] || (flags & (FLAG_KING | FLAG_EP)))
        return testandfinish<US>(r, m, moving, cap);

    finishmove<US>(r, m, moving, cap);
    return 1;
}

// The rest of unmakemove for promotions, captures and castling: counts,
// material, the mover, the captured piece and the rook.
[[gnu::noinline]] void unmakespecial(const UndoRecord& r, size_t us, unsigned slot) {
    const Move m = r.move;
    const size_t from = m & 0xFF, to = (m >> 8) & 0xFF, them = us ^ 1;
    const unsigned flags = (m >> 16) & 0xFF;
    // The mover is the piece on `to`, or the pawn that promoted there.
    const unsigned moving =
        (flags & FLAG_PROMOTION) ? (us == WHITE ? WHITE_PAWN : BLACK_PAWN) : (unsigned)board[to].piece;
    if (flags & FLAG_PROMOTION) {
        piece_count[us][moving] += 1;
        piece_count[us][board[to].piece] -= 1;
    }
    piece_bb[us][board[to].piece] ^= square_bit[to];
    piece_bb[us][moving] ^= square_bit[from];
    setcell(from, moving, slot, (unsigned)us);
    piece_list[us][slot].square = (uint8_t)from;
    board[to] = EMPTY_CELL;

    if (flags & FLAG_CAPTURE) {
        const size_t cap = r.captured_square;
        const unsigned victim = (unsigned)r.captured_piece, victim_slot = (unsigned)r.captured_index;
        setcell(cap, victim, victim_slot, (unsigned)them);
        piece_list[them][victim_slot] = PieceSlot{(uint8_t)cap, 1};
        piece_count[them][victim] += 1;
        occupied_bb[them] ^= square_bit[cap];
        piece_bb[them][victim] ^= square_bit[cap];
    }
    if (flags & (FLAG_CAPTURE | FLAG_PROMOTION)) std::memcpy(material, r.material, sizeof material);

    if (flags & FLAG_CASTLING) {
        castled = r.castled;
        if (const CastlingFacts* c = castlingto((int)to)) {
            shiftpiece((int)us, c->rook_to, c->rook_from);
            occupied_bb[us] ^= square_bit[c->rook_to] ^ square_bit[c->rook_from];
            piece_bb[us][ROOK] ^= square_bit[c->rook_to] ^ square_bit[c->rook_from];
        } else {
            reportfault("Bad castle request.\n");
        }
    }
#ifdef TARVO_CHECKS
    verify("unmakemove");
#endif
}

// The quiet move of a pawn, knight, bishop, rook or queen by colour US,
// with no check or pin on record: no legality test, nothing captured.  It
// goes in stages (record and counters, cells, key and rights, pawns and en
// passant), each with a few registers of its own.
template <int US>
[[gnu::noinline]] int makequiet(Move m) {
    constexpr int THEM = US ^ 1;
    const size_t from = m & 0xFF, to = (m >> 8) & 0xFF;
    const unsigned flags = (m >> 16) & 0xFF, piece = m >> 24;

    // The undo record, then the counters of the ply and the side.
    const int h = history_len;
    UndoRecord& r = undo_stack[h];
    openrecord(r, m);
    stagebreak();
    history_len = h + 1;
    ply += 1;
    side = THEM;
    xside = US;

    // The piece moves with its code and slot (a promotion changes the code
    // below).
    const unsigned slot = board[from].slot;
    std::memcpy(&board[to], &board[from], 2);
    board[to].colour = US;
    piece_list[US][slot].square = (uint8_t)to;
    board[from] = EMPTY_CELL;
    occupied_bb[US] ^= square_bit[from] ^ square_bit[to];
    piece_bb[US][piece] ^= square_bit[from] ^ square_bit[to];
    stagebreak();

    // Key of the piece and the side (the move word's piece is the mover
    // but for a promotion, which puts its pawn right below); rights lost
    // by leaving a rook square.
    const size_t from_index = square_index[from], to_index = square_index[to];
    uint64_t k = hash_key ^ piecestepkey(US, piece, piece, from_index, to_index);
    updaterights(k, from_index, to_index);
    stagebreak();

    // A pawn move restarts the fifty-move count and may leave an en
    // passant square; a piece move counts one more.
    const unsigned old_ep = ep_square;
    if (flags & FLAG_PAWN) {
        fifty_count = 0;
        const unsigned new_ep = epafter(US, flags, to);
        if (old_ep != new_ep) {
            k ^= epkey(old_ep, new_ep);
            ep_square = (uint8_t)new_ep;
        }
        if (flags & FLAG_PROMOTION) {
            constexpr unsigned moving = US == WHITE ? WHITE_PAWN : BLACK_PAWN;
            k ^= zobrist_piece[US][piece][from_index] ^ zobrist_piece[US][moving][from_index];
            board[to].piece = (int8_t)piece;
            std::memcpy(r.material, material, sizeof r.material);
            material[US] += piece_value[piece] - piece_value[moving];
            piece_count[US][moving] -= 1;
            piece_count[US][piece] += 1;
            pawn_bb[US] ^= square_bit[from];
            // The promoted piece took the pawn's `from` in its set above.
            piece_bb[US][piece] ^= square_bit[from];
            piece_bb[US][moving] ^= square_bit[from];
        } else {
            pawn_bb[US] ^= square_bit[from] ^ square_bit[to];
        }
    } else {
        fifty_count += 1;
        if (old_ep) {
            k ^= epkey(old_ep, 0);
            ep_square = 0;
        }
    }
    hash_key = k;
#ifdef TARVO_CHECKS
    verify("makemove");
#endif
    return 1;
}

// unmakemove for a move of colour US: the key, counters, rights and pawns
// come back from the record, the mover's cells and occupancy from the move
// word; promotions, captures and castling finish in unmakespecial.
template <int US>
[[gnu::noinline]] void unmakeby(const UndoRecord& r, int h) {
    const Move m = r.move;
    const size_t from = m & 0xFF, to = (m >> 8) & 0xFF;
    const unsigned flags = (m >> 16) & 0xFF;

    ply -= 1;
    history_len = h;
    side = US;
    xside = US ^ 1;
    hash_key = r.key;
    castle_rights = r.castle_rights;
    ep_square = r.ep_square;
    fifty_count = r.fifty;
    std::memcpy(pawn_bb, r.pawns, sizeof pawn_bb);
    occupied_bb[US] ^= square_bit[from] ^ square_bit[to];

    const unsigned slot = board[to].slot;
    if (flags & (FLAG_PROMOTION | FLAG_CAPTURE | FLAG_CASTLING)) {
        unmakespecial(r, US, slot);
        return;
    }
    // The mover's code and slot go back along.
    piece_bb[US][board[to].piece] ^= square_bit[from] ^ square_bit[to];
    std::memcpy(&board[from], &board[to], 2);
    board[from].colour = US;
    piece_list[US][slot].square = (uint8_t)from;
    board[to] = EMPTY_CELL;
#ifdef TARVO_CHECKS
    verify("unmakemove");
#endif
}

}  // namespace

// Plays m for side.  Refuses (returns 0, position unchanged) a move onto a
// king, castling out of or through check, and - when checkcondition's
// records of this ply ask for it, and for king moves and en passant - a move
// that leaves the own king attacked.
int makemove(Move m) {
    // A king is never captured.
    if (board[(m >> 8) & 0xFF].piece == KING) return 0;

    // Everything but a quiet move of a pawn, knight, bishop, rook or queen
    // without a check or pin on record takes the general path (a check on
    // record always counts in check_or_pin_count as well).
    constexpr Move GENERAL_FLAGS = Move(FLAG_CAPTURE | FLAG_CASTLING | FLAG_KING) << MOVE_FLAGS_SHIFT;
    if ((m & GENERAL_FLAGS) || check_or_pin_count[ply])
        return side == WHITE ? makegeneral<WHITE>(m) : makegeneral<BLACK>(m);
    return side == WHITE ? makequiet<WHITE>(m) : makequiet<BLACK>(m);
}

// Takes back the move of record history_len - 1 and restores the position
// exactly as it was before that makemove.
void unmakemove() {
    const int h = history_len - 1;
    // xside is the side that made the move.
    if (xside == WHITE) unmakeby<WHITE>(undo_stack[h], h);
    else unmakeby<BLACK>(undo_stack[h], h);
}

void makenullmove() {
    UndoRecord& r = undo_stack[history_len];
    openrecord(r, 0);
    hash_key ^= zobrist_side ^ epkey(ep_square, 0);
    ep_square = 0;
    fifty_count = 0;
    ply += 1;
    history_len += 1;
    side ^= 1;
    xside ^= 1;
#ifdef TARVO_CHECKS
    verify("makenullmove");
#endif
}

void unmakenullmove() {
    history_len -= 1;
    ply -= 1;
    side ^= 1;
    xside ^= 1;
    const UndoRecord& r = undo_stack[history_len];
    hash_key = r.key;
    ep_square = r.ep_square;
    fifty_count = r.fifty;
#ifdef TARVO_CHECKS
    verify("unmakenullmove");
#endif
}

namespace {

// The piece on `from` sits in its own slot: slot 0 for the king, a non-zero
// slot for every other piece, present and registered at `from`.
inline int slotok(int from, int is_king) {
    int slot = board[from].slot;
    if (slot >= 16 || (slot == 0) != (is_king != 0)) return 0;
    const PieceSlot& p = piece_list[side][slot];
    return p.present && p.square == from;
}

// `to` holds an enemy piece other than the king, present in its list there.
inline int captureok(int to) {
    if (board[to].colour != xside) return 0;
    int slot = board[to].slot;
    if (slot == 0 || slot >= 16) return 0;
    const PieceSlot& p = piece_list[xside][slot];
    return p.present && p.square == to;
}

inline int emptycell(int s) { return board[s].colour == EMPTY_COLOUR; }

// A pawn word for the pawn of side on `from`.  `up` is the push step
// (-16 White, +16 Black), `code` its piece code, `victim` the enemy pawn.
inline int pawnmoveok(Move m, int from, int to, int flags, int up, int code, int victim) {
    int promotion_rank = code == WHITE_PAWN ? 7 : 2;
    int start_rank = code == WHITE_PAWN ? 2 : 7;
    int ep_rank = code == WHITE_PAWN ? 5 : 4;
    if (flags & FLAG_PROMOTION) {
        if (move_piece(m) < KNIGHT || move_piece(m) > QUEEN) return 0;
    } else if (move_piece(m) != code) {
        return 0;
    }
    // Exactly the moves to the last rank are promotions.
    if ((rank_of(to) == (code == WHITE_PAWN ? 8 : 1)) != ((flags & FLAG_PROMOTION) != 0)) return 0;
    if (!slotok(from, 0)) return 0;
    if (!(flags & FLAG_PAWN)) return 0;
    if (!(flags & FLAG_CAPTURE)) {
        if (!emptycell(to)) return 0;
        if (flags & FLAG_DOUBLE) return rank_of(from) == start_rank && to == from + 2 * up && emptycell(to - up);
        return to == from + up;
    }
    if (to != from + up - 1 && to != from + up + 1) return 0;
    if (flags & FLAG_EP) {
        // The target must be the en passant square of this position.
        int cap = to - up;
        if (to != ep_square || board[cap].piece != victim) return 0;
        int vslot = board[cap].slot;
        if (vslot >= 16) return 0;
        const PieceSlot& p = piece_list[xside][vslot];
        return p.present && p.square == cap && rank_of(from) == ep_rank;
    }
    if (!captureok(to)) return 0;
    return !(flags & FLAG_PROMOTION) || rank_of(from) == promotion_rank;
}

}  // namespace

// 1 when m could have been generated by genmoves in the current position
// (attacks on the king are left to makemove).  For words taken from the
// transposition, killer and countermove tables.
int validmove(Move m) {
    const int from = move_from(m), to = move_to(m), flags = move_flags(m);

    // An own piece on `from`, no king on `to`.
    if (board[from].colour != side) return 0;
    if (board[to].piece == KING) return 0;
    const int code = board[from].piece;
    if (code == NO_PIECE || code == OFF_BOARD) return 0;
    if (code > KING || code < 0) {
        reportfault("Unexpected piece name.\n");
        return 0;
    }

    switch (code) {
    case WHITE_PAWN: return pawnmoveok(m, from, to, flags, -16, WHITE_PAWN, BLACK_PAWN);
    case BLACK_PAWN: return pawnmoveok(m, from, to, flags, 16, BLACK_PAWN, WHITE_PAWN);
    case KING:
        if (move_piece(m) != KING || !slotok(from, 1)) return 0;
        if (flags & FLAG_KING) {
            if (flags & ~(FLAG_KING | FLAG_CAPTURE)) return 0;
            if (flags & FLAG_CAPTURE) {
                if (!captureok(to)) return 0;
            } else if (!emptycell(to)) {
                return 0;
            }
            return (delta_attackers[to - from] & KIND_KING) != 0;
        }
        // Castling: only the fixed words of side, with the right and the
        // squares between king and rook empty.
        for (const CastlingFacts& c : CASTLING[side])
            if (m == c.move) return (castle_rights & c.right) && !((occupied_bb[BLACK] | occupied_bb[WHITE]) & c.empty);
        return 0;
    default: {
        // Knight, bishop, rook, queen: a quiet move or a capture only.
        if (move_piece(m) != code || !slotok(from, 0)) return 0;
        if (flags == 0) {
            if (!emptycell(to)) return 0;
        } else if (flags == FLAG_CAPTURE) {
            if (!captureok(to)) return 0;
        } else {
            return 0;
        }
        if (!(delta_attackers[to - from] & attack_kind[code])) return 0;
        if (code == KNIGHT) return 1;
        return !(between(from, to) & (occupied_bb[BLACK] | occupied_bb[WHITE]));
    }
    }
}
