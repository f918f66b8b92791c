// FEN/EPD set-up: the record is read into the scratch values fen_*
// (position/fen.cpp) and judged there; only then is the whole position
// rebuilt from them, with the tables, the castling facts and the keys.
#include "board/setup.h"

#include <initializer_list>

#include "board/movegen.h"
#include "board/tables.h"
#include "board/zobrist.h"
#include "config/options.h"
#include "position/fen.h"
#include "position/position.h"

static void buildposition();

// The board's state right after a set-up: no move made, the move stack and
// the game history empty, the fifty-move and node counts at 0.
void resetstacks() {
    ply = 0;
    move_end[-1] = 0;
    history_len = 0;
    fifty_count = 0;
    nodes = 0;
}

// Rebuilds the whole position (except ply, history_len, fifty_count and
// nodes) from the record.  Returns 1 when the position was set up, 0 when
// the record was refused (fen_error says why; the previous position stays).
int setupfen(const char* record) {
    parsefen(record);
    if (fen_error || !fenfits()) return 0;
    buildposition();
    return 1;
}

// setupfen for a game: also refuses the records that no game can reach.
int setupgamefen(const char* record) {
    parsefen(record);
    if (fen_error || !fenfits() || !fenplayable()) return 0;
    buildposition();
    return 1;
}

// setupgamefen, dropping the castling rights and the en passant square
// that the position cannot have.
int setupguifen(const char* record) {
    parsefen(record);
    if (fen_error || !fenfits() || !fenplayable()) return 0;
    fendropimpossible();
    buildposition();
    return 1;
}

// The whole position from the scratch values of an accepted record.
static void buildposition() {
    side = fen_side;
    xside = side ^ 1;

    for (int s = 0; s < 256; s++)
        board[s] = playable(s) ? BoardCell{NO_PIECE, NO_SLOT, EMPTY_COLOUR} : BoardCell{OFF_BOARD, NO_SLOT, OFF_COLOUR};
    for (int i = 0; i < 64; i++) {
        if (fen_piece[i] == 0) continue;
        BoardCell& cell = board[square_list[i]];
        cell.piece = (int8_t)fen_piece[i];
        cell.colour = (int8_t)fen_colour[i];
    }

    // Piece lists in board order, the king in slot 0.
    for (int c = 0; c < 2; c++)
        for (int i = 0; i < 16; i++) piece_list[c][i].present = 0;
    int next[2] = {1, 1};
    for (int i = 0; i < 64; i++) {
        int s = square_list[i];
        int code = board[s].piece, c = board[s].colour;
        if (code == KING) {
            piece_list[c][0] = {(uint8_t)s, 1};
            board[s].slot = 0;
        } else if (code != NO_PIECE) {
            piece_list[c][next[c]] = {(uint8_t)s, 1};
            board[s].slot = (uint8_t)next[c];
            next[c] += 1;
        }
    }

    // En passant: kept only when the pawn it would capture stands in front
    // of it and the target square itself is empty.
    ep_square = fen_ep ? square_list[fen_ep] : 0;
    if (ep_square) {
        int victim = side == WHITE ? ep_square + 16 : ep_square - 16;
        int victim_code = side == WHITE ? BLACK_PAWN : WHITE_PAWN;
        if (board[ep_square].colour != EMPTY_COLOUR || board[victim].piece != victim_code) ep_square = 0;
    }

    // Castling rights survive only with the king and the rook at home.
    castle_rights = fen_castle;
    auto at = [](int s, int code, int c) { return board[s].piece == code && board[s].colour == c; };
    for (int c : {WHITE, BLACK})
        for (const CastlingFacts& f : CASTLING[c])
            if (!at(f.king_from, KING, c) || !at(f.rook_from, ROOK, c)) castle_rights &= ~f.right;

    // A king away from home is taken to have castled to that wing: the
    // king-side one beyond the e-file, the queen-side one before it.
    castled = 0;
    for (int c : {WHITE, BLACK}) {
        const int k = piece_list[c][0].square;
        const CastlingFacts* f = CASTLING[c];
        if (k != f[0].king_from && column_of(k) != column_of(f[0].king_from))
            castled |= column_of(k) > column_of(f[0].king_from) ? f[0].right : f[1].right;
    }

    // Slots 1.. by falling piece value (bubble sort: equal values keep
    // their board order), then the cells learn their slots.
    for (int c : {WHITE, BLACK}) {
        int n = 0;
        while (n < 16 && piece_list[c][n].present) n++;
        for (int end = n - 1; end > 1; end--) {
            bool swapped = false;
            for (int j = 1; j < end; j++) {
                if (piece_value[board[piece_list[c][j].square].piece] <
                    piece_value[board[piece_list[c][j + 1].square].piece]) {
                    PieceSlot t = piece_list[c][j];
                    piece_list[c][j] = piece_list[c][j + 1];
                    piece_list[c][j + 1] = t;
                    swapped = true;
                }
            }
            if (!swapped) break;
        }
    }
    for (int c : {WHITE, BLACK})
        for (int i = 0; i < 16 && piece_list[c][i].present; i++) board[piece_list[c][i].square].slot = (uint8_t)i;

    for (int c = 0; c < 2; c++) {
        int pawn_code = c == WHITE ? WHITE_PAWN : BLACK_PAWN;
        first_pawn_slot[c] = NO_SLOT;
        for (int i = 0; i < 16; i++)
            if (piece_list[c][i].present && board[piece_list[c][i].square].piece == pawn_code) {
                first_pawn_slot[c] = (uint8_t)i;
                break;
            }
    }

    computekey();

    for (int c = 0; c < 2; c++) {
        int pawn_code = c == WHITE ? WHITE_PAWN : BLACK_PAWN;
        material[c] = 0;
        occupied_bb[c] = pawn_bb[c] = 0;
        for (int p = 0; p < 8; p++) piece_count[c][p] = 0, piece_bb[c][p] = 0;
        for (int i = 0; i < 16; i++) {
            if (!piece_list[c][i].present) continue;
            int s = piece_list[c][i].square, code = board[s].piece;
            material[c] += piece_value[code];
            piece_count[c][code] += 1;
            occupied_bb[c] |= square_bit[s];
            piece_bb[c][code] |= square_bit[s];
            if (code == pawn_code) pawn_bb[c] |= square_bit[s];
        }
    }
}

// setupfen of the initial position.
void setupinitial() { setupfen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"); }
