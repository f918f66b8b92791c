// FEN/EPD position set-up.
#pragma once

#include <cstdint>

// Intermediate values of the reader, overwritten by every parsefen.
extern uint8_t fen_piece[64];   // piece code per position a8..h1, 0 empty
extern uint8_t fen_colour[64];  // 1 White, 0 Black, 2 empty
extern uint8_t fen_side;
extern uint8_t fen_castle;
extern uint8_t fen_ep;          // position of the en passant target, 0 none

// Why the last setupfen refused its record ("no white king", "two black
// kings", "more than 16 white pieces", "board field longer than 64 squares",
// "record ends early", and for setupgamefen the reasons below); null when
// the record was accepted.
extern const char* fen_error;

void parsefen(const char* record);

// Rebuilds the whole position from the record.  Returns 1 when the position
// was set up, 0 when the record was refused (the previous position stays).
int setupfen(const char* record);

// setupfen for a game (the xboard "setboard"): also refuses a pawn on the
// first or last rank and the side not to move in check ("white pawn on the
// first or last rank", "black king in check with white to move", ...).
int setupgamefen(const char* record);

// setupfen of the initial position.
void setupinitial();
