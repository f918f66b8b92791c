// Fixed tables of the board mechanics and the masks built at start-up.
#include "board/tables.h"

#include <cstdio>

#include "config/options.h"

// ---- Constant tables ----

// The 16x16 mailbox, row 0 on top: rows and columns 4..11 are the board
// (row 4 is rank 8, column 4 is file a).
// clang-format off
const uint8_t on_board[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0,
    0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0,
    0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0,
    0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0,
    0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0,
    0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0,
    0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0,
    0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};
// clang-format on

// Position a8..h1 -> mailbox Square.
// clang-format off
const uint8_t square_list[64] = {
     68,  69,  70,  71,  72,  73,  74,  75,
     84,  85,  86,  87,  88,  89,  90,  91,
    100, 101, 102, 103, 104, 105, 106, 107,
    116, 117, 118, 119, 120, 121, 122, 123,
    132, 133, 134, 135, 136, 137, 138, 139,
    148, 149, 150, 151, 152, 153, 154, 155,
    164, 165, 166, 167, 168, 169, 170, 171,
    180, 181, 182, 183, 184, 185, 186, 187,
};
// clang-format on

// Mailbox Square -> position a8..h1; 0 off the board.
// clang-format off
const uint8_t square_index[256] = {
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  1,  2,  3,  4,  5,  6,  7,  0,  0,  0,  0,
     0,  0,  0,  0,  8,  9, 10, 11, 12, 13, 14, 15,  0,  0,  0,  0,
     0,  0,  0,  0, 16, 17, 18, 19, 20, 21, 22, 23,  0,  0,  0,  0,
     0,  0,  0,  0, 24, 25, 26, 27, 28, 29, 30, 31,  0,  0,  0,  0,
     0,  0,  0,  0, 32, 33, 34, 35, 36, 37, 38, 39,  0,  0,  0,  0,
     0,  0,  0,  0, 40, 41, 42, 43, 44, 45, 46, 47,  0,  0,  0,  0,
     0,  0,  0,  0, 48, 49, 50, 51, 52, 53, 54, 55,  0,  0,  0,  0,
     0,  0,  0,  0, 56, 57, 58, 59, 60, 61, 62, 63,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
};
// clang-format on

// Piece code -> its bit in delta_attackers (the pawn bits never match).
const uint8_t attack_kind[8] = {0, 0x01, 0x02, KIND_KNIGHT, KIND_BISHOP, KIND_ROOK, KIND_QUEEN, KIND_KING};

const int victim_bonus[8] = {0, 1, 1, 3, 3, 5, 9, 0};

// Piece kinds that attack along d = target - origin when the line is open.
// Row k (0..14) holds d = 16 * (k - 7) - 7 .. 16 * (k - 7) + 8, so the
// table reads as the board around an origin in the middle (d = 0).
// clang-format off
const uint8_t delta_attackers_table[239] = {
    0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28, 0x00,
    0x00, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00,
    0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x30, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x28, 0x04, 0x30, 0x04, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x68, 0x70, 0x68, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x70, 0x00, 0x70, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x68, 0x70, 0x68, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x28, 0x04, 0x30, 0x04, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x30, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00,
    0x00, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00,
    0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28,
};
// clang-format on

// The unit step from origin to target along a shared line, 0 when none;
// laid out like delta_attackers_table.
// clang-format off
const int8_t delta_step_table[239] = {
    -17,   0,   0,   0,   0,   0,   0, -16,   0,   0,   0,   0,   0,   0, -15,   0,
      0, -17,   0,   0,   0,   0,   0, -16,   0,   0,   0,   0,   0, -15,   0,   0,
      0,   0, -17,   0,   0,   0,   0, -16,   0,   0,   0,   0, -15,   0,   0,   0,
      0,   0,   0, -17,   0,   0,   0, -16,   0,   0,   0, -15,   0,   0,   0,   0,
      0,   0,   0,   0, -17,   0,   0, -16,   0,   0, -15,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0, -17,   0, -16,   0, -15,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0, -17, -16, -15,   0,   0,   0,   0,   0,   0,   0,
     -1,  -1,  -1,  -1,  -1,  -1,  -1,   0,   1,   1,   1,   1,   1,   1,   1,   0,
      0,   0,   0,   0,   0,   0,  15,  16,  17,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,  15,   0,  16,   0,  17,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,  15,   0,   0,  16,   0,   0,  17,   0,   0,   0,   0,   0,
      0,   0,   0,  15,   0,   0,   0,  16,   0,   0,   0,  17,   0,   0,   0,   0,
      0,   0,  15,   0,   0,   0,   0,  16,   0,   0,   0,   0,  17,   0,   0,   0,
      0,  15,   0,   0,   0,   0,   0,  16,   0,   0,   0,   0,   0,  17,   0,   0,
     15,   0,   0,   0,   0,   0,   0,  16,   0,   0,   0,   0,   0,   0,  17,
};
// clang-format on

// ---- Computed by inittables ----
uint8_t popcount8[256];
int knight_mobility_limit[64];
int bishop_mobility_limit[64];
Bitboard square_bit[256];
Bitboard between_index[64][64];
Bitboard ray[256][8];
Bitboard adjacent_files_mask[256];
Bitboard adjacent_back_mask[2][256];
Bitboard passed_mask[2][256];
Bitboard file_mask[256];
Bitboard rank_mask[256];
Bitboard pawn_attack_span[2][256];

// Exact ceiling of percent * reach / 100 in integer arithmetic, for any sign.
static int ceilpercent(int percent, int reach) {
    long long a = (long long)percent * reach;
    long long q = a >= 0 ? (a + 99) / 100 : -((-a) / 100);
    return (int)q;
}

// Builds every computed table; needs the options (mobility limits).
void inittables() {
    if (verbose) fputs("Init Data and Bitboard stuff...", stdout);

    for (int b = 0; b < 256; b++) {
        int n = 0;
        for (int x = b; x; x >>= 1) n += x & 1;
        popcount8[b] = (uint8_t)n;
    }

    for (int i = 0; i < 64; i++) {
        knight_mobility_limit[i] = ceilpercent(knight_bad_mobility, knight_reach[i]);
        bishop_mobility_limit[i] = ceilpercent(bishop_bad_mobility, bishop_reach[i]);
    }

    for (int s = 0; s < 256; s++) square_bit[s] = 0;
    for (int i = 63; i >= 0; i--) square_bit[square_list[i]] = Bitboard(1) << (63 - i);

    for (int i = 0; i < 64; i++) {
        int a = square_list[i];
        for (int j = 0; j < 64; j++) {
            int b = square_list[j];
            between_index[i][j] = 0;
            if (a == b || !(delta_attackers[b - a] & KIND_QUEEN)) continue;
            int s = delta_step[b - a];
            for (int x = a + s; x != b; x += s) between_index[i][j] |= square_bit[x];
        }
    }

    for (int q = 0; q < 256; q++)
        for (int k = 0; k < 8; k++) ray[q][k] = 0;
    for (int i = 0; i < 64; i++) {
        int q = square_list[i];
        for (int k = 0; k < 8; k++)
            for (int x = q + RAY_STEPS[k]; x >= 0 && x < 256 && on_board[x]; x += RAY_STEPS[k])
                ray[q][k] |= square_bit[x];
    }

    for (int q = 0; q < 256; q++) {
        adjacent_files_mask[q] = 0;
        adjacent_back_mask[BLACK][q] = adjacent_back_mask[WHITE][q] = 0;
        passed_mask[BLACK][q] = passed_mask[WHITE][q] = 0;
        file_mask[q] = rank_mask[q] = 0;
        pawn_attack_span[BLACK][q] = pawn_attack_span[WHITE][q] = 0;
    }

    for (int i = 0; i < 64; i++) {
        int q = square_list[i];
        int rank = rank_of(q);
        int neighbour[2] = {q - 1, q + 1};

        for (int n : neighbour)
            if (on_board[n]) adjacent_files_mask[q] |= square_bit[n] | ray[n][RAY_SOUTH] | ray[n][RAY_NORTH];

        // White: behind is towards rank 1.
        if (rank == 2) {
            for (int n : neighbour)
                if (on_board[n]) adjacent_back_mask[WHITE][q] |= square_bit[n];
        } else if (rank != 1) {
            for (int n : neighbour)
                if (on_board[n]) adjacent_back_mask[WHITE][q] |= square_bit[n] | ray[n][RAY_SOUTH];
        }
        // Black: behind is towards rank 8.
        if (rank == 7) {
            for (int n : neighbour)
                if (on_board[n]) adjacent_back_mask[BLACK][q] |= square_bit[n];
        } else if (rank != 8) {
            for (int n : neighbour)
                if (on_board[n]) adjacent_back_mask[BLACK][q] |= square_bit[n] | ray[n][RAY_NORTH];
        }

        // White's mask excludes the side neighbours, Black's includes them.
        if (rank != 1) {
            passed_mask[WHITE][q] = ray[q][RAY_NORTH];
            for (int n : neighbour)
                if (on_board[n]) passed_mask[WHITE][q] |= ray[n][RAY_NORTH];
        }
        if (rank != 8) {
            passed_mask[BLACK][q] = ray[q][RAY_SOUTH];
            for (int n : neighbour)
                if (on_board[n]) passed_mask[BLACK][q] |= square_bit[n] | ray[n][RAY_SOUTH];
        }

        file_mask[q] = square_bit[q] | ray[q][RAY_SOUTH] | ray[q][RAY_NORTH];
        rank_mask[q] = square_bit[q] | ray[q][RAY_WEST] | ray[q][RAY_EAST];

        bool a_file = file_of(q) == 0, h_file = file_of(q) == 7;
        if (rank == 4) {
            if (!h_file) pawn_attack_span[WHITE][q] |= square_bit[q + 17] | square_bit[q + 33];
            if (!a_file) pawn_attack_span[WHITE][q] |= square_bit[q + 15] | square_bit[q + 31];
        } else if (rank == 3) {
            if (!h_file) pawn_attack_span[WHITE][q] |= square_bit[q + 17];
            if (!a_file) pawn_attack_span[WHITE][q] |= square_bit[q + 15];
        }
        if (rank == 5) {
            if (!h_file) pawn_attack_span[BLACK][q] |= square_bit[q - 15] | square_bit[q - 31];
            if (!a_file) pawn_attack_span[BLACK][q] |= square_bit[q - 17] | square_bit[q - 33];
        } else if (rank == 6) {
            if (!h_file) pawn_attack_span[BLACK][q] |= square_bit[q - 15];
            if (!a_file) pawn_attack_span[BLACK][q] |= square_bit[q - 17];
        }
    }

    if (verbose) fputs("done\n", stdout);
}
