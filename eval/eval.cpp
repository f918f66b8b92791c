// The evaluation driver: game phase, attack maps, the order of the terms,
// the terms that compare both sides as a whole, and the threat records.
#include "eval/eval.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "board/tables.h"
#include "config/options.h"
#include "config/report.h"
#include "eval/cache.h"
#include "eval/terms.h"

int8_t phase[2];
uint16_t attack_map[2][64];
int bishop_colours[2];
int pawns_on_colour[2][2];
ThreatRecord threat[2];
int8_t rear_pawn_row[2][8];
int8_t king_shelter[2][8];
int majority_count[2];
int center_sum[2];
Bitboard attacked_by[2];
Bitboard covered_by[2];

namespace {

// Centre control counts the attacks on c3..f6, weighted for White as below,
// and for Black the same with the ranks mirrored (rank 3 weighs 2 ...).
// An attack set's weighted count is read off three masks, one per bit of
// the weight: (weights 1 and 3), (2 and 3), (4).
// clang-format off
constexpr int8_t WHITE_CENTRE[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,  // 8
    0, 0, 0, 0, 0, 0, 0, 0,  // 7
    0, 0, 2, 2, 2, 2, 0, 0,  // 6
    0, 0, 2, 4, 4, 2, 0, 0,  // 5
    0, 0, 1, 3, 3, 1, 0, 0,  // 4
    0, 0, 1, 1, 1, 1, 0, 0,  // 3
    0, 0, 0, 0, 0, 0, 0, 0,  // 2
    0, 0, 0, 0, 0, 0, 0, 0,  // 1
//  a  b  c  d  e  f  g  h
};
// clang-format on
constexpr ByColour<Bitboard, 3> CENTRE_BITS = weightmasks(mirroredsquares(WHITE_CENTRE));

// Weighted count of the centre squares in the attack set `a` of `colour`.
inline int centreweight(int colour, Bitboard a) { return weightsum(CENTRE_BITS[colour], a); }

// Light squares as a bitboard (a8, bit 63, is light), from square_colour.
constexpr Bitboard LIGHT_SQUARES = [] {
    Bitboard b = 0;
    for (int q = 0; q < 64; q++)
        if (square_colour[q]) b |= Bitboard(1) << (63 - q);
    return b;
}();
static_assert(LIGHT_SQUARES == 0xAA55AA55AA55AA55ull);

// Squares attacked by the piece `code` of `colour` on s.  A pawn takes only
// occupied squares.  Impossible codes are reported and attack nothing.
// `from` is the bit of the square s.
inline Bitboard pieceattacks(int colour, int s, int from, int code, Bitboard occ) {
    const int q = 63 - from;
    switch (code) {
    case WHITE_PAWN:
    case BLACK_PAWN: return pawnattacksof(colour, square_bit[s]) & occ;
    case KNIGHT: return KNIGHT_TARGETS.of[q];
    case BISHOP: bishop_colours[colour] |= square_colour[q] ? 1 : 2; return diagonalattacks(q, occ);
    case ROOK: return straightattacks(q, occ);
    case QUEEN: return diagonalattacks(q, occ) | straightattacks(q, occ);
    case KING: return KING_TARGETS.of[q];
    case NO_PIECE: return 0;
    default: reportfault("Unexpected piece name.\n"); return 0;
    }
}

// Writes map[q] = the slots i whose set att[i] holds square index q (bit
// 63 - q): a 16 x 64 bit-matrix transpose.
void transpose(const Bitboard att[16], uint16_t* map) {
#ifdef __SSE2__
    // Gather byte j of the sixteen sets into one vector per j: rows[j] byte
    // i = byte j of att[i].  Bytes, words, dwords, then qwords interleave.
    __m128i x[16];
    for (int i = 0; i < 16; i++) x[i] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(att + i));
    __m128i t[8], u[8], w[8], rows[8];
    for (int k = 0; k < 8; k++) t[k] = _mm_unpacklo_epi8(x[2 * k], x[2 * k + 1]);
    for (int k = 0; k < 4; k++) {
        u[2 * k] = _mm_unpacklo_epi16(t[2 * k], t[2 * k + 1]);      // bytes 0..3
        u[2 * k + 1] = _mm_unpackhi_epi16(t[2 * k], t[2 * k + 1]);  // bytes 4..7
    }
    for (int h = 0; h < 2; h++) {      // rows 0..7, then 8..15
        for (int g = 0; g < 2; g++) {  // bytes 0..3, then 4..7
            __m128i a = u[4 * h + g], b = u[4 * h + 2 + g];
            w[4 * h + 2 * g] = _mm_unpacklo_epi32(a, b);      // bytes 4g, 4g+1
            w[4 * h + 2 * g + 1] = _mm_unpackhi_epi32(a, b);  // bytes 4g+2, 4g+3
        }
    }
    for (int k = 0; k < 4; k++) {
        rows[2 * k] = _mm_unpacklo_epi64(w[k], w[4 + k]);
        rows[2 * k + 1] = _mm_unpackhi_epi64(w[k], w[4 + k]);
    }
    // Bit 7 - k of byte j is bit 8j + 7 - k of each set, square index
    // 56 - 8j + k: after a shift by k it is the top bit of its byte.
    for (int j = 0; j < 8; j++) {
        uint16_t* entry = map + 56 - 8 * j;
        entry[0] = uint16_t(_mm_movemask_epi8(rows[j]));
        entry[1] = uint16_t(_mm_movemask_epi8(_mm_slli_epi64(rows[j], 1)));
        entry[2] = uint16_t(_mm_movemask_epi8(_mm_slli_epi64(rows[j], 2)));
        entry[3] = uint16_t(_mm_movemask_epi8(_mm_slli_epi64(rows[j], 3)));
        entry[4] = uint16_t(_mm_movemask_epi8(_mm_slli_epi64(rows[j], 4)));
        entry[5] = uint16_t(_mm_movemask_epi8(_mm_slli_epi64(rows[j], 5)));
        entry[6] = uint16_t(_mm_movemask_epi8(_mm_slli_epi64(rows[j], 6)));
        entry[7] = uint16_t(_mm_movemask_epi8(_mm_slli_epi64(rows[j], 7)));
    }
#else
    for (int q = 0; q < 64; q++) map[q] = 0;
    for (int i = 0; i < 16; i++)
        for (Bitboard set = att[i]; set; set &= set - 1) map[63 - __builtin_ctzll(set)] |= uint16_t(1u << i);
#endif
}

// Mop-up against a bare king: the side with the mating force gains
// mop_up for each step of the weak king away from the centre (twice its
// file and rank distance from the middle, 0..12) and for each step its own
// king is nearer than the width of the board (14 less the kings' distance
// in files plus ranks).  With a bishop and a knight alone the lone king must
// go to a corner of the bishop's colour: there it counts 8 for each step
// nearer the nearer such corner (0 at 7 steps and more) and once its steps
// from the middle, so that along the edge every step towards the corner
// gains.  A rook, a queen or a bishop with another minor piece is a mating
// force; two knights and pawns alone are not (promoting them comes first).
void mopup(int score[2]) {
    for (int strong = BLACK; strong <= WHITE; strong++) {
        const int weak = strong ^ 1;
        const Bitboard lone = occupied_bb[weak];
        if (lone & (lone - 1)) continue;
        const uint8_t* c = piece_count[strong];
        const int minors = c[KNIGHT] + c[BISHOP];
        if (!c[QUEEN] && !c[ROOK] && (minors < 2 || !c[BISHOP])) continue;
        const int w = square_index[piece_list[weak][0].square];
        const int k = square_index[piece_list[strong][0].square];
        const int wf = w & 7, wr = w >> 3, kf = k & 7, kr = k >> 3;
        const int kings = (wf > kf ? wf - kf : kf - wf) + (wr > kr ? wr - kr : kr - wr);
        const int cf = wf < 4 ? 3 - wf : wf - 4, cr = wr < 4 ? 3 - wr : wr - 4;
        int edge = 2 * (cf + cr);
        if (minors == 2 && c[KNIGHT] == 1 && !c[QUEEN] && !c[ROOK] && !pawn_bb[strong]) {
            // Square index 0 is a8, a light square: a8 and h1 are the light
            // corners, a1 and h8 the dark ones.
            const bool light = square_colour[63 - __builtin_ctzll(piece_bb[strong][BISHOP])];
            const int a8 = wf + wr, h1 = 14 - a8, h8 = (7 - wf) + wr, a1 = 14 - h8;
            const int near = light ? (a8 < h1 ? a8 : h1) : (h8 < a1 ? h8 : a1);
            edge = 8 * (7 - near) + cf + cr;
        }
        score[strong] += mop_up * (edge + 14 - kings);
    }
}

// Per colour, filled with the attack sets: the number of pieces attacking
// each square as five bit planes (bit k of every square's count).
constexpr int COUNT_PLANES = 5;
Bitboard attack_count[2][COUNT_PLANES];

// Adds the attack set a to the bit planes p0..p4 of a colour's counts (at
// most 16 attackers per square, so five planes never overflow).  A carry
// past the second plane (a square reaching four attackers, or eight ...)
// is rare: the upper planes are left alone when none comes.
inline void addcount(Bitboard& p0, Bitboard& p1, Bitboard& p2, Bitboard& p3, Bitboard& p4, Bitboard a) {
    Bitboard carry = p0 & a;
    p0 ^= a;
    Bitboard next = p1 & carry;
    p1 ^= carry;
    if (__builtin_expect(next != 0, 0)) {
        carry = p2 & next;
        p2 ^= next;
        next = p3 & carry;
        p3 ^= carry;
        p4 ^= next;
    }
}

// Fills the attack sets of `colour` (covered_by, attacked_by), the counts
// of its attackers per square and its bishop colours.  The pieces come
// from the sets of piece_bb, a kind at a time: knights, then the diagonal
// lines of bishops and queens, then the straight lines of rooks and queens
// (a queen's two sets never share a square, so she still counts once per
// square).  The pawns are taken all at once, each capture direction as one
// set, and take only occupied squares.  Made once for each colour, so that
// the colour's tables are fixed addresses.
template <int colour>
void attacksetsof() {
    const Bitboard occ = occupied_bb[WHITE] | occupied_bb[BLACK];
    const Bitboard* kinds = piece_bb[colour];
    const Bitboard pawns = pawn_bb[colour];
    const Bitboard west = pawnattackswest(colour, pawns) & occ;
    const Bitboard east = pawnattackseast(colour, pawns) & occ;
    Bitboard p0 = west ^ east, p1 = west & east, p2 = 0, p3 = 0, p4 = 0;
    Bitboard covered = west | east;
    // The king (slot 0) first: it is left out of the cover that king
    // safety asks for.
    Bitboard king = 0;
    const PieceSlot own_king = piece_list[colour][0];
    if (own_king.present) {
        king = KING_TARGETS.of[square_index[own_king.square]];
        addcount(p0, p1, p2, p3, p4, king);
    }
    for (Bitboard b = kinds[KNIGHT]; b; b &= b - 1) {
        const Bitboard a = KNIGHT_TARGETS.of[63 - __builtin_ctzll(b)];
        addcount(p0, p1, p2, p3, p4, a);
        covered |= a;
    }
    for (Bitboard b = kinds[BISHOP] | kinds[QUEEN]; b; b &= b - 1) {
        const Bitboard a = diagonalattacks(63 - __builtin_ctzll(b), occ);
        addcount(p0, p1, p2, p3, p4, a);
        covered |= a;
    }
    for (Bitboard b = kinds[ROOK] | kinds[QUEEN]; b; b &= b - 1) {
        const Bitboard a = straightattacks(63 - __builtin_ctzll(b), occ);
        addcount(p0, p1, p2, p3, p4, a);
        covered |= a;
    }
    const Bitboard bishops = kinds[BISHOP];
    bishop_colours[colour] = int((bishops & LIGHT_SQUARES) != 0) | (int((bishops & ~LIGHT_SQUARES) != 0) << 1);
    Bitboard* plane = attack_count[colour];
    plane[0] = p0, plane[1] = p1, plane[2] = p2, plane[3] = p3, plane[4] = p4;
    covered_by[colour] = covered;
    attacked_by[colour] = covered | king;
}

void attacksets(int colour) {
    if (colour == WHITE) attacksetsof<WHITE>();
    else attacksetsof<BLACK>();
}

// Counts the pawns of `colour` on light and on dark squares.
void pawncolours(int colour) {
    pawns_on_colour[colour][1] = popcount64(pawn_bb[colour] & LIGHT_SQUARES);
    pawns_on_colour[colour][0] = popcount64(pawn_bb[colour] & ~LIGHT_SQUARES);
}

// The attack sets and pawn counts of both colours that the terms read.
void evalattacks() {
    attacksets(xside);
    pawncolours(xside);
    attacksets(side);
    pawncolours(side);
}

// Builds the attack map of `colour`: the attack set of each slot's piece
// (read by its code on the board; an empty slot attacks nothing), the
// sixteen sets turned into one entry per square.
void markcolour(int colour) {
    const Bitboard occ = occupied_bb[WHITE] | occupied_bb[BLACK];
    Bitboard att[16];
    for (int i = 0; i < 16; i++) {
        const PieceSlot slot = piece_list[colour][i];
        att[i] = slot.present
                     ? pieceattacks(colour, slot.square, 63 - square_index[slot.square], board[slot.square].piece, occ)
                     : 0;
    }
    transpose(att, attack_map[colour]);
}

// Minor-piece tandems: only when each side has exactly two pieces besides
// pawns and king.  Rook and bishop beat rook and knight; queen and knight
// beat queen and bishop (tandem_bonus also makes up the bishop's extra value).
void tandems(int score[2]) {
    const uint8_t* w = piece_count[WHITE];
    const uint8_t* b = piece_count[BLACK];
    if (w[KNIGHT] + w[BISHOP] + w[ROOK] + w[QUEEN] != 2) return;
    if (b[KNIGHT] + b[BISHOP] + b[ROOK] + b[QUEEN] != 2) return;
    if (w[ROOK] == 1 && b[ROOK] == 1) {
        if (w[BISHOP] == 1 && b[KNIGHT] == 1) score[WHITE] += tandem;
        else if (w[KNIGHT] == 1 && b[BISHOP] == 1) score[BLACK] += tandem;
    } else if (w[QUEEN] == 1 && b[QUEEN] == 1) {
        if (w[KNIGHT] == 1 && b[BISHOP] == 1) score[WHITE] += tandem_bonus;
        else if (w[BISHOP] == 1 && b[KNIGHT] == 1) score[BLACK] += tandem_bonus;
    }
}

// The piece terms of `colour` the long way: its slots 1..15 in order, but
// for the pawns, by the codes on the board.  Taken only when a cell
// disagrees with piece_bb, to report the impossible codes; one outside
// 0..7 is an unknown piece name as well, as an attack set by the piece
// list would have found it.
template <int colour>
[[gnu::cold, gnu::noinline]] int evalslotsof(int queen_flag) {
    int v = 0;
    for (int i = 1; i < 16; i++) {
        if (!piece_list[colour][i].present) continue;
        const int s = piece_list[colour][i].square;
        if (pawn_bb[colour] & square_bit[s]) continue;
        const int code = board[s].piece;
        switch (code) {
        case KNIGHT: v += evalknight(s, colour); break;
        case BISHOP: v += evalbishop(s, colour); break;
        case ROOK: v += evalrook(s, colour); break;
        case QUEEN: v += evalqueen(s, colour, queen_flag); break;
        case KING:
            if (colour == WHITE) reportfault("Bad white king detect in eval(): %d in %d", code, i);
            else reportfault("Bad black king detect in eval(): %d in %d", code, i);
            break;
        default:
            if (code < NO_PIECE || code > KING) reportfault("Unexpected piece name.\n");
            if (colour == WHITE) reportfault("Bad white piece type detect in eval(): %d", code);
            else reportfault("Bad Black piece type detect in eval(): %d", code);
            break;
        }
    }
    return v;
}

// After the piece terms raised the threat record of `colour` to the value
// of one of its pieces: among several attacked pieces of that value the
// record keeps the first in slot order, as a walk over the piece list
// would have met them.
template <int colour>
void slotorderthreat() {
    const Bitboard* kinds = piece_bb[colour];
    const int value = threat[colour].value;
    Bitboard hit = 0;
    if (knight == value) hit |= kinds[KNIGHT];
    if (bishop == value) hit |= kinds[BISHOP];
    if (rook == value) hit |= kinds[ROOK];
    if (queen == value) hit |= kinds[QUEEN];
    hit &= attacked_by[colour ^ 1];
    if (hit & (hit - 1)) threat[colour].square = piece_list[colour][__builtin_ctz(slotsof(hit))].square;
}

// Adds the piece terms of `colour`'s knights, bishops, rooks and queens
// to its score, a kind at a time from piece_bb.  The cells are checked
// against the sets on the way: should one disagree, the terms are done
// again over the piece list, which reports the impossible codes.  One
// routine per colour, as for the attack sets.
template <int colour>
int evalpiecesof(int queen_flag) {
    const Bitboard* kinds = piece_bb[colour];
    const int before = threat[colour].value;
    int v = 0;
    bool sound = true;
    for (Bitboard b = kinds[KNIGHT]; b; b &= b - 1) {
        const int s = bitsquare(__builtin_ctzll(b));
        sound &= board[s].piece == KNIGHT;
        v += evalknight(s, colour);
    }
    for (Bitboard b = kinds[BISHOP]; b; b &= b - 1) {
        const int s = bitsquare(__builtin_ctzll(b));
        sound &= board[s].piece == BISHOP;
        v += evalbishop(s, colour);
    }
    for (Bitboard b = kinds[ROOK]; b; b &= b - 1) {
        const int s = bitsquare(__builtin_ctzll(b));
        sound &= board[s].piece == ROOK;
        v += evalrook(s, colour);
    }
    for (Bitboard b = kinds[QUEEN]; b; b &= b - 1) {
        const int s = bitsquare(__builtin_ctzll(b));
        sound &= board[s].piece == QUEEN;
        v += evalqueen(s, colour, queen_flag);
    }
    if (__builtin_expect(!sound, 0)) return evalslotsof<colour>(queen_flag);
    if (threat[colour].value > before) slotorderthreat<colour>();
    return v;
}

int evalpieces(int colour, int queen_flag) {
    return colour == WHITE ? evalpiecesof<WHITE>(queen_flag) : evalpiecesof<BLACK>(queen_flag);
}

// Centre control: the side whose weighted attacks on the sixteen central
// squares sum higher gets center_control.  Each attacker of a square counts
// once: the weights are summed over the bit planes of the counts.
int centresum(int colour) {
    const Bitboard* plane = attack_count[colour];
    int sum = 0;
    // The upper planes (four attackers and more) are mostly empty.
    for (int k = COUNT_PLANES - 1; k >= 0; k--) sum = 2 * sum + (plane[k] ? centreweight(colour, plane[k]) : 0);
    return sum;
}

void centrecontrol(int score[2]) {
    const int w = centresum(WHITE);
    const int b = centresum(BLACK);
    center_sum[WHITE] = w;
    center_sum[BLACK] = b;
    if (b < w) score[WHITE] += center_control;
    else if (b > w) score[BLACK] += center_control;
}

}  // namespace

// Phase 0..7 of `colour` from the other colour's pieces (pawns do not count):
// 7 against the full set, falling as the opponent's pieces leave.
int gamephase(int colour) {
    const uint8_t* o = piece_count[colour ^ 1];
    int x = 9 * o[QUEEN] + 5 * o[ROOK] + 3 * (o[KNIGHT] + o[BISHOP]) - 10;
    int p = x / 2;
    return p < 0 ? 0 : p > 7 ? 7 : p;
}

void setphases() {
    phase[WHITE] = int8_t(gamephase(WHITE));
    phase[BLACK] = int8_t(gamephase(BLACK));
}

// Rebuilds attack_map, bishop_colours and pawns_on_colour from the position
// (and the attack sets of terms.h that the terms read).
void buildattacks() {
    evalattacks();
    markcolour(xside);
    markcolour(side);
}

// Number of pieces of `colour` attacking the square of bitboard bit `bit`
// (after the attack sets): the same count as attackers, read off the sets.
int attackcount(int colour, int bit) {
    const Bitboard* plane = attack_count[colour];
    int n = 0;
    for (int k = COUNT_PLANES - 1; k >= 0; k--) n = 2 * n + int((plane[k] >> bit) & 1);
    return n;
}

// The attackers of `colour` summed over the squares of `set`: each plane
// of the counts adds its bit weight once per square of the set it holds.
int attackcountsum(int colour, Bitboard set) {
    const Bitboard* plane = attack_count[colour];
    int n = 0;
    for (int k = COUNT_PLANES - 1; k >= 0; k--) n = 2 * n + popcount64(plane[k] & set);
    return n;
}

// Number of pieces of `colour` attacking `square` (after buildattacks).
int attackers(int square, int colour) {
    unsigned a = attack_map[colour][square_index[square]];
    return popcount8[a & 0xFF] + popcount8[a >> 8];
}

// Static score for the side to move.  With use_cache (and the cache on) a
// stored score is returned at once, leaving both threat values at -1.
int eval(int use_cache) {
    // Threats unknown until computed; answer from the cache if we can.
    threat[BLACK].value = threat[WHITE].value = -1;
    const int cached = use_cache && use_evaluation_cache && eval_cache != nullptr;
    if (cached) {
        int stored;
        if (probecache(&stored)) return stored;
    }

    // Attacks, material and empty threat records.  The terms ask the per-piece attack sets directly; the per-square map
    // that buildattacks makes of them is not needed here.
    evalattacks();
    int score[2] = {material[BLACK], material[WHITE]};
    threat[BLACK] = {0, 0};
    threat[WHITE] = {0, 0};
    // rear_pawn_row and king_shelter: evalpawns writes all eight files of
    // each colour below (the starting rows when the colour has no pawns).

    // Tandems, bishop pair, castling and development.
    tandems(score);
    bishoppair(score);
    score[WHITE] -= development(WHITE);
    score[BLACK] -= development(BLACK);

    // Pawn structure (fills rear_pawn_row, king_shelter and majority_count).
    majority_count[WHITE] = majority_count[BLACK] = 0;
    score[WHITE] += evalpawns(WHITE);
    score[BLACK] += evalpawns(BLACK);

    // King safety; the side in more danger gets its queens rewarded.
    int dw = kingsafety(piece_list[WHITE][0].square, WHITE);
    int db = kingsafety(piece_list[BLACK][0].square, BLACK);
    score[WHITE] -= dw;
    score[BLACK] -= db;

    // Knights, bishops, rooks and queens.
    score[WHITE] += evalpieces(WHITE, dw > db);
    score[BLACK] += evalpieces(BLACK, dw < db);

    // Pawn majority on the wing away from the castled king.
    if (majority_count[WHITE] > majority_count[BLACK]) score[WHITE] += pawn_majority;
    else if (majority_count[WHITE] < majority_count[BLACK]) score[BLACK] += pawn_majority;

    // Centre control, then the result for the side to move.
    centrecontrol(score);
    // Against a bare king (off unless the weight is set): only when a side
    // has its king alone.
    const Bitboard b = occupied_bb[BLACK], w = occupied_bb[WHITE];
    if (mop_up && ((b & (b - 1)) == 0 || (w & (w - 1)) == 0)) mopup(score);
    const int result = boundedscore(score[side] - score[xside]);
    if (cached) storecache(result);
    return result;
}

// Threat estimate for the side to move: two thirds of the queen when the
// recorded threat is the queen's value, else 0.  After a cache hit the record
// is rebuilt from the first attacked piece in slot order (the opponent's
// attack sets are rebuilt for it; the maps are left as they were).
int threatvalue() {
    ThreatRecord& t = threat[side];
    if (t.value == -1) {
        t.value = 0;
        // Only the union of the opponent's attacks is asked for: its sets
        // are rebuilt, its map is not needed.
        attacksets(xside);
        const Bitboard hit = attacked_by[xside];
        for (int i = 1; i < 16; i++) {
            if (!piece_list[side][i].present) continue;
            int s = piece_list[side][i].square;
            if (hit & square_bit[s]) {
                t.value = piece_value[board[s].piece & 7];
                t.square = uint8_t(s);
                break;
            }
        }
    }
    if (t.value == 0) return 0;
    if (t.value == queen) return (2 * queen) / 3;
    return 0;
}
