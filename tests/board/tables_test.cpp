// The precomputed masks and difference tables.
#include "board/tables.h"

#include <random>

#include "config/options.h"
#include "tests/board/board_testing.h"

namespace {

// Bitboard of the named squares ("e4 d5 ...").
Bitboard squares(const std::string& names) {
    Bitboard b = 0;
    // Each name takes two characters and a separator, hence the stride of 3. The file is counted
    // from 0 and the rank from 1, so e4 becomes make_square(4, 4). An empty string gives an empty
    // board.
    for (size_t i = 0; i + 1 < names.size(); i += 3) b |= square_bit[make_square(names[i] - 'a', names[i + 1] - '0')];
    return b;
}

class Tables : public EngineTest {};

TEST_F(Tables, SquareBitsFollowTheListOrder) {
    // The list runs from a8 to h1 and the bits run the other way: index i is bit 63 - i. So a8 is
    // bit 63, h1 bit 0, and a1, at index 56, bit 7.
    EXPECT_EQ(square_bit[SQ_A8], 0x8000000000000000ull);
    EXPECT_EQ(square_bit[SQ_H1], 1ull);
    EXPECT_EQ(square_bit[SQ_A1], 0x80ull);
    // Off-board mailbox squares, among them 67 and 76 on either side of rank 8 and 188 just past
    // h1. Their zero bit makes them vanish from any mask they are combined into.
    for (int s : {0, 67, 76, 188, 255}) EXPECT_EQ(square_bit[s], 0ull) << s;
    for (int i = 0; i < 64; i++) {
        EXPECT_EQ(square_index[square_list[i]], i);
        EXPECT_EQ(square_bit[square_list[i]], 1ull << (63 - i));
        EXPECT_EQ(bitsquare(63 - i), square_list[i]);  // and back from the bit
    }
    int playable_count = 0;
    for (int s = 0; s < 256; s++) {
        playable_count += on_board[s];
        EXPECT_EQ(on_board[s] != 0, playable(s)) << s;
        if (!on_board[s]) {
            // Off-board squares share index 0 with a8, so the index alone cannot tell them apart;
            // on_board has to be asked.
            EXPECT_EQ(square_index[s], 0) << s;
        }
    }
    EXPECT_EQ(playable_count, 64);
}

TEST_F(Tables, DifferenceTables) {
    struct Case {
        int d;
        uint8_t kinds;
        int step;
    };
    // The difference of two squares selects the entry, and the step is the unit move that leads
    // along the line. 34 is two steps of 17, so its step is 17 and the 0x40 bit of the adjacent
    // entries is gone. A knight's difference such as 33 has a kind but step 0, having no squares
    // in between.
    const Case cases[] = {
        {16, 0x70, 16},    {-16, 0x70, -16}, {1, 0x70, 1}, {15, 0x68, 15}, {-17, 0x68, -17},
        {33, 0x04, 0},     {-14, 0x04, 0},   {9, 0x00, 0}, {34, 0x28, 17}, {112, 0x30, 16},
        {-119, 0x28, -17}, {119, 0x28, 17},  {7, 0x30, 1}, {8, 0x00, 0},   {0, 0x00, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(delta_attackers[c.d], c.kinds) << c.d;
        EXPECT_EQ(delta_step[c.d], c.step) << c.d;
    }
    EXPECT_EQ(popcount8[0], 0);
    EXPECT_EQ(popcount8[255], 8);
    EXPECT_EQ(popcount8[0xA5], 4);
}

TEST_F(Tables, LineMasks) {
    // Both end squares are left out, so neighbours, a knight's jump and a square paired with
    // itself all give an empty mask.
    EXPECT_EQ(between(SQ_A1, SQ_H8), squares("b2 c3 d4 e5 f6 g7"));
    EXPECT_EQ(between(SQ_H8, SQ_A1), between(SQ_A1, SQ_H8));
    EXPECT_EQ(between(SQ_E1, sq("e2")), 0ull);
    EXPECT_EQ(between(SQ_E1, sq("f3")), 0ull);
    EXPECT_EQ(between(SQ_E1, SQ_E1), 0ull);
    EXPECT_EQ(between(SQ_A8, SQ_H8), squares("b8 c8 d8 e8 f8 g8"));
    EXPECT_EQ(between(sq("h1"), sq("a2")), 0ull);  // no line: no wrap round the edge

    EXPECT_EQ(ray[SQ_A1][RAY_WEST], 0ull);
    EXPECT_EQ(ray[SQ_A1][RAY_SOUTH], 0ull);
    // A ray leaves out its origin but includes the last square at the edge.
    EXPECT_EQ(ray[SQ_A1][RAY_NORTHEAST], squares("b2 c3 d4 e5 f6 g7 h8"));
    EXPECT_EQ(ray[sq("d4")][RAY_NORTH], squares("d5 d6 d7 d8"));
    EXPECT_EQ(ray[sq("d4")][RAY_SOUTHWEST], squares("c3 b2 a1"));

    // File and rank masks include the square itself, unlike the rays.
    EXPECT_EQ(file_mask[sq("c5")], squares("c1 c2 c3 c4 c5 c6 c7 c8"));
    EXPECT_EQ(rank_mask[sq("c5")], squares("a5 b5 c5 d5 e5 f5 g5 h5"));
    EXPECT_EQ(adjacent_files_mask[sq("a3")], file_mask[sq("b3")]);
    EXPECT_EQ(adjacent_files_mask[sq("e3")], file_mask[sq("d3")] | file_mask[sq("f3")]);
}

TEST_F(Tables, PawnMasks) {
    EXPECT_EQ(passed_mask[WHITE][sq("e4")], squares("d5 d6 d7 d8 e5 e6 e7 e8 f5 f6 f7 f8"));
    EXPECT_EQ(passed_mask[BLACK][sq("e4")], squares("d4 f4 d3 d2 d1 e3 e2 e1 f3 f2 f1"));
    // No pawn stands on its own side's back rank, and the mask there is empty.
    EXPECT_EQ(passed_mask[WHITE][sq("c1")], 0ull);
    EXPECT_EQ(passed_mask[BLACK][sq("c8")], 0ull);
    EXPECT_EQ(passed_mask[WHITE][sq("a6")], squares("a7 a8 b7 b8"));

    // On a pawn's starting rank only the two neighbours beside it count, so e2 gives d2 and f2
    // without d1 and f1. Further up, the mask runs back to the edge: e4 takes ranks 1 to 4.
    EXPECT_EQ(adjacent_back_mask[WHITE][sq("e2")], squares("d2 f2"));
    EXPECT_EQ(adjacent_back_mask[WHITE][sq("e4")], squares("d1 d2 d3 d4 f1 f2 f3 f4"));
    EXPECT_EQ(adjacent_back_mask[WHITE][sq("e1")], 0ull);
    EXPECT_EQ(adjacent_back_mask[BLACK][sq("e7")], squares("d7 f7"));
    EXPECT_EQ(adjacent_back_mask[BLACK][sq("h5")], squares("g5 g6 g7 g8"));

    // The span holds the adjacent-file squares behind the given one, back to the starting rank:
    // ranks 3 and 2 for White on e4. It is empty for White on e5 and for Black on e4.
    EXPECT_EQ(pawn_attack_span[WHITE][sq("e4")], squares("d3 f3 d2 f2"));
    EXPECT_EQ(pawn_attack_span[WHITE][sq("a4")], squares("b3 b2"));
    EXPECT_EQ(pawn_attack_span[WHITE][sq("e3")], squares("d2 f2"));
    EXPECT_EQ(pawn_attack_span[WHITE][sq("e5")], 0ull);
    EXPECT_EQ(pawn_attack_span[BLACK][sq("e5")], squares("d6 f6 d7 f7"));
    EXPECT_EQ(pawn_attack_span[BLACK][sq("h6")], squares("g7"));
    EXPECT_EQ(pawn_attack_span[BLACK][sq("e4")], 0ull);
}

TEST_F(Tables, CastleMaskKeepsAllButTheKingAndRookSquares) {
    // Each value is 15 with bits cleared. A king square clears what its two rooks clear together:
    // 13 & 14 is 12 for e1, and 7 & 11 is 3 for e8.
    const std::pair<int, int> special[] = {{SQ_A8, 7}, {SQ_E8, 3}, {SQ_H8, 11}, {SQ_A1, 13}, {SQ_E1, 12}, {SQ_H1, 14}};
    int others = 0;
    for (int i = 0; i < 64; i++) {
        int expected = 15;
        for (auto [s, m] : special)
            if (square_list[i] == s) expected = m;
        EXPECT_EQ(castle_mask[i], expected) << i;
        others += castle_mask[i] == 15;
    }
    EXPECT_EQ(others, 58);
}

// The limits are exact integer ceilings, for any sign of the option.
TEST_F(Tables, MobilityLimitsAreExactCeilings) {
    const int saved_knight = knight_bad_mobility, saved_bishop = bishop_bad_mobility;
    struct Case {
        int percent;
        int reach;
        int limit;
    };
    // The limit is percent times reach over 100, rounded towards positive infinity: 30 * 8 = 240
    // gives 3, and -30 * 7 = -210 gives -2. A reach of 7 occurs only for bishops; 2, 3 and 8 only
    // for knights.
    const Case cases[] = {
        // 100% of 7: 100 * (7 / 100.0) lands above 7 in floating point.
        {100, 7, 7}, {200, 7, 14}, {30, 8, 3}, {30, 2, 1}, {50, 3, 2}, {0, 8, 0}, {-30, 7, -2}, {-50, 2, -1},
    };
    for (const Case& c : cases) {
        knight_bad_mobility = bishop_bad_mobility = c.percent;
        inittables();
        for (int i = 0; i < 64; i++) {
            if (knight_reach[i] == c.reach) {
                EXPECT_EQ(knight_mobility_limit[i], c.limit) << c.percent << "% of " << c.reach;
            }
            if (bishop_reach[i] == c.reach) {
                EXPECT_EQ(bishop_mobility_limit[i], c.limit) << c.percent << "% of " << c.reach;
            }
        }
    }
    // The options are globals and the limits are derived from them, so both have to be put back
    // for later tests.
    knight_bad_mobility = saved_knight;
    bishop_bad_mobility = saved_bishop;
    inittables();
    // Adding 99 before dividing rounds up only while the product is not negative: 30 * 8 + 99 =
    // 339 gives 3.
    EXPECT_EQ(knight_mobility_limit[square_index[sq("d4")]], (saved_knight * 8 + 99) / 100);
}

TEST_F(Tables, ReachCountsMatchAnEmptyBoard) {
    int knight_total = 0, bishop_total = 0;
    for (int i = 0; i < 64; i++) {
        knight_total += knight_reach[i];
        bishop_total += bishop_reach[i];
    }
    EXPECT_EQ(knight_total, 336);  // 168 knight moves each way
    // By rings from the edge inwards: 28 squares with 7 moves, 20 with 9, 12 with 11 and 4 with
    // 13.
    EXPECT_EQ(bishop_total, 560);
    EXPECT_EQ(knight_reach[0], 2);
    EXPECT_EQ(bishop_reach[square_index[sq("d4")]], 13);
}

// The squares a slider on s reaches along the ray slots first..last-1
// through occ, walked on the mailbox.
Bitboard walkedattacks(int s, int first, int last, Bitboard occ) {
    Bitboard a = 0;
    for (int k = first; k < last; k++)
        for (int x = s + RAY_STEPS[k]; playable(x); x += RAY_STEPS[k]) {
            // The square is added before the occupancy test, so the first blocker counts as
            // attacked whichever side owns it.
            a |= squarebit(x);
            if (occ & squarebit(x)) break;
        }
    return a;
}

// Every occupancy of a square's lines (the rest of the board filled at
// random, which must not matter) gives the attacks of a walk.
TEST_F(Tables, SliderAttacksMatchARayWalk) {
    // The fixed seed makes a failure repeatable.
    std::mt19937_64 random(7);
    for (int q = 0; q < 64; q++) {
        const int s = square_list[q];
        for (int kind = 0; kind < 2; kind++) {
            // The four diagonal slots and the four straight ones must each be contiguous in the
            // ray numbering for these half-open ranges to work.
            const int first = kind == 0 ? RAY_NORTHEAST : RAY_NORTH,
                      last = kind == 0 ? RAY_SOUTHWEST + 1 : RAY_WEST + 1;
            const Bitboard lines = walkedattacks(s, first, last, 0);
            Bitboard sub = 0;
            do {
                // The slider's own square is not part of lines, so the random filling may set it
                // as well.
                const Bitboard occ = sub | (random() & ~lines);
                const Bitboard expected = walkedattacks(s, first, last, occ);
                const Bitboard got = kind == 0 ? diagonalattacks(q, occ) : straightattacks(q, occ);
                ASSERT_EQ(got, expected) << (kind == 0 ? "diagonals" : "file and rank") << " of index " << q
                                         << ", occupancy " << std::hex << occ;
                sub = (sub - lines) & lines;
            } while (sub);
        }
    }
}

TEST_F(Tables, VerboseProgressText) {
    const uint8_t saved = verbose;
    verbose = 1;
    EXPECT_EQ(output_of([] { inittables(); }), "Init Data and Bitboard stuff...done\n");
    verbose = 0;
    EXPECT_EQ(output_of([] { inittables(); }), "");
    // The checks above do not abort the test when they fail, so the saved setting is restored
    // either way.
    verbose = saved;
}

}  // namespace
