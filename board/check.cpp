// Consistency check of the whole position against its cells.
#include "board/check.h"

#include <cstdint>

#include "board/tables.h"
#include "board/zobrist.h"
#include "config/options.h"
#include "position/position.h"

const char* position_fault = "";

// Records the failed invariant; returns 0 for positionok.
static int fault(const char* what) {
    position_fault = what;
    return 0;
}

// Recomputes everything the position derives from its cells and compares.
int positionok() {
    if (side != BLACK && side != WHITE) return fault("side is neither black nor white");
    if (xside != (side ^ 1)) return fault("xside is not side ^ 1");
    if (castle_rights > CASTLE_ALL) return fault("castle_rights out of range");
    if (ep_square && !playable(ep_square)) return fault("ep_square off the board");

    // Every present slot is registered in its cell.
    for (int c = 0; c < 2; c++)
        for (int i = 0; i < 16; i++) {
            const PieceSlot& p = piece_list[c][i];
            if (p.present > 1) return fault("present flag neither 0 nor 1");
            if (!p.present) continue;
            if (!playable(p.square)) return fault("piece list square off the board");
            const BoardCell& cell = board[p.square];
            if (cell.colour != c || cell.slot != i || cell.piece < WHITE_PAWN || cell.piece > KING)
                return fault("piece list entry and its cell disagree");
        }

    // Every cell: off-board cells untouched, empty cells bare, occupied
    // cells in their piece list; recomputed on the way into sets and sums.
    Bitboard occ[2] = {0, 0}, pawns[2] = {0, 0}, kinds[2][8] = {};
    int mat[2] = {0, 0};
    int count[2][8] = {};
    for (int s = 0; s < 256; s++) {
        const BoardCell& cell = board[s];
        if (!playable(s)) {
            if (cell.piece != OFF_BOARD || cell.colour != OFF_COLOUR || cell.slot != NO_SLOT)
                return fault("off-board cell altered");
            continue;
        }
        if (cell.colour == EMPTY_COLOUR) {
            if (cell.piece != NO_PIECE || cell.slot != NO_SLOT) return fault("empty cell with a piece or slot");
            continue;
        }
        int c = cell.colour;
        if (c != BLACK && c != WHITE) return fault("cell colour out of range");
        if (cell.slot >= 16) return fault("occupied cell without a slot");
        const PieceSlot& p = piece_list[c][cell.slot];
        if (!p.present || p.square != s) return fault("occupied cell not in its piece list");
        if (cell.piece < WHITE_PAWN || cell.piece > KING) return fault("piece code out of range");
        if ((cell.piece == KING) != (cell.slot == 0)) return fault("king not in slot 0");
        if (cell.piece == WHITE_PAWN && c != WHITE) return fault("white pawn code on a black piece");
        if (cell.piece == BLACK_PAWN && c != BLACK) return fault("black pawn code on a white piece");
        occ[c] |= square_bit[s];
        kinds[c][cell.piece] |= square_bit[s];
        if (cell.piece == WHITE_PAWN || cell.piece == BLACK_PAWN) pawns[c] |= square_bit[s];
        mat[c] += piece_value[cell.piece];
        count[c][cell.piece] += 1;
    }

    // The bitboards, sums and counts agree with the cells.
    for (int c = 0; c < 2; c++) {
        if (occupied_bb[c] != occ[c]) return fault("occupied_bb disagrees with the board");
        if (pawn_bb[c] != pawns[c]) return fault("pawn_bb disagrees with the board");
        if (material[c] != mat[c]) return fault("material disagrees with the board");
        for (int p = 0; p < 8; p++) {
            if (piece_count[c][p] != count[c][p]) return fault("piece_count disagrees with the board");
            if (piece_bb[c][p] != kinds[c][p]) return fault("piece_bb disagrees with the board");
        }
    }

    // The key agrees with one computed from scratch.
    uint64_t kept = hash_key;
    computekey();
    uint64_t fresh = hash_key;
    hash_key = kept;
    if (kept != fresh) return fault("hash_key differs from the key computed from scratch");
    return 1;
}
