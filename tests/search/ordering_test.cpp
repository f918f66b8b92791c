// The staged move picker and the learning tables.
#include <algorithm>
#include <cstring>

#include "board/tables.h"
#include "tests/search/search_test_util.h"

namespace {

class OrderingTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        std::memset(history, 0, sizeof history);
        std::memset(countermove, 0, sizeof countermove);
        clearkillers();
        std::memset(prev_pv, 0, sizeof prev_pv);
        follow_pv = 0;
    }
    void TearDown() override {
        if (hash_table) clearhash();
        SearchTest::TearDown();
    }

    // Sets up fen, plays `first` at ply 0 and generates the moves of ply 1.
    void enterply1(const char* fen, const char* first) {
        setposition(fen);
        checkcondition();
        previous = findmove(first);
        ASSERT_EQ(makemove(previous), 1);
        ASSERT_EQ(ply, 1);
        checkcondition();
        genmoves();
        generated.clear();
        for (int i = move_end[0]; i < move_end[1]; i++) generated.push_back(move_stack[i].move);
    }
    // The generated move of ply 1 named by text.
    Move word(const char* text) const {
        for (Move m : generated)
            if (std::strcmp(movetext(m), text) == 0) return m;
        ADD_FAILURE() << "no move " << text;
        return 0;
    }
    // Everything the picker hands out at ply 1, as texts.
    std::vector<std::string> pickall(int hash_hit, uint32_t bucket, int slot) {
        std::vector<std::string> out;
        ply_stack[1].pick_stage = PICK_GENERATE;
        Move m;
        while ((m = nextmove(hash_hit, bucket, slot)) != 0 && out.size() < 600) out.push_back(movetext(m));
        return out;
    }
    Move previous = 0;
    std::vector<Move> generated;
};

// White: Ke1, Rd4, pawns a2 e4.  Black: Ke8, Ra8, Nc6, pawn d5.  After
// White's Ke1-f1, Black has Nxd4 (score 180), dxe4 (1) and the losing
// Rxa2 (-399) besides its quiet moves.
const char* const kPickerFen = "r3k3/8/2n5/3p4/3RP3/8/P7/4K3 w - - 0 1";

TEST_F(OrderingTest, StagesComeInOrder) {
    enterply1(kPickerFen, "e1f1");
    // The remembered line, the hash move, the countermove, two killers and
    // some history.
    follow_pv = 1;
    prev_pv[1] = word("a8a7");
    const uint32_t bucket = hashbucket();
    storehash(bucket, 0, 3, LOWER, word("e8d7"));
    const int slot = probehash(bucket);
    ASSERT_GE(slot, 0);
    countermoveof(previous) = word("c6b4");
    ply_stack[1].killers = KillerSlot{word("e8f7"), word("a8b8"), 5, 3};
    const Move e7 = word("c6e7"), a5 = word("c6a5"), c8 = word("a8c8");
    historyof(e7) = 50;
    historyof(a5) = 50;
    historyof(c8) = 10;

    const std::vector<std::string> got = pickall(1, bucket, slot);
    ASSERT_EQ(got.size(), generated.size());
    const std::vector<std::string> head(got.begin(), got.begin() + 7);
    EXPECT_EQ(head, (std::vector<std::string>{"a8a7", "e8d7", "c6d4", "d5e4", "c6b4", "e8f7", "a8b8"}));
    // History order; equal values in either order, the zero values last.
    EXPECT_TRUE((got[7] == "c6e7" && got[8] == "c6a5") || (got[7] == "c6a5" && got[8] == "c6e7"));
    EXPECT_EQ(got[9], "a8c8");
    // The losing capture is not a good capture: it waits for the history
    // stages, among the moves without history.
    EXPECT_GT(std::find(got.begin(), got.end(), "a8a2") - got.begin(), 9);
    // Every move exactly once.
    std::vector<std::string> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(follow_pv, 1);
}

TEST_F(OrderingTest, NothingIsHandedOutTwiceAndForeignMovesNever) {
    enterply1(kPickerFen, "e1f1");
    // The hash move equals the remembered move; the countermove equals
    // killer 1; killer 2 is not a move of this node (a White move).
    follow_pv = 1;
    prev_pv[1] = word("c6e5");
    const uint32_t bucket = hashbucket();
    storehash(bucket, 0, 3, LOWER, word("c6e5"));
    const int slot = probehash(bucket);
    countermoveof(previous) = word("e8e7");
    const Move foreign = make_move(SQ_A1 - 16, SQ_A1 - 32, 0x30, WHITE_PAWN);  // a2a4 of White
    ply_stack[1].killers = KillerSlot{word("e8e7"), foreign, 1, 1};

    const std::vector<std::string> got = pickall(1, bucket, slot);
    ASSERT_EQ(got.size(), generated.size());
    EXPECT_EQ(got[0], "c6e5");
    EXPECT_EQ(got[1], "c6d4");
    EXPECT_EQ(got[2], "d5e4");
    EXPECT_EQ(got[3], "e8e7");
    EXPECT_EQ(std::count(got.begin(), got.end(), "c6e5"), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "e8e7"), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "a2a4"), 0);
}

TEST_F(OrderingTest, MissingRememberedMoveLeavesTheLineAndQuietMovesKeepListOrder) {
    enterply1(kPickerFen, "e1f1");
    follow_pv = 1;
    prev_pv[1] = make_move(SQ_E8, SQ_E8 + 32, 0x80, KING);  // not a move here
    const std::vector<std::string> got = pickall(0, 0, -1);
    EXPECT_EQ(follow_pv, 0);
    ASSERT_EQ(got.size(), generated.size());
    // Good captures first; with every history value 0 the rest come in
    // generation order, the losing capture among them.
    EXPECT_EQ(got[0], "c6d4");
    EXPECT_EQ(got[1], "d5e4");
    // Taking the two captures moved the list's head entries into their
    // places; the order of the rest is that of the list after the takes.
    std::vector<std::string> expected_rest;
    {
        std::vector<Move> list = generated;
        int next = 0;
        for (const char* t : {"c6d4", "d5e4"}) {
            const int j = int(std::find(list.begin(), list.end(), word(t)) - list.begin());
            list[size_t(j)] = list[size_t(next)];
            next++;
        }
        for (size_t i = size_t(next); i < list.size(); i++) expected_rest.push_back(movetext(list[i]));
    }
    EXPECT_EQ(std::vector<std::string>(got.begin() + 2, got.end()), expected_rest);
}

TEST_F(OrderingTest, UnknownStageEndsTheNode) {
    enterply1(kPickerFen, "e1f1");
    ply_stack[1].pick_stage = PICK_GENERATE;
    ASSERT_NE(nextmove(0, 0, -1), 0u);
    ply_stack[1].pick_stage = PICK_BY_HISTORY + 1;  // no such stage
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(nextmove(0, 0, -1), 0u);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Unexpected tree status.\n");
}

TEST_F(OrderingTest, KillersExchangeWhenTheSecondIsConfirmedMoreOften) {
    resetsearch();  // no move made: no countermove to learn
    ply = 5;
    const Move a = make_move(0x55, 0x66, 0, KNIGHT);
    const Move b = make_move(0x57, 0x66, 0, BISHOP);
    const Move c = make_move(0x58, 0x69, 0, ROOK);
    ply_stack[5].killers = KillerSlot{a, b, 3, 1};
    updatehistory(b, 2);
    updatehistory(b, 2);
    EXPECT_EQ(ply_stack[5].killers.killer1, a);
    EXPECT_EQ(ply_stack[5].killers.count2, 3);
    updatehistory(b, 2);  // count2 4 > count1 3: exchange, counters stay
    EXPECT_EQ(ply_stack[5].killers.killer1, b);
    EXPECT_EQ(ply_stack[5].killers.killer2, a);
    EXPECT_EQ(ply_stack[5].killers.count1, 3);
    EXPECT_EQ(ply_stack[5].killers.count2, 4);
    updatehistory(a, 2);  // a is killer 2 now: count2 5 > 3, back again
    EXPECT_EQ(ply_stack[5].killers.killer1, a);
    EXPECT_EQ(ply_stack[5].killers.killer2, b);
    updatehistory(a, 2);
    EXPECT_EQ(ply_stack[5].killers.count1, 4);
    updatehistory(c, 2);  // a new move replaces killer 2 with count 1
    EXPECT_EQ(ply_stack[5].killers.killer1, a);
    EXPECT_EQ(ply_stack[5].killers.killer2, c);
    EXPECT_EQ(ply_stack[5].killers.count2, 1);
    EXPECT_EQ(history[square_index[0x55]][square_index[0x66]], 2 * 4);
    EXPECT_EQ(history[square_index[0x57]][square_index[0x66]], 4 * 3);

    // Captures and promotions teach nothing.
    const KillerSlot before = ply_stack[5].killers;
    updatehistory(make_move(0x55, 0x66, FLAG_CAPTURE, KNIGHT), 7);
    updatehistory(make_move(0x58, 0x48, FLAG_PROMOTION | FLAG_PAWN, QUEEN), 7);
    EXPECT_EQ(ply_stack[5].killers.killer2, before.killer2);
    EXPECT_EQ(history[square_index[0x55]][square_index[0x66]], 8);
    EXPECT_EQ(history[square_index[0x58]][square_index[0x48]], 0);
    ply = 0;
}

TEST_F(OrderingTest, CountermoveAnswersThePreviousMove) {
    enterply1(kPickerFen, "e1f1");
    const Move reply = word("e8d8");
    updatehistory(reply, 3);
    EXPECT_EQ(countermoveof(make_move(SQ_E1, SQ_F1, FLAG_KING, KING)), reply);
    // Moves between the same squares that differ in kind keep apart: the
    // king's capture and a rook's quiet move there have entries of their own.
    EXPECT_EQ(countermoveof(make_move(SQ_E1, SQ_F1, FLAG_KING | FLAG_CAPTURE, KING)), 0u);
    EXPECT_EQ(countermoveof(make_move(SQ_E1, SQ_F1, 0, ROOK)), 0u);
    EXPECT_EQ(historyof(reply), 9);
    EXPECT_EQ(ply_stack[1].killers.killer2, reply);
}

}  // namespace
