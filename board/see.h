// Static exchange evaluation: what a capture wins or loses when both sides
// go on taking on its square with their least valuable pieces, each free to
// stop when going on would lose.
#pragma once

#include "position/position.h"

// Material the side to move gains by the capture m (a pseudo-legal move of
// the current position), in piece_value units: the victim, less the mover
// when the opponent recaptures profitably, and so on.  Lines opened by a
// piece that takes (a rook behind a rook, a queen behind a bishop) join the
// exchange.  Pins and checks are ignored; a king takes only a square the
// other side no longer attacks.  Promotions count the pawn as a pawn.
int see(Move m);
