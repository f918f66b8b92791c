// The evaluation driver: game phase, attack maps, the order of the terms,
// the terms that compare both sides as a whole, and the threat records.
#include "eval/eval.h"

#include <cstdio>
#include <cstring>

#include "board/tables.h"
#include "config/options.h"
#include "eval/cache.h"
#include "eval/terms.h"

int8_t phase[2];
uint16_t attack_map[2][64];
int bishop_colours[2];
int pawns_on_colour[2][2];
ThreatRecord threat[2];
int rear_pawn_row[2][8];
int majority_count[2];
int center_sum[2];

// 1 light, 0 dark, by square_index.
const uint8_t square_colour[64] = {
    1, 0, 1, 0, 1, 0, 1, 0,  // 8
    0, 1, 0, 1, 0, 1, 0, 1,  // 7
    1, 0, 1, 0, 1, 0, 1, 0,  // 6
    0, 1, 0, 1, 0, 1, 0, 1,  // 5
    1, 0, 1, 0, 1, 0, 1, 0,  // 4
    0, 1, 0, 1, 0, 1, 0, 1,  // 3
    1, 0, 1, 0, 1, 0, 1, 0,  // 2
    0, 1, 0, 1, 0, 1, 0, 1,  // 1
//  a  b  c  d  e  f  g  h
};

namespace {

constexpr int KNIGHT_STEPS[8] = {-33, -31, -18, -14, 14, 18, 31, 33};
constexpr int KING_STEPS[8] = {-17, -16, -15, -1, 1, 15, 16, 17};
constexpr int BISHOP_STEPS[4] = {-15, -17, 17, 15};
constexpr int ROOK_STEPS[4] = {-16, -1, 16, 1};

// Centre control weights of White's attacks, by square_index; Black's are
// the mirror image (centreweight(BLACK, q) = table[q ^ 56]).
const int8_t centre_weight[64] = {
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

// The sixteen squares that centre control looks at, by square_index.
constexpr uint8_t CENTRE_INDEX[16] = {18, 19, 20, 21, 26, 27, 28, 29,
                                      34, 35, 36, 37, 42, 43, 44, 45};

inline void mark(uint16_t* map, int square, unsigned bit) {
    map[square_index[square]] |= uint16_t(bit);
}

// Marks every square a slider reaches from `from` along `steps`: the empty
// cells and the first occupied cell, pieces of either colour blocking.
inline void markslider(uint16_t* map, int from, const int* steps, int count, unsigned bit) {
    for (int k = 0; k < count; k++) {
        int t = from + steps[k];
        while (board[t].piece == NO_PIECE) {
            mark(map, t, bit);
            t += steps[k];
        }
        if (board[t].colour != OFF_COLOUR) mark(map, t, bit);
    }
}

// Adds the attacks of every present piece of `colour` to its map.
void markcolour(int colour) {
    uint16_t* map = attack_map[colour];
    for (int i = 0; i < 16; i++) {
        if (!piece_list[colour][i].present) continue;
        int s = piece_list[colour][i].square;
        unsigned bit = 1u << i;
        switch (board[s].piece) {
        case WHITE_PAWN:
            // A pawn marks only occupied squares.
            if (board[s - 15].piece > 0) mark(map, s - 15, bit);
            if (board[s - 17].piece > 0) mark(map, s - 17, bit);
            pawns_on_colour[WHITE][square_colour[square_index[s]]]++;
            break;
        case BLACK_PAWN:
            if (board[s + 17].piece > 0) mark(map, s + 17, bit);
            if (board[s + 15].piece > 0) mark(map, s + 15, bit);
            pawns_on_colour[BLACK][square_colour[square_index[s]]]++;
            break;
        case KNIGHT:
            for (int d : KNIGHT_STEPS)
                if (board[s + d].colour != OFF_COLOUR) mark(map, s + d, bit);
            break;
        case BISHOP:
            markslider(map, s, BISHOP_STEPS, 4, bit);
            bishop_colours[colour] |= square_colour[square_index[s]] ? 1 : 2;
            break;
        case ROOK:
            markslider(map, s, ROOK_STEPS, 4, bit);
            break;
        case QUEEN:
            markslider(map, s, BISHOP_STEPS, 4, bit);
            markslider(map, s, ROOK_STEPS, 4, bit);
            break;
        case KING:
            for (int d : KING_STEPS)
                if (board[s + d].colour != OFF_COLOUR) mark(map, s + d, bit);
            break;
        case NO_PIECE:
            break;
        default:
            puts("Unexpected piece name.");
            break;
        }
    }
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

// Adds the piece terms of `colour`'s slots 1..15 to its score.
// Impossible piece codes are reported and skipped.
int evalpieces(int colour, int queen_flag) {
    int v = 0;
    for (int i = 1; i < 16; i++) {
        if (!piece_list[colour][i].present) continue;
        int s = piece_list[colour][i].square;
        int code = board[s].piece;
        switch (code) {
        case KNIGHT: v += evalknight(s, colour); break;
        case BISHOP: v += evalbishop(s, colour); break;
        case ROOK: v += evalrook(s, colour); break;
        case QUEEN: v += evalqueen(s, colour, queen_flag); break;
        case NO_PIECE:
        case WHITE_PAWN:
        case BLACK_PAWN: break;
        case KING:
            if (colour == WHITE) printf("Bad white king detect in eval(): %d in %d", code, i);
            else printf("Bad black king detect in eval(): %d in %d", code, i);
            break;
        default:
            if (colour == WHITE) printf("Bad white piece type detect in eval(): %d", code);
            else printf("Bad Black piece type detect in eval(): %d", code);
            break;
        }
    }
    return v;
}

// Centre control: the side whose weighted attacks on the sixteen central
// squares sum higher gets center_control.
void centrecontrol(int score[2]) {
    int w = 0, b = 0;
    for (int q : CENTRE_INDEX) {
        unsigned wa = attack_map[WHITE][q], ba = attack_map[BLACK][q];
        w += centre_weight[q] * (popcount8[wa & 0xFF] + popcount8[wa >> 8]);
        b += centre_weight[q ^ 56] * (popcount8[ba & 0xFF] + popcount8[ba >> 8]);
    }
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

// Rebuilds attack_map, bishop_colours and pawns_on_colour from the position.
void buildattacks() {
    memset(attack_map, 0, sizeof attack_map);
    bishop_colours[0] = bishop_colours[1] = 0;
    memset(pawns_on_colour, 0, sizeof pawns_on_colour);
    markcolour(xside);
    markcolour(side);
}

// Number of pieces of `colour` attacking `square` (after buildattacks).
int attackers(int square, int colour) {
    unsigned a = attack_map[colour][square_index[square]];
    return popcount8[a & 0xFF] + popcount8[a >> 8];
}

// Static score for the side to move.  With use_cache (and the cache on) a
// stored score is returned at once, leaving both threat values at -1.
int eval(int use_cache) {
    // 1-2. Threats unknown until computed; answer from the cache if we can.
    threat[BLACK].value = threat[WHITE].value = -1;
    const int cached = use_cache && use_evaluation_cache && eval_cache != nullptr;
    if (cached) {
        int stored;
        if (probecache(&stored)) return stored;
    }

    // 3-4. Attack maps, material, empty threat records and pawn rows.
    buildattacks();
    int score[2] = {material[BLACK], material[WHITE]};
    threat[BLACK] = {0, 0};
    threat[WHITE] = {0, 0};
    for (int f = 0; f < 8; f++) {
        rear_pawn_row[WHITE][f] = 4;
        rear_pawn_row[BLACK][f] = 11;
    }

    // 5-7. Tandems, bishop pair, castling and development.
    tandems(score);
    bishoppair(score);
    score[WHITE] -= development(WHITE);
    score[BLACK] -= development(BLACK);

    // 8. Pawn structure (fills rear_pawn_row and majority_count).
    majority_count[WHITE] = majority_count[BLACK] = 0;
    score[WHITE] += evalpawns(WHITE);
    score[BLACK] += evalpawns(BLACK);

    // 9. King safety; the side in more danger gets its queens rewarded.
    int dw = kingsafety(piece_list[WHITE][0].square, WHITE);
    int db = kingsafety(piece_list[BLACK][0].square, BLACK);
    score[WHITE] -= dw;
    score[BLACK] -= db;

    // 10-11. Knights, bishops, rooks and queens.
    score[WHITE] += evalpieces(WHITE, dw > db);
    score[BLACK] += evalpieces(BLACK, dw < db);

    // 12. Pawn majority on the wing away from the castled king.
    if (majority_count[WHITE] > majority_count[BLACK]) score[WHITE] += pawn_majority;
    else if (majority_count[WHITE] < majority_count[BLACK]) score[BLACK] += pawn_majority;

    // 13-14. Centre control, then the result for the side to move.
    centrecontrol(score);
    int result = score[side] - score[xside];
    if (cached) storecache(result);
    return result;
}

// Threat estimate for the side to move: two thirds of the queen when the
// recorded threat is the queen's value, else 0.  After a cache hit the record
// is rebuilt from the first attacked piece in slot order.
int threatvalue() {
    ThreatRecord& t = threat[side];
    if (t.value == -1) {
        t.value = 0;
        buildattacks();
        for (int i = 1; i < 16; i++) {
            if (!piece_list[side][i].present) continue;
            int s = piece_list[side][i].square;
            if (attack_map[xside][square_index[s]] != 0) {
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
