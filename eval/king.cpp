// King safety and development: the charge for not having castled and for
// pieces still at home, and the king danger from square, shelter and the
// attacks on the king's neighbourhood.
#include "board/tables.h"
#include "config/options.h"
#include "eval/eval.h"
#include "eval/terms.h"

namespace {

// Middlegame king placement, by square_index; higher is more dangerous.
// White's half; Black's is the mirror.
// clang-format off
constexpr int8_t WHITE_KING_MIDDLE[64] = {
    4, 4, 4, 4, 4, 4, 4, 4,  // 8
    4, 4, 4, 4, 4, 4, 4, 4,  // 7
    4, 4, 4, 4, 4, 4, 4, 4,  // 6
    4, 4, 4, 4, 4, 4, 4, 4,  // 5
    4, 4, 4, 4, 4, 4, 4, 4,  // 4
    4, 3, 3, 3, 3, 3, 3, 4,  // 3
    2, 1, 1, 1, 1, 1, 1, 2,  // 2
    2, 0, 0, 0, 1, 0, 0, 2,  // 1
//  a  b  c  d  e  f  g  h
};
// clang-format on
constexpr ByColour<int8_t, 64> king_table_middle = mirroredsquares(WHITE_KING_MIDDLE);

// Endgame king placement for both colours: the centre is safest.
// clang-format off
const int8_t king_table_ending[64] = {
    5, 5, 5, 5, 5, 5, 5, 5,  // 8
    5, 4, 3, 2, 2, 3, 4, 5,  // 7
    4, 3, 2, 1, 1, 2, 3, 4,  // 6
    4, 2, 1, 0, 0, 1, 2, 4,  // 5
    4, 2, 1, 0, 0, 1, 2, 4,  // 4
    4, 3, 2, 1, 1, 2, 3, 4,  // 3
    5, 4, 3, 2, 2, 3, 4, 5,  // 2
    5, 5, 5, 5, 5, 5, 5, 5,  // 1
//  a  b  c  d  e  f  g  h
};
// clang-format on

// Shelter cost of one file for White: [own rear pawn row - 4][enemy rear
// pawn row - 4], rows 4 (rank 8) .. 11 (rank 1); a file without a white
// pawn reads row 4, one without a black pawn row 11.  Black's costs are the
// same with both rows mirrored.
constexpr int8_t WHITE_SHELTER[8][8] = {
    {0, 2, 3, 4, 4, 4, 4, 5}, {0, 2, 2, 2, 3, 3, 3, 4}, {0, 2, 2, 2, 3, 3, 3, 4}, {0, 2, 2, 2, 3, 3, 3, 4},
    {0, 2, 2, 2, 3, 3, 3, 4}, {0, 1, 1, 2, 2, 2, 2, 3}, {0, 0, 0, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0},
};
constexpr auto shelter_table = [] {
    std::array<std::array<std::array<int8_t, 8>, 8>, 2> t{};
    for (int i = 0; i < 8; i++)
        for (int j = 0; j < 8; j++) {
            t[WHITE][i][j] = WHITE_SHELTER[i][j];
            t[BLACK][i][j] = WHITE_SHELTER[7 - i][7 - j];
        }
    return t;
}();

// kingshelters sums three files' costs inside one byte each.
constexpr bool sheltersfitbytes() {
    for (const auto& row : WHITE_SHELTER)
        for (int8_t v : row)
            if (v < 0 || 3 * v > 127) return false;
    return true;
}
static_assert(sheltersfitbytes());

// King danger index -> penalty.
const int danger_table[32] = {
    0,   1,   2,   4,   15,  30,  60,  70,  80,  90,  100, 125, 150, 175, 200, 225,
    250, 275, 300, 325, 350, 375, 400, 425, 450, 475, 500, 525, 550, 575, 600, 600,
};

constexpr int CASTLED_BITS[2] = {CASTLE_BLACK, CASTLE_WHITE};

}  // namespace

// The shelter cost of a king of colour c on each file: the costs of its own
// file and of both neighbours (a file off the board edge costs nothing), from
// the rear pawn rows of both colours.  It depends on the pawns alone, so the
// pawn cache keeps it.
void kingshelters(int c, const int8_t own[8], const int8_t enemy[8], int8_t shelter[8]) {
    // The costs of the files as the bytes of one word (file f in byte f),
    // summed with both neighbours at once: no sum exceeds a byte.
    uint64_t cost = 0;
    for (int f = 0; f < 8; f++) cost |= uint64_t(shelter_table[c][own[f] - 4][enemy[f] - 4]) << (8 * f);
    const uint64_t sums = cost + (cost << 8) + (cost >> 8);
    for (int f = 0; f < 8; f++) shelter[f] = int8_t(sums >> (8 * f));
}

// Penalty (>= 0) of a colour that has not castled: castling, castle_impossible
// without rights, the queen's home square abandoned (or held by the king:
// king_on_queen_square), knights and bishops at home.
int development(int colour) {
    if (castled & CASTLED_BITS[colour]) return 0;
    const bool white = (colour == WHITE);
    int penalty = castling;
    if ((castle_rights & CASTLED_BITS[colour]) == 0) penalty += castle_impossible;

    // The queen's home square left empty or to the enemy.  An own piece
    // standing there fills it; with king_on_queen_square the king pays that
    // weight instead (else a king walking to d1 or d8 would save the 110).
    const BoardCell& qhome = board[white ? SQ_D1 : SQ_D8];
    if (qhome.piece != QUEEN && qhome.colour != colour) penalty += 110;
    else if (qhome.piece == KING) penalty += king_on_queen_square;

    const int knights[2] = {white ? SQ_B1 : SQ_B8, white ? SQ_G1 : SQ_G8};
    const int bishops[2] = {white ? SQ_C1 : SQ_C8, white ? SQ_F1 : SQ_F8};
    for (int s : knights)
        if (board[s].piece == KNIGHT && board[s].colour == colour) penalty += 20;
    for (int s : bishops)
        if (board[s].piece == BISHOP && board[s].colour == colour) penalty += 10;
    return penalty;
}

// Danger penalty (>= 0) of the king of colour c on square s: placement,
// shelter of a castled king, and the attacked squares around it.
int kingsafety(int s, int c) {
    const int o = c ^ 1;
    const int q = square_index[s];

    // Placement and shelter, or the ending table past the middlegame.
    int d;
    if (phase[c] <= ending_phase) {
        d = king_table_ending[q];
    } else {
        d = king_table_middle[c][q];
        if (castled & CASTLED_BITS[c]) d += king_shelter[c][file_of(s)];
    }

    // Neighbourhood: each square next to the king that the enemy attacks.
    // A square counts as defended when a piece other than the king covers it.
    // The three squares in front add 2 (1 when an own piece stands there)
    // and 1 more when undefended, the one straight ahead twice; the other
    // five add 2 when undefended, else 1.
    const Bitboard king = square_bit[s], line = king | sides(king);
    const Bitboard near = (sides(king) | north(line) | south(line)) & attacked_by[o];
    if (near) {
        const Bitboard front = (c == WHITE) ? north(line) : south(line);
        const Bitboard straight = (c == WHITE) ? north(king) : south(king);
        const Bitboard undefended = near & ~covered_by[c], own = near & occupied_bb[c];
        for (Bitboard f = near & front; f; f &= f - 1) {
            const Bitboard t = f & (0 - f);
            const int amount = ((t & own) ? 1 : 2) + ((t & undefended) ? 1 : 0);
            d += (t == straight) ? 2 * amount : amount;
        }
        const Bitboard others = near & ~front;
        d += popcount64(others) + popcount64(others & undefended);
    }

    // Danger index to penalty; an index past the table's end takes its
    // last entry.
    return danger_table[d > 31 ? 31 : d];
}
