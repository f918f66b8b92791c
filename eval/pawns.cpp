// Pawn structure: doubled, isolated, backward, fixed and passed pawns, centre
// pawns and their protection, attacked pawns, and the majority wing.
#include "board/tables.h"
#include "config/options.h"
#include "eval/eval.h"
#include "eval/terms.h"

namespace {

// Bonus of a non-passed pawn that matters for the structure, by square_index.
const int8_t pawn_square_table[2][64] = {
    {   // BLACK
        0, 0, 0, 0, 0, 0, 0, 0,  // 8
        0, 0, 0, 0, 0, 0, 0, 0,  // 7
        0, 1, 1, 2, 2, 1, 1, 0,  // 6
        1, 1, 2, 4, 4, 2, 1, 1,  // 5
        1, 2, 2, 4, 4, 2, 2, 1,  // 4
        2, 2, 3, 3, 3, 3, 2, 2,  // 3
        2, 3, 3, 3, 3, 3, 3, 2,  // 2
        3, 3, 4, 3, 3, 4, 3, 3,  // 1
    //  a  b  c  d  e  f  g  h
    },
    {   // WHITE
        3, 3, 4, 3, 3, 4, 3, 3,  // 8
        2, 3, 3, 3, 3, 3, 3, 2,  // 7
        2, 2, 3, 3, 3, 3, 2, 2,  // 6
        1, 2, 2, 4, 4, 2, 2, 1,  // 5
        1, 1, 2, 4, 4, 2, 1, 1,  // 4
        0, 1, 1, 2, 2, 1, 1, 0,  // 3
        0, 0, 0, 0, 0, 0, 0, 0,  // 2
        0, 0, 0, 0, 0, 0, 0, 0,  // 1
    //  a  b  c  d  e  f  g  h
    },
};

// d4, e4, d5 and e5, for both colours.
inline bool centresquare(int s) {
    return (s == 0x77 || s == 0x78 || s == 0x87 || s == 0x88);
}

}  // namespace

// Pawn-structure score of `colour` (positive is good for it).  Also fills
// rear_pawn_row and majority_count and raises both threat records.
int evalpawns(int colour) {
    const int c = colour, o = colour ^ 1;
    const bool white = (c == WHITE);
    const int code = white ? WHITE_PAWN : BLACK_PAWN;
    const int forward = white ? -16 : 16;
    const int fwd_slot = white ? RAY_NORTH : RAY_SOUTH;
    const int castled_short = white ? 1 : 4;  // king went to the g-file: a-c is the far wing
    const int castled_long = white ? 2 : 8;   // king went to the c-file: f-h is the far wing
    const Bitboard own = pawn_bb[c], enemy = pawn_bb[o];
    int result = 0;

    for (int i = first_pawn_slot[c]; i < 16; i++) {
        if (!piece_list[c][i].present) continue;
        const int s = piece_list[c][i].square;
        if (board[s].piece != code) continue;  // promoted
        const int r = row_of(s), file = file_of(s);
        const int t = s + forward;
        // The front square of a pawn on its last rank is off the board and
        // never attacked.
        const bool front_attacked = board[t].colour != OFF_COLOUR && attacks_on(o, t) != 0;
        const bool front_enemy = board[t].colour == o;
        const bool attacked = attacks_on(o, s) != 0;

        // 1. Rearmost pawn of each file, for the king shelter.
        if (white ? r > rear_pawn_row[c][file] : r < rear_pawn_row[c][file])
            rear_pawn_row[c][file] = r;

        // 2. Wing class: centre pawns, and the wing away from the castled king.
        int wing = 0;
        bool counted = false;
        const bool centre = (file == 3 || file == 4);
        if (centre) {
            wing = 1;
        } else if (castled & (file < 3 ? castled_short : castled_long)) {
            majority_count[c]++;
            counted = true;
            wing = 1;
        }

        int weak = 0;
        const bool passed = (passed_mask[c][s] & enemy) == 0;
        if (!passed) {
            // 3. Structure of a pawn that is not passed.
            if (wing == 1) result += pawn_square_table[c][square_index[s]];
            if (ray[s][fwd_slot] & own) {  // rear pawn of a doubled pair
                result -= doubled_pawn;
                weak = 1;
                if (counted) majority_count[c]--;
            }
            if ((adjacent_files_mask[s] & own) == 0) {
                result -= isolated_pawn;
                weak++;
            } else if ((adjacent_back_mask[c][s] & own) == 0) {
                result -= backward_pawn;
                weak++;
            }
            if (weak > 0 && (front_enemy || front_attacked)) {
                result -= weakness_degree;
                if (attacked) result -= weakness_degree;
            }
        } else {
            // 4. Passed pawn: a bonus per rank of advance when it is
            // protected, central or far advanced.
            const bool far_half = white ? r < 8 : r > 7;
            if (attacks_on(c, s) != 0 || centre || far_half) {
                result += passed_pawn * (white ? 11 - r : r - 4);
                wing = 1;
            }
        }

        if (centre) {
            // 5. Centre pawn on d4, e4, d5 or e5, and a blocked or
            // attacked front square.
            if (centresquare(s)) result += pawn_in_center + superprotection * attackers(s, c);
            if (weak == 0 && (front_enemy || front_attacked)) result -= weakness_degree;
        } else if (wing != 0) {
            // 6. Front square of a wing pawn that matters.
            if (front_enemy || front_attacked) result -= weakness_degree;
        }

        // 7-8. Attacked pawns, and passed pawns one step from promotion.
        const bool promoting = passed && r == (white ? 5 : 10) && board[t].piece == NO_PIECE;
        if (attacked) {
            result -= hanging_pawns;
            if (promoting && queen > threat[c].value) {
                threat[c].value = queen;
                threat[c].square = uint8_t(s);
            } else {
                raisethreat(c, pawn, s);
            }
        } else if (promoting) {
            raisethreat(o, queen, s);
        }
    }
    return result;
}
