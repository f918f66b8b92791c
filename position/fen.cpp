// Reading a FEN/EPD record: a tolerant reader fills the scratch values
// fen_*, and two checks judge them against what the position model can hold
// and what a game can reach.  The position itself is rebuilt from the
// scratch values by the set-up (board/setup.cpp), which needs the tables
// and the keys.
#include "position/fen.h"

#include <cctype>
#include <cstdio>

#include "position/castling.h"
#include "position/position.h"
#include "position/steps.h"

uint8_t fen_piece[64];
uint8_t fen_colour[64];
uint8_t fen_side;
uint8_t fen_castle;
uint8_t fen_ep;
const char* fen_error;
const char* fen_warning_prefix = "";
uint8_t fen_dropped_castle;
uint8_t fen_dropped_ep;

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
        printf("%sBad color in FEN/EPD record.  Choosing white as default.\n", fen_warning_prefix);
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
            const CastlingFacts* named = castlingnamed(c);
            if (named) fen_castle |= named->right;
            else printf("%sNon king/queen symbol (%c)=%d in castle rights.\n", fen_warning_prefix, c, c);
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
    if ((d == '3' && fen_side == WHITE) || (d == '6' && fen_side == BLACK))
        printf("%sBad en passant square\n", fen_warning_prefix);
    if (c < 'a' || c > 'h') {
        printf("%sBad en passant square\n", fen_warning_prefix);
        return;
    }
    if (d == '3') fen_ep = (uint8_t)(40 + (c - 'a'));
    else if (d == '6') fen_ep = (uint8_t)(16 + (c - 'a'));
}

// Refuses what the position model cannot hold: each colour needs exactly
// one king and at most 16 pieces.  Returns 1 when the scratch values fit.
int fenfits() {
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
// record can be judged before the position is touched; the walks take the
// mailbox steps, and stop where they leave the board.
static int fenattacked(int t, int by) {
    const int s = squareat(t);
    auto at = [by](int x, int code) {
        return playable(x) && fen_piece[indexof(x)] == code && fen_colour[indexof(x)] == by;
    };
    // A pawn of `by` stands one capture step back from t.
    const int pawn = by == WHITE ? WHITE_PAWN : BLACK_PAWN;
    for (int step : PAWN_CAPTURE_STEPS[by])
        if (at(s - step, pawn)) return 1;
    for (int step : KNIGHT_STEPS)
        if (at(s + step, KNIGHT)) return 1;
    for (int d = 0; d < 8; d++) {
        const int step = RAY_STEPS[d];
        if (at(s + step, KING)) return 1;
        const int slider = d < RAY_NORTHEAST ? ROOK : BISHOP;
        for (int x = s + step; playable(x); x += step) {
            const int i = indexof(x);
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
int fenplayable() {
    for (int i = 0; i < 64; i++)
        if ((i < 8 || i >= 56) && (fen_piece[i] == WHITE_PAWN || fen_piece[i] == BLACK_PAWN)) {
            fen_error = fen_piece[i] == WHITE_PAWN ? "white pawn on the first or last rank"
                                                   : "black pawn on the first or last rank";
            return 0;
        }
    const int moved = fen_side ^ 1;
    for (int i = 0; i < 64; i++)
        if (fen_piece[i] == KING && fen_colour[i] == moved && fenattacked(i, fen_side)) {
            fen_error =
                moved == WHITE ? "white king in check with black to move" : "black king in check with white to move";
            return 0;
        }
    return 1;
}

void fendropimpossible() {
    fen_dropped_castle = 0;
    fen_dropped_ep = 0;
    auto holds = [](int square, int code, int colour) {
        const int i = indexof(square);
        return fen_piece[i] == code && fen_colour[i] == colour;
    };
    for (int colour = BLACK; colour <= WHITE; colour++)
        for (const CastlingFacts& c : CASTLING[colour])
            if ((fen_castle & c.right) && !(holds(c.king_from, KING, colour) && holds(c.rook_from, ROOK, colour)))
                fen_dropped_castle |= c.right;
    fen_castle &= uint8_t(~fen_dropped_castle);

    if (fen_ep == 0) return;
    // White to move takes on rank 6 (positions 16..23) a black pawn that
    // came from rank 7; Black to move on rank 3 (40..47) a white one.
    const int t = fen_ep;
    const bool white = fen_side == WHITE;
    const bool rank_fits = white ? t >= 16 && t < 24 : t >= 40 && t < 48;
    const int pawn_at = white ? t + 8 : t - 8;
    const int from = white ? t - 8 : t + 8;
    const int pawn = white ? BLACK_PAWN : WHITE_PAWN;
    if (!rank_fits || fen_piece[t] != 0 || fen_piece[from] != 0 || fen_piece[pawn_at] != pawn) {
        fen_dropped_ep = fen_ep;
        fen_ep = 0;
    }
}
