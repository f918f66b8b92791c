// FEN/EPD position set-up: the whole position rebuilt from a record.
#pragma once

#include "position/fen.h"

// Rebuilds the whole position from the record.  Returns 1 when the position
// was set up, 0 when the record was refused (fen_error says why; the
// previous position stays).
int setupfen(const char* record);

// setupfen for a game (the xboard "setboard"): also refuses a pawn on the
// first or last rank and the side not to move in check ("white pawn on the
// first or last rank", "black king in check with white to move", ...).
int setupgamefen(const char* record);

// setupgamefen for a GUI that may send castling rights or an en passant
// square the position cannot have (the UCI "position"): those are dropped
// instead (fen_dropped_castle and fen_dropped_ep say which).
int setupguifen(const char* record);

// setupfen of the initial position.
void setupinitial();

// What every set-up is followed by: no move made, the move stack and the
// game history empty, the fifty-move and node counts at 0.
void resetstacks();
