// Text diagrams of the position: the pieces, and the two pairs of
// position bitboards.
#include "shell/display.h"

#include <cstdio>

#include "board/tables.h"
#include "position/position.h"

static const char piece_chars[] = ".ppnbrqk.PPNBRQK........";

// Prints the board, rank 8 on top, with the file letters below.
void showboard() {
    for (int r = 8; r >= 1; r--) {
        printf("\n%d ", r);
        for (int f = 0; f < 8; f++) {
            const BoardCell& cell = board[square_list[8 * (8 - r) + f]];
            int i = cell.colour * 8 + cell.piece;
            printf(" %c", i >= 0 && i < 24 ? piece_chars[i] : '.');
        }
    }
    printf("\n\n   a b c d e f g h\n\n");
}

// One diagram of a pair of bitboards: " w" for White's bit, " b" for
// Black's, " 0" for neither.
static void showpair(const Bitboard* pair) {
    for (int r = 8; r >= 1; r--) {
        printf("\n%d ", r);
        for (int f = 0; f < 8; f++) {
            Bitboard bit = square_bit[square_list[8 * (8 - r) + f]];
            printf("%s", (pair[WHITE] & bit) ? " w" : (pair[BLACK] & bit) ? " b" : " 0");
        }
    }
    printf("\n\n   a b c d e f g h\n\n");
}

// Prints the occupancy and then the pawn bitboards as board diagrams.
void showbitboards() {
    showpair(occupied_bb);
    showpair(pawn_bb);
}
