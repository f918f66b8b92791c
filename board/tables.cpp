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

// ---- Slider magics ----

// The magic numbers of the slider attacks, by square_index (rank 8 first,
// four squares to a line), found by a search over sparse random numbers:
// each sends the occupancies of its square's lines to an index of as many
// bits as the lines have inner squares, and two occupancies share an index
// only when they give the same attacks.

// Diagonals (bishops and queens).
// clang-format off
const Bitboard diagonal_magic_number[64] = {
    0x10102002004a1420ull, 0x24002220020a0044ull, 0x00024c0810d00080ull, 0x0111208244209200ull,  // 8, a-d
    0x01a0106010208844ull, 0x0810000026211008ull, 0x1030412401180820ull, 0x0028208200a02020ull,  // 8, e-h
    0x0002100222104020ull, 0x0078200112420300ull, 0x0040043050024000ull, 0x0004422044242000ull,  // 7, a-d
    0x5220200084040600ull, 0x10806206010c8110ull, 0x0802120884041610ull, 0x8040480808088100ull,  // 7, e-h
    0x0002244102023c20ull, 0x000284040488c410ull, 0x0040080830400020ull, 0x8004088100400400ull,  // 6, a-d
    0x28c0202018000104ull, 0x0000104430016804ull, 0x390c108805000800ull, 0x108c108864220810ull,  // 6, e-h
    0x0001411100020040ull, 0x007000c202208200ull, 0x1001011200410800ull, 0x8009010400060020ull,  // 5, a-d
    0x0000202020080080ull, 0x3004024900080208ull, 0x8114100d00068c00ull, 0x0142500480c10804ull,  // 5, e-h
    0x0000430000410840ull, 0x0002184002011001ull, 0x018041000200a200ull, 0x0000840005802000ull,  // 4, a-d
    0x0894080000220040ull, 0x0004020004102402ull, 0x0010048488012408ull, 0x4210103108218100ull,  // 4, e-h
    0x0188480080441001ull, 0x1000811422015040ull, 0x0200400608200400ull, 0x8481000820083280ull,  // 3, a-d
    0x4008048486004140ull, 0x002100a808090510ull, 0x1002000408220400ull, 0x0405810888880801ull,  // 3, e-h
    0x100442420a300200ull, 0x00080080b0082104ull, 0x0000044402400300ull, 0x0b0c040420882000ull,  // 2, a-d
    0x2840082040400100ull, 0x00080800c10a0008ull, 0x00000a08080500d4ull, 0x0000041010014101ull,  // 2, e-h
    0x4a49010080844050ull, 0x05b38205504080a1ull, 0x0c81042006001002ull, 0x000202104801060aull,  // 1, a-d
    0x000404019c88d000ull, 0x0008180100201002ull, 0x8890041800404102ull, 0x2010200081044908ull,  // 1, e-h
};
// clang-format on

// Files and ranks (rooks and queens).
// clang-format off
const Bitboard straight_magic_number[64] = {
    0x0100002404890942ull, 0xa010880201101094ull, 0x024100040008a251ull, 0x3012000904102002ull,  // 8, a-d
    0x006a004008201106ull, 0x092040100a002082ull, 0x0020804001002011ull, 0x0044b10480044021ull,  // 8, e-h
    0x1042006100840200ull, 0x1005800200010080ull, 0x120a00051008e200ull, 0x0002080011010500ull,  // 7, a-d
    0x0412811004880080ull, 0x0001084010200100ull, 0x8642400221048100ull, 0x0130400280092080ull,  // 7, e-h
    0x80104082450a0004ull, 0x0002000401420088ull, 0x941a001020040400ull, 0x80c0080005010010ull,  // 6, a-d
    0x608c100008008080ull, 0x0002004820820010ull, 0x2180500020024000ull, 0x0180002001d14000ull,  // 6, e-h
    0x4208006902000084ull, 0xa020880204002110ull, 0x00001020080104c0ull, 0x0824008008080040ull,  // 5, a-d
    0x0010008010800804ull, 0x0810801000802004ull, 0x000040010100208cull, 0x2020804000800020ull,  // 5, e-h
    0x0001288200041041ull, 0x4001000100040200ull, 0x4a02008080040002ull, 0x0014040080080080ull,  // 4, a-d
    0x1830080080100082ull, 0x0010804200201200ull, 0x0903400280200081ull, 0x0040400080208000ull,  // 4, e-h
    0x0002020001009044ull, 0x0000440002500881ull, 0x8082080120104004ull, 0x0008008008040080ull,  // 3, a-d
    0x2010008010800800ull, 0x0010150020010240ull, 0x0010004000200040ull, 0x0c61050020800040ull,  // 3, e-h
    0x24c1002548830002ull, 0x3002000801040200ull, 0x0202808004001200ull, 0x0002000820060010ull,  // 2, a-d
    0x0020801000800800ull, 0xa200802000100081ull, 0x80a1002081004000ull, 0x0208800090400020ull,  // 2, e-h
    0x0200020081004824ull, 0x4200008200082104ull, 0x0e00020010880441ull, 0x11800401800a0800ull,  // 1, a-d
    0x0100100004200901ull, 0x0200220040800810ull, 0x0240044020001008ull, 0x2280001020400080ull,  // 1, e-h
};
// clang-format on

alignas(64) SquareMagics slider_magic[64];

// The attack sets of every square and occupancy: 5248 entries for the
// diagonals and 102400 for the files and ranks.
constexpr int SLIDER_ENTRIES = 5248 + 102400;
static Bitboard slider_attacks[SLIDER_ENTRIES];

// The squares a slider on s reaches along the n ray slots of `slots`
// through `occ`, walked on the mailbox; with `inner`, only the squares that
// have a further square on the board beyond them.
static Bitboard slidewalk(int s, const int* slots, int n, Bitboard occ, bool inner) {
    Bitboard a = 0;
    for (int k = 0; k < n; k++) {
        const int step = RAY_STEPS[slots[k]];
        for (int x = s + step; on_board[x]; x += step) {
            if (inner && !on_board[x + step]) break;
            a |= square_bit[x];
            if (occ & square_bit[x]) break;
        }
    }
    return a;
}

// Fills slider_magic and slider_attacks (after square_bit): every subset of
// a square's mask goes to its entry.  Built once: the tables do not depend
// on the options.
static void initsliders() {
    static bool built = false;
    if (built) return;
    built = true;
    Bitboard* next = slider_attacks;
    for (int kind = 0; kind < 2; kind++) {
        const int* slots = kind == 0 ? &SLIDER_SLOTS[0] : &SLIDER_SLOTS[4];
        for (int q = 0; q < 64; q++) {
            const int s = square_list[q];
            SliderMagic& m = kind == 0 ? slider_magic[q].diagonal : slider_magic[q].straight;
            m.mask = slidewalk(s, slots, 4, 0, true);
            m.magic = kind == 0 ? diagonal_magic_number[q] : straight_magic_number[q];
            m.shift = unsigned(64 - __builtin_popcountll(m.mask));
            m.attacks = next;
            Bitboard sub = 0;
            do {
                next[(sub * m.magic) >> m.shift] = slidewalk(s, slots, 4, sub, false);
                sub = (sub - m.mask) & m.mask;
            } while (sub);
            next += Bitboard(1) << (64 - m.shift);
        }
    }
}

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
    initsliders();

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
