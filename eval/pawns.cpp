// Pawn structure: doubled, isolated, backward, fixed and passed pawns, centre
// pawns and their protection, attacked pawns, and the majority wing.
#include <cstring>

#include "board/tables.h"
#include "config/options.h"
#include "eval/eval.h"
#include "eval/terms.h"

namespace {

// Bonus of a non-passed pawn that matters for the structure, by
// square_index: White's half; Black's is the mirror.
// clang-format off
constexpr int8_t WHITE_PAWN_SQUARES[64] = {
    3, 3, 4, 3, 3, 4, 3, 3,  // 8
    2, 3, 3, 3, 3, 3, 3, 2,  // 7
    2, 2, 3, 3, 3, 3, 2, 2,  // 6
    1, 2, 2, 4, 4, 2, 2, 1,  // 5
    1, 1, 2, 4, 4, 2, 1, 1,  // 4
    0, 1, 1, 2, 2, 1, 1, 0,  // 3
    0, 0, 0, 0, 0, 0, 0, 0,  // 2
    0, 0, 0, 0, 0, 0, 0, 0,  // 1
//  a  b  c  d  e  f  g  h
};
// clang-format on
constexpr ByColour<int8_t, 64> pawn_square_table = mirroredsquares(WHITE_PAWN_SQUARES);

// A set's sum of pawn_square_table entries is read off three masks.
constexpr ByColour<Bitboard, 3> PAWN_TABLE_BITS = weightmasks(pawn_square_table);
static_assert(
    [] {
        for (const auto& table : pawn_square_table)
            for (int8_t v : table)
                if (v < 0 || v > 7) return false;
        return true;
    }(),
    "three masks hold entries 0..7");

// Bit masks (a8 is bit 63, h1 bit 0; a rank is one byte, the h-file bit 0).
constexpr Bitboard FILES_ABC = 0xE0E0E0E0E0E0E0E0ull, FILES_DE = 0x1818181818181818ull;
constexpr Bitboard FILES_FGH = 0x0707070707070707ull;
constexpr Bitboard RANK_1 = 0xFFull, RANK_2 = 0xFF00ull;
constexpr Bitboard RANK_7 = 0xFFull << 48, RANK_8 = 0xFFull << 56;
constexpr Bitboard CENTRE_SQUARES = (1ull << 36) | (1ull << 35) | (1ull << 28) | (1ull << 27);  // d5 e5 d4 e4
constexpr Bitboard UPPER_HALF = 0xFFFFFFFF00000000ull;                                          // ranks 5 to 8

// Squares strictly north / south of the set's squares on the same files;
// files() is the whole files of the set.
inline Bitboard northspan(Bitboard b) {
    b = north(b);
    b |= b << 8;
    b |= b << 16;
    return b | (b << 32);
}
inline Bitboard southspan(Bitboard b) {
    b = south(b);
    b |= b >> 8;
    b |= b >> 16;
    return b | (b >> 32);
}
inline Bitboard files(Bitboard b) { return b | northspan(b) | southspan(b); }

// Number of pawns in a set.
inline int count(Bitboard b) { return popcount64(b); }

// Applies the threat update of one pawn on s: a promoting pawn offers the
// queen, any other the pawn (or nothing when only promotions count).
inline void pawnthreat(int colour, int s, bool promotes, bool queen_only) {
    if (promotes && queen > threat[colour].value) {
        threat[colour].value = queen;
        threat[colour].square = uint8_t(s);
    } else if (!queen_only) {
        raisethreat(colour, pawn, s);
    }
}

// Applies the threat updates of `owner`'s pawns in `set` to the record of
// `colour`, in slot order (the order in which a walk over the piece list
// meets them).  Built into the pawn score of each colour, where colour,
// owner and queen_only are known.
[[gnu::always_inline]] inline void pawnthreats(int colour, int owner, Bitboard set, Bitboard promoting,
                                               bool queen_only) {
    if ((set & (set - 1)) == 0) {  // one pawn: no order to keep
        pawnthreat(colour, bitsquare(__builtin_ctzll(set)), (set & promoting) != 0, queen_only);
        return;
    }
    if ((set & promoting) == 0) {
        // Only the pawn weight is offered, and only the first pawn in slot
        // order can take it.
        if (queen_only || threat[colour].value >= pawn) return;
        raisethreat(colour, pawn, piece_list[owner][__builtin_ctz(slotsof(set))].square);
        return;
    }
    for (int i = first_pawn_slot[owner]; i < 16; i++) {
        const int s = piece_list[owner][i].square;
        if (piece_list[owner][i].present && (set & square_bit[s]))
            pawnthreat(colour, s, (promoting & square_bit[s]) != 0, queen_only);
    }
}

// What the pawn terms of one colour take from the pawns of both colours
// and the castlings made alone; kept in a small cache, since the pawn
// structure changes far less often than the position.
struct PawnFacts {
    Bitboard passed;                      // passed pawns
    Bitboard weak;                        // doubled, isolated or backward pawns
    Bitboard wing;                        // centre pawns and the wing away from the castled king
    int16_t table_sum;                    // pawn_square_table over the wing pawns that are not passed
    uint8_t doubled, isolated, backward;  // pawns of each kind
    uint8_t majority;                     // wing pawns away from the castled king, doubled ones left out
    int8_t rear_row[8];                   // rear_pawn_row of each file
    int8_t shelter[8];                    // king_shelter of each file
};

struct PawnEntry {
    Bitboard pawns[2];  // the key: both colours' pawns ...
    uint8_t castled;    // ... and the castlings made
    uint8_t filled;     // bit c: facts[c] computed for the key
    PawnFacts facts[2];
};

// 8192 entries of 120 bytes: the structures of a search of some million
// nodes mostly fit, and a miss costs some hundred instructions of pawnfacts.
constexpr int PAWN_CACHE_BITS = 13;
PawnEntry pawn_cache[1 << PAWN_CACHE_BITS];
static_assert(sizeof(PawnEntry) == 120);

// The entry of the current pawns and castlings, emptied when it held
// another key.
PawnEntry& pawnentry() {
    const Bitboard b = pawn_bb[BLACK], w = pawn_bb[WHITE];
    const uint64_t mix = (b * 0x9E3779B97F4A7C15ull) ^ (w * 0xC2B2AE3D27D4EB4Full) ^ castled;
    PawnEntry& e = pawn_cache[mix >> (64 - PAWN_CACHE_BITS)];
    if (e.pawns[BLACK] != b || e.pawns[WHITE] != w || e.castled != castled || e.filled == 0) {
        e.pawns[BLACK] = b;
        e.pawns[WHITE] = w;
        e.castled = castled;
        e.filled = 0;
    }
    return e;
}

// The row of the rearmost pawn of `colour` (no own pawn behind it) on each
// file, for the king shelter; a file without a pawn keeps its starting row.
void rearrows(int colour, Bitboard pawns, int8_t rows[8]) {
    const bool white = (colour == WHITE);
    for (int file = 0; file < 8; file++) rows[file] = white ? 4 : 11;
    for (Bitboard b = pawns & ~(white ? northspan(pawns) : southspan(pawns)); b; b &= b - 1) {
        const int bit = __builtin_ctzll(b);
        rows[7 - (bit & 7)] = int8_t(11 - (bit >> 3));
    }
}

// Fills the facts of colour c (which has pawns); enemy_rows are the rear
// pawn rows of the other colour.
void pawnfacts(int c, PawnFacts& f, const int8_t enemy_rows[8]) {
    const int o = c ^ 1;
    const bool white = (c == WHITE);
    const Bitboard own = pawn_bb[c], enemy = pawn_bb[o];

    // Rear pawns, and the king shelter they give against the enemy's.
    rearrows(c, own, f.rear_row);
    kingshelters(c, f.rear_row, enemy_rows, f.shelter);

    // Wing class: centre pawns, and the wing away from the castled king
    // (a-c after castling short, f-h after castling long).
    const Bitboard centre = own & FILES_DE;
    const Bitboard counted = own & (((castled & (white ? CASTLE_WHITE_K : CASTLE_BLACK_K)) ? FILES_ABC : 0) |
                                    ((castled & (white ? CASTLE_WHITE_Q : CASTLE_BLACK_Q)) ? FILES_FGH : 0));
    f.wing = centre | counted;

    // Passed: no enemy pawn ahead on the own or a neighbouring file; Black
    // also counts the white pawns beside it on its rank.  A pawn on its
    // first rank has an empty mask and counts as passed.
    Bitboard stoppers = white ? southspan(enemy) : northspan(enemy);
    stoppers |= sides(stoppers);
    if (!white) stoppers |= sides(enemy);
    f.passed = own & (~stoppers | (white ? RANK_1 : RANK_8));
    const Bitboard blocked = own & ~f.passed;

    // Pawns that are not passed: the table, doubled, isolated and
    // backward pawns.
    const Bitboard listed = blocked & f.wing;
    f.table_sum = int16_t(weightsum(PAWN_TABLE_BITS[c], listed));
    // Doubled: the rear pawn of a pair (another own pawn ahead on the file).
    const Bitboard doubled = blocked & (white ? southspan(own) : northspan(own));
    // Isolated: no own pawn on a neighbouring file.  Backward: otherwise no
    // own pawn beside it or behind it on a neighbouring file (from its
    // second rank on; a pawn on its second rank looks only beside it, one
    // on its first rank finds no support at all).
    const Bitboard isolated = blocked & ~sides(files(own));
    const Bitboard base = own & (white ? RANK_1 : RANK_8);
    const Bitboard lifted = white ? (northspan(base) & ~RANK_2) : (southspan(base) & ~RANK_7);
    const Bitboard support =
        white ? (own & ~base) | northspan(own & ~base) | lifted : (own & ~base) | southspan(own & ~base) | lifted;
    const Bitboard backward = blocked & ~isolated & ~sides(support);
    f.weak = doubled | isolated | backward;
    f.doubled = uint8_t(count(doubled));
    f.isolated = uint8_t(count(isolated));
    f.backward = uint8_t(count(backward));
    f.majority = uint8_t(count(counted & ~doubled));
}

// evalpawns for one colour; one routine per colour, so that the colour's
// tables are fixed addresses.
template <int colour>
int pawnscore() {
    const int c = colour, o = colour ^ 1;
    const bool white = (c == WHITE);
    const Bitboard own = pawn_bb[c];
    if (own == 0) {
        // No pawns: every file keeps the starting row.
        int8_t enemy_rows[8];
        rearrows(c, 0, rear_pawn_row[c]);
        rearrows(o, pawn_bb[o], enemy_rows);
        kingshelters(c, rear_pawn_row[c], enemy_rows, king_shelter[c]);
        return 0;
    }
    PawnEntry& entry = pawnentry();
    PawnFacts& f = entry.facts[c];
    if (!(entry.filled & (1 << c))) {
        // The enemy's rear rows, from its facts when they are there.
        int8_t rows[8];
        const int8_t* enemy_rows = entry.facts[o].rear_row;
        if (!(entry.filled & (1 << o))) {
            rearrows(o, pawn_bb[o], rows);
            enemy_rows = rows;
        }
        pawnfacts(c, f, enemy_rows);
        entry.filled |= uint8_t(1 << c);
    }
    const Bitboard occupied = occupied_bb[WHITE] | occupied_bb[BLACK];
    // Forward is north for White, south for Black: `behind` takes the
    // squares of a set back to the pawns that have them in front.
    auto behind = [](Bitboard b) { return white ? south(b) : north(b); };

    // Facts about each pawn: the enemy stands on or attacks its front
    // square, the enemy attacks it, an own piece protects it.
    const Bitboard front_hit = own & behind(occupied_bb[o] | attacked_by[o]);
    const Bitboard attacked = own & attacked_by[o];
    const Bitboard protected_ = own & attacked_by[c];

    // Rear pawns, wing, table, doubled, isolated and backward pawns (from
    // the pawn cache).
    memcpy(rear_pawn_row[c], f.rear_row, sizeof f.rear_row);
    memcpy(king_shelter[c], f.shelter, sizeof f.shelter);
    const Bitboard centre = own & FILES_DE;
    Bitboard wing = f.wing;
    const Bitboard weak = f.weak;
    int result = f.table_sum - (doubled_pawn * f.doubled + isolated_pawn * f.isolated + backward_pawn * f.backward);
    majority_count[c] += f.majority;

    // Passed pawns: a bonus per rank of advance when protected, central or
    // in the far half; such a pawn joins the wing for the front-square cost.
    const Bitboard rewarded = f.passed & (protected_ | centre | (white ? UPPER_HALF : ~UPPER_HALF));
    for (Bitboard b = rewarded; b; b &= b - 1) {
        const int rank = __builtin_ctzll(b) / 8 + 1;
        result += passed_pawn * (white ? rank - 1 : 8 - rank);
    }
    wing |= rewarded;
    // Centre pawns on d4, e4, d5, e5, with the protection of each.
    if (const Bitboard central = centre & CENTRE_SQUARES)
        result += pawn_in_center * count(central) + superprotection * attackcountsum(c, central);

    // Front squares: a blocked or attacked front square costs weakness_degree: a weak
    // pawn pays (twice when it is attacked itself), a centre pawn that is
    // not weak pays once (the two sets are disjoint, so their union is
    // counted), and every other wing pawn pays once more, weak or not.
    result -= weakness_degree * (count((weak | centre) & front_hit) + count(weak & front_hit & attacked) +
                                 count(wing & ~centre & front_hit));

    // Attacked and promoting pawns: attacked pawns cost hanging_pawns and raise c's threat record; a
    // passed pawn on its seventh rank with an empty square in front raises
    // the record of whichever side it threatens (c's when attacked, the
    // other colour's when not).
    result -= hanging_pawns * count(attacked);
    const Bitboard promoting = f.passed & (white ? RANK_7 : RANK_2) & ~behind(occupied);
    if (attacked) pawnthreats(c, c, attacked, promoting, false);
    if (promoting & ~attacked) pawnthreats(o, c, promoting & ~attacked, promoting, true);
    return result;
}

}  // namespace

// Pawn-structure score of `colour` (positive is good for it).  Also fills
// rear_pawn_row, king_shelter and majority_count and raises both threat records.  Each
// rule is applied to all pawns at once: the sets of pawnscore hold the
// pawns a rule hits, and a rule's weight counts once per pawn of its set.
// What depends on the pawns and castlings alone comes from the pawn cache.
int evalpawns(int colour) { return colour == WHITE ? pawnscore<WHITE>() : pawnscore<BLACK>(); }
