// Knight, bishop, rook and queen terms, and the bishop pair / weak colour
// complex term that looks at both sides' bishops at once.
#include <cstdio>

#include "board/tables.h"
#include "config/options.h"
#include "config/report.h"
#include "eval/eval.h"
#include "eval/terms.h"

namespace {

// Centralisation of knights and bishops of both colours, by square_index.
// clang-format off
const int8_t minor_square_table[64] = {
    -5, -4, -4, -4, -4, -4, -4, -5,  // 8
    -4, -4,  0,  0,  0,  0, -4, -4,  // 7
    -4,  0,  3,  3,  3,  3,  0, -4,  // 6
    -4,  0,  3,  4,  4,  3,  0, -4,  // 5
    -4,  0,  3,  4,  4,  3,  0, -4,  // 4
    -4,  0,  3,  3,  3,  3,  0, -4,  // 3
    -4, -4,  0,  0,  0,  0, -4, -4,  // 2
    -5, -4, -4, -4, -4, -4, -4, -5,  // 1
//   a   b   c   d   e   f   g   h
};
// clang-format on

// Centralisation of queens of both colours, by square_index.
// clang-format off
const int8_t queen_square_table[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,  // 8
    0, 1, 1, 1, 1, 1, 1, 0,  // 7
    0, 1, 2, 2, 2, 2, 1, 0,  // 6
    0, 1, 2, 2, 2, 2, 1, 0,  // 5
    0, 1, 2, 2, 2, 2, 1, 0,  // 4
    0, 1, 2, 2, 2, 2, 1, 0,  // 3
    0, 1, 1, 1, 1, 1, 1, 0,  // 2
    0, 0, 0, 0, 0, 0, 0, 0,  // 1
//  a  b  c  d  e  f  g  h
};
// clang-format on

// Open-file bonus of rooks and queens by row (rank 8 first): White's half;
// Black's is the mirror.
constexpr int8_t WHITE_ROOK_RANKS[8] = {5, 5, 4, 3, 2, 2, 1, 1};
constexpr ByColour<int8_t, 8> rook_rank_bonus = mirroredrows(WHITE_ROOK_RANKS);

// Most pawns a colour with n pawns may keep on one square colour before
// that colour complex counts as weak (n = 0..8; no pawns, never weak).
const int weak_colour_limit[9] = {8, 0, 1, 1, 2, 2, 3, 3, 4};

inline bool farhalf(int square, int colour) { return colour == WHITE ? row_of(square) <= 7 : row_of(square) >= 8; }

// 1 when the square in front of the piece holds an enemy pawn.
inline bool enemypawninfront(int square, int colour) {
    return colour == WHITE ? board[square - 16].piece == BLACK_PAWN : board[square + 16].piece == WHITE_PAWN;
}

// The c- to f-files in the far half of each colour (ranks 1-4 for Black,
// 5-8 for White; a8 is bit 63).
constexpr Bitboard OUTPOST_ZONE[2] = {0x000000003C3C3C3Cull, 0x3C3C3C3C00000000ull};

// Outpost of a minor piece: on the c- to f-files in the far half, no own
// pawn on the file, an enemy pawn in front.
int minoroutpost(int s, int c) {
    if (!(square_bit[s] & OUTPOST_ZONE[c])) return 0;
    if (file_mask[s] & pawn_bb[c]) return 0;
    return enemypawninfront(s, c) ? outpost : 0;
}

// Bishop pair test: c loses weak_square_of_one_color when more of its pawns
// stand on squares of colour k (0 dark, 1 light) than its pawn count allows.
void weakcolour(int score[2], int c, int k) {
    int n = piece_count[c][c == WHITE ? WHITE_PAWN : BLACK_PAWN];
    if (n > 8) n = 8;
    if (pawns_on_colour[c][k] > weak_colour_limit[n]) score[c] -= weak_square_of_one_color;
}

constexpr int DARK = 0, LIGHT = 1;

}  // namespace

// 1 when the enemy of `colour` gives rooks and queens on an open file a
// target: its king on its back rank or one of its pawns on its second rank.
int openfiletarget(int colour) {
    if (colour == WHITE)
        return row_of(piece_list[BLACK][0].square) == 4 || (pawn_bb[BLACK] & rank_mask[SQ_A8 + 16]) != 0;
    return row_of(piece_list[WHITE][0].square) == 11 || (pawn_bb[WHITE] & rank_mask[SQ_A1 - 16]) != 0;
}

// A knight or bishop on s of colour c: centralisation, outpost, bad
// mobility past the opening (its safe empty targets, for a bishop along the
// diagonals up to the first obstacle, against `limit`), strong square;
// raises c's threat record with `weight` when attacked.  `targets` gives
// the piece's attack set from its square_index and the occupancy.
template <Bitboard (*targets)(int, Bitboard)>
static inline int evalminor(int s, int c, const int* limit, int penalty, int weight) {
    const int o = c ^ 1;
    const int q = square_index[s];
    int v = minor_square_table[q] + minoroutpost(s, c);
    if (phase[c] < opening_phase) {
        // Off-board and occupied targets never count.
        const Bitboard occ = occupied_bb[WHITE] | occupied_bb[BLACK];
        int count = popcount64(targets(q, occ) & ~occ & ~attacked_by[o]);
        if (count <= limit[q]) v -= penalty;
    }
    if (strongsquare(s, c)) v += piece_on_strong_square;
    if (underattack(o, s)) raisethreat(c, weight, s);
    return v;
}

static inline Bitboard knighttargets(int q, Bitboard) { return KNIGHT_TARGETS.of[q]; }

int evalknight(int s, int c) { return evalminor<knighttargets>(s, c, knight_mobility_limit, bad_knight, knight); }

int evalbishop(int s, int c) { return evalminor<diagonalattacks>(s, c, bishop_mobility_limit, bad_bishop, bishop); }

// Rook on s of colour c: open file with a target, or outpost on a wing file
// in front of an enemy pawn; strong square; threat record when attacked.
int evalrook(int s, int c) {
    const int o = c ^ 1;
    int v = 0;
    if ((ray[s][c == WHITE ? RAY_NORTH : RAY_SOUTH] & pawn_bb[c]) == 0) {
        if ((file_mask[s] & pawn_bb[o]) == 0) {
            if (openfiletarget(c)) v = piece_on_open_file + rook_rank_bonus[c][row_of(s) - 4];
        } else {
            int file = file_of(s);
            if ((file < 2 || file > 5) && farhalf(s, c) && enemypawninfront(s, c)) v = outpost;
        }
    }
    if (strongsquare(s, c)) v += piece_on_strong_square;
    if (underattack(o, s)) raisethreat(c, rook, s);
    return v;
}

// Queen on s of colour c: centralisation, open file with a target, strong
// square, and queen_vs_bad_king when `flag` (her own king is in more danger).
int evalqueen(int s, int c, int flag) {
    const int o = c ^ 1;
    int v = queen_square_table[square_index[s]];
    if ((ray[s][c == WHITE ? RAY_NORTH : RAY_SOUTH] & pawn_bb[c]) == 0 && (file_mask[s] & pawn_bb[o]) == 0 &&
        openfiletarget(c))
        v += piece_on_open_file + rook_rank_bonus[c][row_of(s) - 4];
    if (strongsquare(s, c)) v += piece_on_strong_square;
    if (flag) v += queen_vs_bad_king;
    if (underattack(o, s)) raisethreat(c, queen, s);
    return v;
}

// Bishop pair and weak colour complex.  bishop_colours: 1 light-squared
// bishop only, 2 dark-squared only, 3 both, 0 none.  A side with the pair
// gets double_bishop; a side whose bishops leave a square colour uncovered
// may lose weak_square_of_one_color for its pawns on one colour.
void bishoppair(int score[2]) {
    const int w = bishop_colours[WHITE], b = bishop_colours[BLACK];
    switch (w) {
    case 3:
        score[WHITE] += double_bishop;
        if (b == 3) score[BLACK] += double_bishop;
        else if (b == 2) weakcolour(score, BLACK, DARK);
        else if (b == 1) weakcolour(score, BLACK, LIGHT);
        break;
    case 2:
        if (b == 3) {
            score[BLACK] += double_bishop;
            weakcolour(score, WHITE, DARK);
        } else if (b == 1) {
            weakcolour(score, WHITE, DARK);
            weakcolour(score, BLACK, LIGHT);
        } else if (b == 0) {
            weakcolour(score, BLACK, LIGHT);
        }
        break;
    case 1:
        if (b == 3) {
            score[BLACK] += double_bishop;
            weakcolour(score, WHITE, LIGHT);
        } else if (b == 2) {
            weakcolour(score, WHITE, LIGHT);
            weakcolour(score, BLACK, DARK);
        } else if (b == 0) {
            weakcolour(score, BLACK, DARK);
        }
        break;
    case 0:
        if (b == 3) score[BLACK] += double_bishop;
        else if (b == 2) weakcolour(score, WHITE, DARK);
        else if (b == 1) weakcolour(score, WHITE, LIGHT);
        break;
    default: reportfault("Unexpected double_bishop[WHITE] contents.\n"); break;
    }
}
