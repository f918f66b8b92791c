// The transposition table: allocation, the three-slot store and its
// replacement rule, aging and probing.
#include "tests/search/search_test_util.h"

namespace {

class HashTest : public SearchTest {
protected:
    uint64_t saved_key = 0;
    void SetUp() override {
        SearchTest::SetUp();
        ASSERT_NE(hash_table, nullptr);
        saved_key = hash_key;
        clearhash();
    }
    void TearDown() override {
        hash_key = saved_key;
        clearhash();
        SearchTest::TearDown();
    }
    // Two keys that share a bucket.
    static uint64_t key_in_bucket(uint32_t bucket, uint64_t n) { return bucket + n * uint64_t(hash_buckets); }
    static HashSlot& slot(uint32_t bucket, int i) { return hash_table[bucket].slot[i]; }
};

TEST_F(HashTest, OneMillionBytesGiveSixtyByteBuckets) {
    const int shipped_size = int(int64_t(hash_buckets) * HASH_BUCKET_BYTES / 1000000);
    verbose = 1;
    transposition_tables_size = 1;
    ::testing::internal::CaptureStdout();
    allochash();
    fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Requested 1000000 bytes; allocated 16666 items of 60 bytes (999960 bytes)\n");
    EXPECT_EQ(hash_buckets, 16666u);
    EXPECT_EQ(transposition_tables_size, 16666);
    EXPECT_NE(hash_table, nullptr);

    // Sizes the table cannot have turn it off, with a line that says so.
    verbose = 0;
    const std::string off = ": the transposition table is off\n";
    struct {
        int size;
        std::string message;
    } cases[] = {
        {0, "Transposition table size 0 is not positive" + off},
        {-1, "Transposition table size -1 is not positive" + off},
        {-5000, "Transposition table size -5000 is not positive" + off},
        {2148, "Transposition table size 2148 is more than the 2147 million bytes it can have here" + off},
        {100000, "Transposition table size 100000 is more than the 2147 million bytes it can have here" + off},
    };
    for (const auto& c : cases) {
        transposition_tables_size = c.size;
        ::testing::internal::CaptureStdout();
        allochash();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.message) << c.size;
        EXPECT_EQ(hash_table, nullptr) << c.size;
        EXPECT_EQ(hash_buckets, 0u) << c.size;
        EXPECT_EQ(transposition_tables_size, 0) << c.size;
    }

    // The table off: a search neither probes nor stores, and the reset and
    // a fresh think leave it alone.
    setposition("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    max_depth = 4;
    EXPECT_NE(think(OUTPUT_SILENT, 0), 0u);

    transposition_tables_size = shipped_size;
    allochash();
    ASSERT_NE(hash_table, nullptr);
    EXPECT_EQ(hash_buckets, uint32_t(int64_t(shipped_size) * 1000000 / 60));
}

TEST_F(HashTest, FirstStoreFillsEveryEmptySlotThenSlotZeroIsReplaced) {
    const uint32_t b = 17;
    hash_key = key_in_bucket(b, 1);
    ASSERT_EQ(hashbucket(), b);
    storehash(b, 55, 4, EXACT, 0x1234);
    for (int i = 0; i < 3; i++) {
        EXPECT_TRUE(slotcurrent(slot(b, i)));
        EXPECT_EQ(slot(b, i).score, 55);
        EXPECT_EQ(slot(b, i).depth, 4);
        EXPECT_EQ(slot(b, i).bound, EXACT);
        EXPECT_EQ(slot(b, i).move, 0x1234u);
        EXPECT_EQ(slot(b, i).key_low, uint32_t(hash_key));
        EXPECT_EQ(slot(b, i).key_high, uint32_t(hash_key >> 32));
    }
    EXPECT_EQ(probehash(b), 2);  // the last matching slot

    // Another key of the same bucket: all three current at equal depths,
    // so slot 0 goes.
    hash_key = key_in_bucket(b, 2);
    EXPECT_EQ(probehash(b), -1);
    storehash(b, -7, 4, LOWER, 0x99);
    EXPECT_EQ(slot(b, 0).score, -7);
    EXPECT_EQ(slot(b, 0).bound, LOWER);
    EXPECT_EQ(slot(b, 1).score, 55);
    EXPECT_EQ(slot(b, 2).score, 55);
    EXPECT_EQ(probehash(b), 0);

    // A third key replaces the shallowest slot, the lowest index among equals.
    slot(b, 1).depth = 2;
    slot(b, 2).depth = 2;
    hash_key = key_in_bucket(b, 3);
    storehash(b, 11, 9, UPPER, 0);
    EXPECT_EQ(slot(b, 1).score, 11);
    EXPECT_EQ(slot(b, 1).depth, 9);
    EXPECT_EQ(slot(b, 2).score, 55);
    EXPECT_EQ(slot(b, 0).score, -7);
}

TEST_F(HashTest, SameKeyStoreKeepsDeeperResultAndCountsAsDone) {
    const uint32_t b = 5;
    const uint64_t k1 = key_in_bucket(b, 1), k2 = key_in_bucket(b, 2), k3 = key_in_bucket(b, 3);
    hash_key = k1;
    storehash(b, 1, 6, EXACT, 0x11);
    hash_key = k2;
    storehash(b, 2, 3, EXACT, 0x22);  // replaces slot 0
    hash_key = k3;
    storehash(b, 3, 5, EXACT, 0x33);  // replaces slot 0 again (depth 3 shallowest)
    ASSERT_EQ(slot(b, 0).score, 3);
    ASSERT_EQ(slot(b, 1).score, 1);

    // Slot 1 (depth 6) holds k1: a shallower result for k1 changes nothing,
    // and nothing else is replaced either.
    hash_key = k1;
    storehash(b, 100, 2, LOWER, 0x44);
    EXPECT_EQ(slot(b, 0).score, 3);
    EXPECT_EQ(slot(b, 1).score, 1);
    EXPECT_EQ(slot(b, 1).depth, 6);
    EXPECT_EQ(slot(b, 1).move, 0x11u);
    EXPECT_EQ(slot(b, 2).score, 1);
    EXPECT_EQ(slot(b, 2).depth, 6);

    // An equal or deeper result for k1 refreshes both of its slots in place.
    storehash(b, 200, 6, LOWER, 0x55);
    EXPECT_EQ(slot(b, 1).score, 200);
    EXPECT_EQ(slot(b, 1).bound, LOWER);
    EXPECT_EQ(slot(b, 2).score, 200);
    EXPECT_EQ(slot(b, 0).score, 3);
}

TEST_F(HashTest, AgingMakesSlotsOldAndProbingMakesThemCurrent) {
    const uint32_t b = 1000;
    const uint64_t k1 = key_in_bucket(b, 1), k2 = key_in_bucket(b, 2), k3 = key_in_bucket(b, 3);
    hash_key = k1;
    storehash(b, 10, 1, EXACT, 0);
    hash_key = k2;
    storehash(b, 20, 7, EXACT, 0);  // slot 0
    hash_key = k3;
    storehash(b, 30, 8, EXACT, 0);  // slot 1 (depth 1, the shallowest)
    ASSERT_EQ(slot(b, 0).score, 20);
    ASSERT_EQ(slot(b, 1).score, 30);
    ASSERT_EQ(slot(b, 2).score, 10);

    agehash();
    for (int i = 0; i < 3; i++) EXPECT_TRUE(slotold(slot(b, i)));
    EXPECT_EQ(hash_table[b + 1].slot[0].status, SLOT_EMPTY);  // empty slots stay empty

    // A probe finds k2 and makes its slot current again; a store of a new
    // key then writes only the two old slots.
    hash_key = k2;
    EXPECT_EQ(probehash(b), 0);
    EXPECT_TRUE(slotcurrent(slot(b, 0)));
    hash_key = key_in_bucket(b, 4);
    storehash(b, 40, 1, UPPER, 0);
    EXPECT_EQ(slot(b, 0).score, 20);
    EXPECT_EQ(slot(b, 1).score, 40);
    EXPECT_EQ(slot(b, 2).score, 40);

    // Now all current: the next key replaces the shallowest (slot 1, depth 1),
    // never the deep slot 0 that the probe revived.
    hash_key = key_in_bucket(b, 5);
    storehash(b, 50, 3, UPPER, 0);
    EXPECT_EQ(slot(b, 0).score, 20);
    EXPECT_EQ(slot(b, 1).score, 50);
    EXPECT_EQ(slot(b, 2).score, 40);
}

TEST_F(HashTest, AgingStaysRightWhenTheAgesRunOut) {
    // Slot 0 is written before a long run of fresh searches, slot 1 at the
    // last age before the ages run out; across the turn both are old, and
    // what is written afterwards is current until the next aging.
    const uint32_t b = 321;
    const uint64_t k1 = key_in_bucket(b, 1), k2 = key_in_bucket(b, 2), k3 = key_in_bucket(b, 3);
    hash_key = k1;
    storehash(b, 10, 5, EXACT, 0);  // all three slots
    for (int i = 0; i < 300; i++) {
        agehash();
        if (hash_age == UINT8_MAX) {
            hash_key = k2;
            storehash(b, 20, 5, EXACT, 0);  // slots 0..2 again: all were old
            ASSERT_TRUE(slotcurrent(slot(b, 0)));
        }
        if (hash_age == 2) {
            // Just turned: what the last age wrote is old now.
            for (int j = 0; j < 3; j++) EXPECT_TRUE(slotold(slot(b, j))) << j;
            EXPECT_EQ(hash_table[b + 1].slot[0].status, SLOT_EMPTY);
            hash_key = k3;
            storehash(b, 30, 2, LOWER, 0);
            for (int j = 0; j < 3; j++) EXPECT_TRUE(slotcurrent(slot(b, j))) << j;
        }
    }
    for (int j = 0; j < 3; j++) EXPECT_TRUE(slotold(slot(b, j))) << j;
    hash_key = k3;
    EXPECT_EQ(probehash(b), 2);
    EXPECT_EQ(slot(b, 2).score, 30);
}

TEST_F(HashTest, SearchStoresAndUsesItsResults) {
    // A fresh think of a position writes the table; a resumed one of the
    // same depth is answered with far fewer nodes from it.
    setposition("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    max_depth = 6;
    const Move first = think(OUTPUT_SILENT, 0);
    const int fresh_nodes = nodes;
    ASSERT_NE(first, 0u);
    const Move again = think(OUTPUT_SILENT, 1);  // resumes at depth 5, then 6
    EXPECT_NE(again, 0u);
    EXPECT_LT(nodes * 4, fresh_nodes);  // about a tenth; without the table nearly as many
}

TEST_F(HashTest, NullWindowNodesCutOnDeepEnoughBoundsOnly) {
    // A position and its bucket, searched at ply 1 as a null-window node.
    setposition("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    move_end[0] = 0;
    in_check[BLACK][0] = 0;
    ply = 1;
    const uint32_t b = hashbucket();
    auto planted = [&](int bound, int depth, int score) {
        clearhash();
        storehash(b, score, depth, bound, 0);
    };
    // A deep enough lower bound at or above beta answers at once.
    planted(LOWER, 5, 300);
    int before = nodes;
    EXPECT_EQ(search(99, 100, 3), 300);
    EXPECT_EQ(nodes - before, 1);
    // Too shallow: the node is searched.
    planted(LOWER, 2, 300);
    before = nodes;
    EXPECT_NE(search(99, 100, 3), 300);
    EXPECT_GT(nodes - before, 1);
    // An upper bound at or below alpha answers at once too.
    planted(UPPER, 3, -50);
    before = nodes;
    EXPECT_EQ(search(99, 100, 3), -50);
    EXPECT_EQ(nodes - before, 1);
    // A wider window never cuts on the table.
    planted(LOWER, 9, 300);
    before = nodes;
    search(99, 101, 3);
    EXPECT_GT(nodes - before, 1);
    // A bound kind the table never writes is reported; the node goes on.
    planted(LOWER, 9, 300);
    hash_table[b].slot[0].bound = hash_table[b].slot[1].bound = hash_table[b].slot[2].bound = 7;
    ::testing::internal::CaptureStdout();
    before = nodes;
    search(99, 100, 3);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Bad flag in transposition table\n");
    EXPECT_GT(nodes - before, 1);
    ply = 0;
}

}  // namespace
