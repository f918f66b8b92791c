// The one position the whole engine works on, and the packed move word.
//
// The board is a 16x16 mailbox: Square = row * 16 + column, rows and columns
// 4..11 are the playable board (row 4 is rank 8, column 4 is file a), so
// a8 = 68, h8 = 75, e1 = 184, h1 = 187.  The four off-board rows and columns
// on every side absorb every step of up to 33 cells, so walks need no bounds
// test.  Square 0 is never playable and stands for "no square".
#pragma once

#include <cstdint>

using Move = uint32_t;
using Bitboard = uint64_t;

// Colours: Black first in every colour-indexed array.
constexpr int BLACK = 0;
constexpr int WHITE = 1;
constexpr int8_t EMPTY_COLOUR = 2;  // colour of an empty playable cell
constexpr int8_t OFF_COLOUR = -1;   // colour of an off-board cell (255)

// Piece codes.  Pawns have one code per colour; the others take their colour
// from the cell.
constexpr int8_t NO_PIECE = 0;
constexpr int8_t WHITE_PAWN = 1;
constexpr int8_t BLACK_PAWN = 2;
constexpr int8_t KNIGHT = 3;
constexpr int8_t BISHOP = 4;
constexpr int8_t ROOK = 5;
constexpr int8_t QUEEN = 6;
constexpr int8_t KING = 7;
constexpr int8_t OFF_BOARD = -1;  // piece code of an off-board cell (255)

constexpr int NO_SLOT = 16;  // slot byte of a cell without a piece

constexpr int MATE = 10000;
constexpr int MAX_PLY = 128;  // entries of every per-ply array

// Named squares used by castling and the evaluation.
// clang-format off
enum : uint8_t {
    SQ_A8 = 68, SQ_B8 = 69, SQ_C8 = 70, SQ_D8 = 71, SQ_E8 = 72, SQ_F8 = 73, SQ_G8 = 74, SQ_H8 = 75,
    SQ_A1 = 180, SQ_B1 = 181, SQ_C1 = 182, SQ_D1 = 183, SQ_E1 = 184, SQ_F1 = 185, SQ_G1 = 186, SQ_H1 = 187,
};
// clang-format on

// Castling bits of castle_rights, castled and the FEN castling field.
constexpr uint8_t CASTLE_WHITE_K = 1;  // K: White king-side
constexpr uint8_t CASTLE_WHITE_Q = 2;  // Q: White queen-side
constexpr uint8_t CASTLE_BLACK_K = 4;  // k: Black king-side
constexpr uint8_t CASTLE_BLACK_Q = 8;  // q: Black queen-side
constexpr uint8_t CASTLE_WHITE = CASTLE_WHITE_K | CASTLE_WHITE_Q;
constexpr uint8_t CASTLE_BLACK = CASTLE_BLACK_K | CASTLE_BLACK_Q;
constexpr uint8_t CASTLE_ALL = CASTLE_WHITE | CASTLE_BLACK;

// One mailbox cell: 3 bytes.  Empty playable {0, 16, 2}; off-board {-1, 16, -1}.
struct BoardCell {
    int8_t piece;   // piece code
    uint8_t slot;   // index into the colour's piece_list, 16 when no piece
    int8_t colour;  // 0, 1, 2 (empty) or -1 (off-board)
};

// One piece-list entry: where the piece stands and whether it is on the board.
struct PieceSlot {
    uint8_t square;
    uint8_t present;
};

// ---- The position (written only by the set-up and by makemove/unmakemove) ----
extern BoardCell board[256];         // the mailbox, indexed by Square
extern PieceSlot piece_list[2][16];  // per colour; slot 0 is the king, then by falling value
extern uint8_t first_pawn_slot[2];   // first slot that held a pawn at set-up, 16 if none
extern Bitboard occupied_bb[2];      // squares of all present pieces of a colour
extern Bitboard pawn_bb[2];          // squares of a colour's pawns
extern Bitboard piece_bb[2][8];      // squares of a colour's pieces of each code (the pawns again
                                     // under the colour's own pawn code); entries 0 and the other
                                     // colour's pawn code stay 0
extern int material[2];              // sum of piece_value over present pieces, king's 2000 included
extern uint8_t piece_count[2][8];    // present pieces of each code; entry 0 stays 0
extern int side;                     // colour to move
extern int xside;                    // always side ^ 1
extern uint8_t castle_rights;        // CASTLE_* bits: 1 K, 2 Q, 4 k, 8 q
extern uint8_t castled;              // the same bits for castlings that happened
extern uint8_t ep_square;            // square skipped by the last double push, 0 if none
extern int fifty_count;              // half-moves since the last capture or pawn move
extern uint64_t hash_key;            // Zobrist key of the position
extern int ply;                      // distance from the search root, 0..127
extern int history_len;              // moves made since the last resetsearch
extern uint64_t nodes;               // node counter of the current search or count

// ---- The packed move ----
//
//   bits  0.. 7  from-Square
//   bits  8..15  to-Square
//   bits 16..23  flags (below)
//   bits 24..31  piece code on the to-square after the move
//                (the mover, 7 for castling, or the promoted piece)
//
// 0 means "no move" everywhere.
constexpr int MOVE_TO_SHIFT = 8;
constexpr int MOVE_FLAGS_SHIFT = 16;
constexpr int MOVE_PIECE_SHIFT = 24;

// Flag bits of byte 2.
constexpr int FLAG_CAPTURE = 0x01;  // also set for en passant
constexpr int FLAG_CASTLE_K = 0x02;
constexpr int FLAG_CASTLE_Q = 0x04;
constexpr int FLAG_EP = 0x08;
constexpr int FLAG_DOUBLE = 0x10;  // pawn double push
constexpr int FLAG_PAWN = 0x20;    // any pawn move
constexpr int FLAG_PROMOTION = 0x40;
constexpr int FLAG_KING = 0x80;  // king move other than castling
constexpr int FLAG_IRREVERSIBLE = FLAG_CAPTURE | FLAG_PAWN;
constexpr int FLAG_CASTLING = FLAG_CASTLE_K | FLAG_CASTLE_Q;

// The four castling words.
constexpr Move MOVE_E1G1 = 0x0702BAB8;
constexpr Move MOVE_E1C1 = 0x0704B6B8;
constexpr Move MOVE_E8G8 = 0x07024A48;
constexpr Move MOVE_E8C8 = 0x07044648;

constexpr Move make_move(int from, int to, int flags, int piece) {
    return Move(from) | (Move(to) << MOVE_TO_SHIFT) | (Move(flags) << MOVE_FLAGS_SHIFT) |
           (Move(piece) << MOVE_PIECE_SHIFT);
}
constexpr int move_from(Move m) { return int(m & 0xFF); }
constexpr int move_to(Move m) { return int((m >> MOVE_TO_SHIFT) & 0xFF); }
constexpr int move_flags(Move m) { return int((m >> MOVE_FLAGS_SHIFT) & 0xFF); }
constexpr int move_piece(Move m) { return int(m >> MOVE_PIECE_SHIFT); }

// ---- Square arithmetic ----
constexpr int row_of(int s) { return s >> 4; }     // 4 = rank 8 ... 11 = rank 1
constexpr int column_of(int s) { return s & 15; }  // 4 = file a ... 11 = file h
constexpr int rank_of(int s) { return 12 - (s >> 4); }
constexpr int file_of(int s) { return (s & 15) - 4; }  // 0 = a ... 7 = h
constexpr int make_square(int file, int rank) { return (12 - rank) * 16 + file + 4; }
constexpr bool playable(int s) { return row_of(s) >= 4 && row_of(s) <= 11 && column_of(s) >= 4 && column_of(s) <= 11; }
// The 64-square order a8 = 0 .. h1 = 63 of a playable square, and back
// (square_index and square_list as arithmetic, for tables built at compile
// time), and the square's bitboard bit (a8 is bit 63, h1 bit 0).
constexpr int indexof(int s) { return (row_of(s) - 4) * 8 + column_of(s) - 4; }
constexpr int squareat(int q) { return (4 + q / 8) * 16 + 4 + q % 8; }
constexpr Bitboard squarebit(int s) { return Bitboard(1) << (63 - indexof(s)); }
