// Reading FEN/EPD records into scratch values (the set-up itself is in
// board/setup.h).
#pragma once

#include <cstdint>

// Intermediate values of the reader, overwritten by every parsefen.
extern uint8_t fen_piece[64];   // piece code per position a8..h1, 0 empty
extern uint8_t fen_colour[64];  // 1 White, 0 Black, 2 empty
extern uint8_t fen_side;
extern uint8_t fen_castle;
extern uint8_t fen_ep;  // position of the en passant target, 0 none

// Why the last setupfen refused its record ("no white king", "two black
// kings", "more than 16 white pieces", "board field longer than 64 squares",
// "record ends early", and for setupgamefen the reasons below); null when
// the record was accepted.
extern const char* fen_error;

// Put before each warning the reader prints ("" by default; the UCI loop
// makes them "info string" lines).
extern const char* fen_warning_prefix;

// What the last fendropimpossible took away: castling bits, and the
// position of the en passant target (0 none).
extern uint8_t fen_dropped_castle;
extern uint8_t fen_dropped_ep;

// Fills the scratch values from the first four fields of the record,
// warning about what it cannot read; sets fen_error when the record cannot
// be held.
void parsefen(const char* record);

// 1 when the scratch values fit the position model (one king and at most
// 16 pieces per colour), else 0 with fen_error set.
int fenfits();

// 1 when the scratch values describe a position a game can reach (no pawn
// on the first or last rank, the side not to move not in check), else 0
// with fen_error set.
int fenplayable();

// Drops from the scratch values the castling rights whose king or rook is
// not on its starting square, and an en passant target that no pawn can
// just have passed (the target and the square behind it empty, the pawn of
// the side that moved in front of it, the side to move the one that may
// take).  fen_dropped_castle and fen_dropped_ep say what went.
void fendropimpossible();
