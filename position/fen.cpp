// FEN/EPD set-up: a tolerant reader fills the scratch values fen_*, the
// record is checked against what the position model can hold, and only
// then is the whole position rebuilt from the scratch values.
#include "position/fen.h"

#include <cctype>
#include <cstdio>
#include <initializer_list>

#include "board/tables.h"
#include "board/zobrist.h"
#include "config/options.h"
#include "position/position.h"

uint8_t fen_piece[64];
uint8_t fen_colour[64];
uint8_t fen_side;
uint8_t fen_castle;
uint8_t fen_ep;
const char* fen_error;

// White space as the C library classifies it.
static int is_space(char c) { return std::isspace((unsigned char)c); }

// Fills fen_piece, fen_colour, fen_side, fen_castle and fen_ep from the
// first four fields of the record, warning about what it cannot read.
// Sets fen_error when the record cannot be held (board field longer than
// 64 squares, record ending before the side field); never reads past NUL.
void parsefen(const char* record) {
    fen_error = nullptr;
    for (int i = 0; i < 64; i++) {
        fen_piece[i] = 0;
        fen_colour[i] = EMPTY_COLOUR;
    }
    fen_side = WHITE;
    fen_castle = 0;
    fen_ep = 0;

    // Board field: squares in the order a8..h1; '/' and unknown characters
    // carry no meaning.
    int k = 0, p = 0;
    for (;;) {
        char c = record[k];
        if (c == '\0') break;
        if (std::isdigit((unsigned char)c)) {
            p += c - '0';
        } else {
            const char* letters = "PNBRQKpnbrqk";
            static const uint8_t code[12] = {1, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7};
            for (int j = 0; j < 12; j++)
                if (c == letters[j]) {
                    if (p >= 64) {
                        fen_error = "board field longer than 64 squares";
                        return;
                    }
                    fen_piece[p] = code[j];
                    fen_colour[p] = j < 6 ? WHITE : BLACK;
                    p += 1;
                    break;
                }
        }
        if (p > 64) {
            fen_error = "board field longer than 64 squares";
            return;
        }
        k += 1;
        if (is_space(record[k])) break;
    }
    if (record[k] == '\0' || record[k + 1] == '\0') {
        fen_error = "record ends early";
        return;
    }

    // Side to move.
    char s = record[k + 1];
    if (s == 'w') {
        fen_side = WHITE;
    } else if (s == 'b') {
        fen_side = BLACK;
    } else {
        printf("Bad color in FEN/EPD record.  Choosing white as default.\n");
        fen_side = WHITE;
    }

    // Castling field; a record ending here has no castling and no en passant.
    if (record[k + 2] == '\0' || record[k + 3] == '\0') return;
    int j = k + 3, e;
    if (record[j] == '-') {
        if (record[k + 4] == '\0') return;
        e = k + 5;
    } else {
        for (;;) {
            char c = record[j];
            if (c == 'K') fen_castle |= 1;
            else if (c == 'Q') fen_castle |= 2;
            else if (c == 'k') fen_castle |= 4;
            else if (c == 'q') fen_castle |= 8;
            else printf("Non king/queen symbol (%c)=%d in castle rights.\n", c, c);
            j += 1;
            if (record[j] == '\0') return;
            if (is_space(record[j])) break;
        }
        e = j + 1;
    }

    // En passant field: file letter and rank digit.
    char c = record[e];
    if (c == '\0' || c == '-') return;
    char d = record[e + 1];
    if ((d == '3' && fen_side == WHITE) || (d == '6' && fen_side == BLACK)) printf("Bad en passant square\n");
    if (c < 'a' || c > 'h') {
        printf("Bad en passant square\n");
        return;
    }
    if (d == '3') fen_ep = (uint8_t)(40 + (c - 'a'));
    else if (d == '6') fen_ep = (uint8_t)(16 + (c - 'a'));
}

// Refuses what the position model cannot hold: each colour needs exactly
// one king and at most 16 pieces.  Returns 1 when the scratch values fit.
static int fenfits() {
    static const char* const no_king[2] = {"no black king", "no white king"};
    static const char* const two_kings[2] = {"two black kings", "two white kings"};
    static const char* const too_many[2] = {"more than 16 black pieces", "more than 16 white pieces"};
    for (int c = WHITE; c >= BLACK; c--) {
        int kings = 0, pieces = 0;
        for (int i = 0; i < 64; i++) {
            if (fen_piece[i] == 0 || fen_colour[i] != c) continue;
            pieces += 1;
            if (fen_piece[i] == KING) kings += 1;
        }
        if (kings == 0) fen_error = no_king[c];
        else if (kings > 1) fen_error = two_kings[c];
        else if (pieces > 16) fen_error = too_many[c];
        if (fen_error) return 0;
    }
    return 1;
}

// 1 when a piece of colour `by` on the scratch board attacks position t
// (0 = a8 .. 63 = h1).  Works on fen_piece and fen_colour alone, so that a
// record can be judged before the position is touched.
static int fenattacked(int t, int by) {
    const int tr = t / 8, tf = t % 8;  // row 0 is rank 8
    auto at = [](int r, int f, int code, int c) {
        return r >= 0 && r < 8 && f >= 0 && f < 8 && fen_piece[r * 8 + f] == code && fen_colour[r * 8 + f] == c;
    };
    // A white pawn captures towards rank 8, so it stands one row below.
    const int pr = by == WHITE ? tr + 1 : tr - 1;
    const int pawn = by == WHITE ? WHITE_PAWN : BLACK_PAWN;
    if (at(pr, tf - 1, pawn, by) || at(pr, tf + 1, pawn, by)) return 1;
    static const int leaps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    static const int steps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const auto& l : leaps)
        if (at(tr + l[0], tf + l[1], KNIGHT, by)) return 1;
    for (int d = 0; d < 8; d++) {
        const int dr = steps[d][0], df = steps[d][1];
        if (at(tr + dr, tf + df, KING, by)) return 1;
        const int slider = d < 4 ? ROOK : BISHOP;
        for (int r = tr + dr, f = tf + df; r >= 0 && r < 8 && f >= 0 && f < 8; r += dr, f += df) {
            const int i = r * 8 + f;
            if (fen_piece[i] == 0) continue;
            if (fen_colour[i] == by && (fen_piece[i] == slider || fen_piece[i] == QUEEN)) return 1;
            break;
        }
    }
    return 0;
}

// Refuses what cannot arise in a game: a pawn on the first or last rank, or
// the side that has just moved still in check.  Returns 1 when the scratch
// values describe a playable position.
static int fenplayable() {
    for (int i = 0; i < 64; i++)
        if ((i < 8 || i >= 56) && (fen_piece[i] == WHITE_PAWN || fen_piece[i] == BLACK_PAWN)) {
            fen_error = fen_piece[i] == WHITE_PAWN ? "white pawn on the first or last rank"
                                                   : "black pawn on the first or last rank";
            return 0;
        }
    const int moved = fen_side ^ 1;
    for (int i = 0; i < 64; i++)
        if (fen_piece[i] == KING && fen_colour[i] == moved && fenattacked(i, fen_side)) {
            fen_error = moved == WHITE ? "white king in check with black to move"
                                       : "black king in check with white to move";
            return 0;
        }
    return 1;
}

static void buildposition();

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
    if (!at(SQ_E1, KING, WHITE)) castle_rights &= ~3;
    if (!at(SQ_H1, ROOK, WHITE)) castle_rights &= ~1;
    if (!at(SQ_A1, ROOK, WHITE)) castle_rights &= ~2;
    if (!at(SQ_E8, KING, BLACK)) castle_rights &= ~12;
    if (!at(SQ_H8, ROOK, BLACK)) castle_rights &= ~4;
    if (!at(SQ_A8, ROOK, BLACK)) castle_rights &= ~8;

    // A king away from home is taken to have castled to that wing.
    castled = 0;
    int wk = piece_list[WHITE][0].square, bk = piece_list[BLACK][0].square;
    if (wk != SQ_E1) castled = column_of(wk) > 8 ? 1 : column_of(wk) < 8 ? 2 : 0;
    if (bk != SQ_E8) castled |= column_of(bk) > 8 ? 4 : column_of(bk) < 8 ? 8 : 0;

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
        for (int p = 0; p < 8; p++) piece_count[c][p] = 0;
        for (int i = 0; i < 16; i++) {
            if (!piece_list[c][i].present) continue;
            int s = piece_list[c][i].square, code = board[s].piece;
            material[c] += piece_value[code];
            piece_count[c][code] += 1;
            occupied_bb[c] |= square_bit[s];
            if (code == pawn_code) pawn_bb[c] |= square_bit[s];
        }
    }
}

// setupfen of the initial position.
void setupinitial() {
    setupfen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}
