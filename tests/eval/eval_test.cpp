// The evaluation driver: phases, attack maps, tandems, centre control, the
// order and sum of the terms, threat records and the threat estimate.
#include <string>
#include <vector>

#include "board/setup.h"
#include "position/suite.h"
#include "tests/eval/fixture.h"

using evaltest::mirror;
using evaltest::prepare;

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const START_BLACK = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";

class DriverTest : public EvalTest {};

TEST_F(DriverTest, StartPositionIsEven) {
    // With the distinct weights ...
    EXPECT_EQ(prepare(START), 0);
    EXPECT_EQ(prepare(START_BLACK), 0);
    // ... and with the shipped ones.
    evaltest::restore(saved_);
    EXPECT_EQ(prepare(START), 0);
    EXPECT_EQ(prepare(START_BLACK), 0);
}

TEST_F(DriverTest, GamePhase) {
    struct {
        const char* fen;
        int white, black;  // phase of each colour (from the other's pieces)
    } cases[] = {
        {START, 7, 7},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0, 0},      // one rook: -2 -> 0
        {"3qk2r/8/8/8/8/8/8/4K3 w - - 0 1", 2, 0},     // queen and rook: 2
        {"4k1nr/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0},     // rook and knight: -1 -> 0
        {"3qk3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0},      // queen: -1 / 2 = 0
        {"3qk1nr/8/8/8/8/8/8/4K3 w - - 0 1", 3, 0},    // 17 - 10 = 7 -> 3
        {"r2qk2r/8/8/8/8/8/8/4K3 w - - 0 1", 4, 0},    // 19 - 10 = 9 -> 4
        {"qqbbkrnr/8/8/8/8/8/8/4K3 w - - 0 1", 7, 0},  // 30 / 2 = 15 -> 7
    };
    for (const auto& c : cases) {
        ASSERT_EQ(setupfen(c.fen), 1);
        EXPECT_EQ(gamephase(WHITE), c.white) << c.fen;
        EXPECT_EQ(gamephase(BLACK), c.black) << c.fen;
    }
}

TEST_F(DriverTest, AttackMaps) {
    // White: Ke1 (slot 0), Ra1 (1), Bb2 (2), Nh1 (3), pawns c4 (4), e4 (5).
    // Black: Ke8 (0), pawn d5 (1).
    prepare("4k3/8/8/3p4/2P1P3/8/1B6/R3K2N w - - 0 1");
    auto map = [](int colour, const char* square) { return attack_map[colour][square_index[sq(square)]]; };
    EXPECT_EQ(map(WHITE, "d5"), (1 << 4) | (1 << 5));  // both pawns take d5
    EXPECT_EQ(attackers(sq("d5"), WHITE), 2);
    EXPECT_EQ(map(WHITE, "b5"), 0);  // pawns never mark empty squares
    EXPECT_EQ(map(WHITE, "f5"), 0);
    EXPECT_EQ(map(WHITE, "a1"), 1 << 2);  // the bishop stops on its own rook
    EXPECT_EQ(map(WHITE, "h8"), 1 << 2);
    EXPECT_EQ(map(WHITE, "e1"), 1 << 1);  // the rook stops on its own king
    EXPECT_EQ(map(WHITE, "f1"), 1 << 0);  // no x-ray through the king
    EXPECT_EQ(map(WHITE, "g3"), 1 << 3);
    EXPECT_EQ(map(BLACK, "c4"), 1 << 1);
    EXPECT_EQ(map(BLACK, "e4"), 1 << 1);
    EXPECT_EQ(map(BLACK, "d4"), 0);
    EXPECT_EQ(bishop_colours[WHITE], 2);  // b2 is dark
    EXPECT_EQ(bishop_colours[BLACK], 0);
    EXPECT_EQ(pawns_on_colour[WHITE][1], 2);  // c4 and e4 are light
    EXPECT_EQ(pawns_on_colour[WHITE][0], 0);
    EXPECT_EQ(pawns_on_colour[BLACK][1], 1);
}

// The attack maps by the plain walk over the mailbox: pawns take occupied
// diagonal squares ahead, knights and kings their on-board targets, sliders
// every empty square and the first occupied one.
void walkattacks(uint16_t map[2][64]) {
    memset(map, 0, 2 * 64 * sizeof(uint16_t));
    static const int knight_steps[8] = {-33, -31, -18, -14, 14, 18, 31, 33};
    static const int king_steps[8] = {-17, -16, -15, -1, 1, 15, 16, 17};
    for (int c = 0; c < 2; c++) {
        for (int i = 0; i < 16; i++) {
            if (!piece_list[c][i].present) continue;
            const int s = piece_list[c][i].square;
            auto mark = [&](int t) { map[c][square_index[t]] |= uint16_t(1u << i); };
            switch (board[s].piece) {
            case WHITE_PAWN:
            case BLACK_PAWN: {
                const int a = board[s].piece == WHITE_PAWN ? s - 15 : s + 15;
                const int b = board[s].piece == WHITE_PAWN ? s - 17 : s + 17;
                if (board[a].piece > 0) mark(a);
                if (board[b].piece > 0) mark(b);
                break;
            }
            case KNIGHT:
            case KING:
                for (int d : board[s].piece == KNIGHT ? knight_steps : king_steps)
                    if (board[s + d].colour != OFF_COLOUR) mark(s + d);
                break;
            default:
                for (int d : king_steps) {
                    const bool diagonal = d == -17 || d == -15 || d == 15 || d == 17;
                    if (board[s].piece == BISHOP ? !diagonal : board[s].piece == ROOK ? diagonal : false) continue;
                    int t = s + d;
                    for (; board[t].piece == NO_PIECE; t += d) mark(t);
                    if (board[t].colour != OFF_COLOUR) mark(t);
                }
            }
        }
    }
}

TEST_F(DriverTest, AttackMapsMatchTheMailboxWalk) {
    for (const char* fen : order_suite) {
        prepare(fen);
        uint16_t walked[2][64];
        walkattacks(walked);
        for (int c = 0; c < 2; c++)
            for (int q = 0; q < 64; q++)
                ASSERT_EQ(attack_map[c][q], walked[c][q]) << fen << " colour " << c << " index " << q;
    }
}

// The evaluation answers its attack questions from the per-piece sets; the
// answers must be those of the map: the attacker count of every square and
// the weighted centre sums.
TEST_F(DriverTest, EvaluationAgreesWithTheAttackMaps) {
    // White's weights by square name; Black's mirror the ranks.
    const char* const weights[4][6] = {
        {"c4", "f4", "c3", "d3", "e3", "f3"}, {"c5", "f5", "c6", "d6", "e6", "f6"}, {"d4", "e4"}, {"d5", "e5"}};
    const int counts[4] = {6, 6, 2, 2};
    for (const char* fen : order_suite) {
        prepare(fen);  // the evaluation, then the maps
        for (int c = 0; c < 2; c++) {
            int sum = 0;
            for (int w = 0; w < 4; w++)
                for (int k = 0; k < counts[w]; k++) {
                    int s = sq(weights[w][k]);
                    if (c == BLACK) s = make_square(file_of(s), 9 - rank_of(s));
                    sum += (w + 1) * attackers(s, c);
                }
            EXPECT_EQ(center_sum[c], sum) << fen << " colour " << c;
            for (int q = 0; q < 64; q++)
                ASSERT_EQ(attackcount(c, 63 - q), attackers(square_list[q], c)) << fen << " index " << q;
        }
    }
}

// The score of a position must not depend on what was evaluated before it
// (the pawn structure facts are cached across evaluations).
TEST_F(DriverTest, ScoreIndependentOfEarlierEvaluations) {
    std::vector<std::string> fens;
    for (const char* fen : order_suite) {
        fens.push_back(fen);
        fens.push_back(mirror(fen));
    }
    std::vector<int> forward;
    for (const std::string& fen : fens) forward.push_back(prepare(fen.c_str()));
    for (size_t i = fens.size(); i-- > 0;) EXPECT_EQ(prepare(fens[i].c_str()), forward[i]) << fens[i];
}

// Change of the score (White to move) when a weight is set to 0.
int weightgain(const char* fen, int* weight) {
    int with = prepare(fen);
    int saved = *weight;
    *weight = 0;
    int without = prepare(fen);
    *weight = saved;
    return with - without;
}

TEST_F(DriverTest, Tandems) {
    struct {
        const char* what;
        const char* fen;
        int* weight;
        int gain;
    } cases[] = {
        {"R+B v R+N", "r3k1n1/pppp1ppp/8/8/8/8/PPPP1PPP/R3KB2 w - - 0 1", &tandem, 37},
        {"R+N v R+B", "r3kb2/pppp1ppp/8/8/8/8/PPPP1PPP/R3K1N1 w - - 0 1", &tandem, -37},
        {"Q+N v Q+B", "3qkb2/8/8/8/8/8/8/3QK1N1 w - - 0 1", &tandem_bonus, 57},
        {"Q+B v Q+N", "3qk1n1/8/8/8/8/8/8/3QKB2 w - - 0 1", &tandem_bonus, -57},
        {"extra white knight", "r3k1n1/8/8/8/8/8/8/R3KBN1 w - - 0 1", &tandem, 0},
        {"extra black knight", "r3k1nn/8/8/8/8/8/8/R3KB2 w - - 0 1", &tandem, 0},
        {"R+B v Q+N", "3qk1n1/8/8/8/8/8/8/R3KB2 w - - 0 1", &tandem, 0},
        {"R+B v Q+N", "3qk1n1/8/8/8/8/8/8/R3KB2 w - - 0 1", &tandem_bonus, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(weightgain(c.fen, c.weight), c.gain) << c.what;
}

TEST_F(DriverTest, CentreControl) {
    // Qd1 covers d3 (1), d4 (3), d5 (4), d6 (2) and f3 (1).
    const char* fen = "4k3/8/8/8/8/8/8/3QK3 w - - 0 1";
    prepare(fen);
    EXPECT_EQ(center_sum[WHITE], 11);
    EXPECT_EQ(center_sum[BLACK], 0);
    EXPECT_EQ(weightgain(fen, &center_control), 67);
    // Start position: Nc3/Nf3 squares against Nc6/Nf6 squares, equal.
    EXPECT_EQ(weightgain(START, &center_control), 0);
    EXPECT_EQ(center_sum[WHITE], 2);
    EXPECT_EQ(center_sum[BLACK], 2);
}

TEST_F(DriverTest, PawnMajority) {
    // White castled short counts a2 b2 c2, Black castled short counts a7 b7.
    EXPECT_EQ(weightgain("6k1/pp6/8/8/8/8/PPP5/6K1 w - - 0 1", &pawn_majority), 23);
    EXPECT_EQ(weightgain("6k1/ppp5/8/8/8/8/PP6/6K1 w - - 0 1", &pawn_majority), -23);
    EXPECT_EQ(weightgain("6k1/ppp5/8/8/8/8/PPP5/6K1 w - - 0 1", &pawn_majority), 0);
}

TEST_F(DriverTest, HandComputedTotal) {
    // White: 2900 material, development -54 (castling 21, no rights 33),
    // king -30 (ending table e1 = 5), queen +48 (open d-file towards the
    // king on rank 8, rank-1 bonus 1), centre +67.  Black: 2000, development
    // -164 (also 110 for the empty d8), king -100 (ending 5, d8 beside +2,
    // d7 in front +3: index 10).
    EXPECT_EQ(prepare("4k3/8/8/8/8/8/8/3QK3 w - - 0 1"), 1195);
    EXPECT_EQ(prepare("4k3/8/8/8/8/8/8/3QK3 b - - 0 1"), -1195);
}

// Seven active queens are worth more than MATE: the score stops short of
// the mate range, for either side to move.
TEST_F(DriverTest, ScoreStaysInsideTheMateRange) {
    evaltest::restore(saved_);
    const char* const QUEENS = "7k/8/8/3Q4/QQQ5/QQ6/Q7/K7 w - - 0 1";
    const char* const QUEENS_BLACK = "7k/8/8/3Q4/QQQ5/QQ6/Q7/K7 b - - 0 1";
    EXPECT_EQ(prepare(QUEENS), STATIC_SCORE_LIMIT);
    EXPECT_EQ(prepare(QUEENS_BLACK), -STATIC_SCORE_LIMIT);
    EXPECT_LT(STATIC_SCORE_LIMIT, MATE - MAX_PLY);
}

// 1 when the position avoids the two places where the evaluation treats the
// colours differently on purpose: a black pawn beside a white pawn on the
// same rank (Black's passed-pawn mask includes the side neighbours, White's
// does not), and one side with a single bishop against none (the weak-colour
// test then looks at different complexes for the two colours).
bool mirrorsymmetric() {
    for (int i = 0; i < 16; i++) {
        int s = piece_list[BLACK][i].square;
        if (piece_list[BLACK][i].present && board[s].piece == BLACK_PAWN &&
            (board[s - 1].piece == WHITE_PAWN || board[s + 1].piece == WHITE_PAWN))
            return false;
    }
    int w = bishop_colours[WHITE], b = bishop_colours[BLACK];
    return !((w == 0 && (b == 1 || b == 2)) || (b == 0 && (w == 1 || w == 2)));
}

TEST_F(DriverTest, MirroredPositionsScoreTheSame) {
    // Colours and ranks swapped, the other side to move: apart from the two
    // deliberate asymmetries every term treats the colours alike, so colour
    // mix-ups show as a difference.  Checked with both weight sets.
    for (int shipped = 0; shipped < 2; shipped++) {
        if (shipped) evaltest::restore(saved_);
        int compared = 0;
        for (const char* fen : order_suite) {
            std::string m = mirror(fen);
            int score = prepare(fen);
            if (!mirrorsymmetric()) continue;
            compared++;
            EXPECT_EQ(score, prepare(m.c_str())) << fen << " / " << m;
        }
        EXPECT_GE(compared, 8);
    }
}

TEST_F(DriverTest, EvalLeavesThePositionAlone) {
    for (const char* fen : order_suite) {
        ASSERT_EQ(setupfen(fen), 1);
        BoardCell cells[256];
        memcpy(cells, board, sizeof cells);
        uint64_t key = hash_key;
        eval(0);
        EXPECT_EQ(memcmp(cells, board, sizeof cells), 0) << fen;
        EXPECT_EQ(hash_key, key) << fen;
    }
}

TEST_F(DriverTest, ThreatValue) {
    struct {
        const char* what;
        const char* fen;
        int expected;
    } cases[] = {
        {"queen attacked", "4k3/8/8/1r1Q4/8/8/8/4K3 w - - 0 1", 600},
        {"rook attacked", "4k3/8/8/8/R2r4/8/8/4K3 w - - 0 1", 0},
        {"nothing attacked", START, 0},
        {"promotion threat against Black", "4k3/2P5/8/8/8/8/8/4K3 b - - 0 1", 600},
    };
    for (const auto& c : cases) {
        prepare(c.fen);
        EXPECT_EQ(threatvalue(), c.expected) << c.what;
    }
}

TEST_F(DriverTest, ThreatValueAfterCacheHit) {
    use_evaluation_cache = 1;
    evaluation_cache_size = 1 << 12;
    alloccache();
    // Queen a1 is safe, the bishop on b2 (slot 2) is attacked by Rb5: the
    // estimate takes the first attacked slot, worth a bishop, and gives 0.
    ASSERT_EQ(setupfen("4k3/8/8/1r6/8/8/1B6/Q3K3 w - - 0 1"), 1);
    phase[WHITE] = phase[BLACK] = 0;
    int score = eval(1);
    EXPECT_EQ(eval(1), score);
    EXPECT_EQ(threat[WHITE].value, -1);
    EXPECT_EQ(threat[BLACK].value, -1);
    EXPECT_EQ(threatvalue(), 0);
    EXPECT_EQ(threat[WHITE].value, 320);
    EXPECT_EQ(threat[WHITE].square, sq("b2"));
    EXPECT_EQ(threat[BLACK].value, -1);
    // The queen first in slot order: two thirds of her value.
    ASSERT_EQ(setupfen("4k3/8/8/1r1Q4/8/8/1B6/4K3 w - - 0 1"), 1);
    eval(1);
    eval(1);
    EXPECT_EQ(threatvalue(), 600);
    freecache();
}

TEST_F(DriverTest, ImpossiblePieceCodesAreReported) {
    // Nd4 is White's slot 1.
    const char* fen = "4k3/8/8/8/3N4/8/8/4K3 w - - 0 1";
    prepare(fen);
    int s = sq("d4");
    struct {
        int8_t code;
        int colour;
        const char* text;
    } cases[] = {
        {KING, WHITE, "Bad white king detect in eval(): 7 in 1"},
        {9, WHITE, "Unexpected piece name.\nBad white piece type detect in eval(): 9"},
        {KING, BLACK, "Bad black king detect in eval(): 7 in 1"},
        {-1, BLACK, "Unexpected piece name.\nBad Black piece type detect in eval(): -1"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(setupfen(c.colour == WHITE ? fen : "4k3/8/8/8/3n4/8/8/4K3 w - - 0 1"), 1);
        board[s].piece = c.code;
        testing::internal::CaptureStdout();
        eval(0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
        board[s].piece = KNIGHT;
    }
}

// The mop-up bonus of the side to move at weight 1: its score with the
// term less its score without.
int mopupof(const std::string& fen) {
    mop_up = 0;
    const int off = prepare(fen.c_str());
    mop_up = 1;
    const int on = prepare(fen.c_str());
    mop_up = 0;
    return on - off;
}

TEST_F(DriverTest, MopUpAgainstABareKing) {
    // The stronger side is to move; the record with colours and ranks
    // swapped gives it the same bonus.
    struct {
        const char* fen;
        int bonus;  // weak king's steps from the centre x 2 + 14 - kings' distance
    } cases[] = {
        {"8/8/8/3k4/8/8/8/Q3K3 w - - 0 1", 0 + 14 - 5},
        {"7k/8/8/8/8/8/8/1Q2K3 w - - 0 1", 12 + 14 - 10},
        {"7k/8/5K2/8/8/8/8/R7 w - - 0 1", 12 + 14 - 4},
        {"8/8/8/1k6/8/8/2P5/1R2K3 w - - 0 1", 4 + 14 - 7},  // pawns beside the rook
        // Bishop and knight: 8 per step nearer the bishop's corner, plus the
        // steps from the centre.  The dark bishop's corners are a1 and h8.
        {"8/8/8/8/8/8/8/k1B1KN2 w - - 0 1", 56 + 6 + 14 - 4},
        {"k7/8/8/8/8/8/8/2B1KN2 w - - 0 1", 0 + 6 + 14 - 11},
        {"8/8/8/8/8/8/8/k2BKN2 w - - 0 1", 0 + 6 + 14 - 4},  // light bishop: a1 is the wrong corner
        {"k7/8/8/8/8/8/8/4KBB1 w - - 0 1", 12 + 14 - 11},    // two bishops: the centre rule
        // No mating force, or the weaker king is not alone: no bonus.
        {"7k/7p/8/8/8/8/8/1Q2K3 w - - 0 1", 0},
        {"7k/8/8/8/8/8/8/N3K3 w - - 0 1", 0},
        {"7k/8/8/8/8/8/8/NN2K3 w - - 0 1", 0},
        {"7k/8/8/8/8/8/P7/4K3 w - - 0 1", 0},
        {"7k/8/8/8/8/8/8/4K3 w - - 0 1", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mopupof(c.fen), c.bonus) << c.fen;
        EXPECT_EQ(mopupof(mirror(c.fen)), c.bonus) << mirror(c.fen);
    }
}

}  // namespace
