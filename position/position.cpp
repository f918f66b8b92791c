// The one global position.  Everything starts at zero: no position exists
// until the first set-up.
#include "position/position.h"

BoardCell board[256];
PieceSlot piece_list[2][16];
uint8_t first_pawn_slot[2];
Bitboard occupied_bb[2];
Bitboard pawn_bb[2];
Bitboard piece_bb[2][8];
int material[2];
uint8_t piece_count[2][8];
int side;
int xside;
uint8_t castle_rights;
uint8_t castled;
uint8_t ep_square;
int fifty_count;
uint64_t hash_key;
int ply;
int history_len;
uint64_t nodes;
