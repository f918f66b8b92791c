// The evaluation cache: size rounding and its messages, probe and store.
#include <string>

#include "tests/eval/fixture.h"

using evaltest::prepare;

namespace {

class CacheTest : public EvalTest {
protected:
    void TearDown() override {
        freecache();
        EvalTest::TearDown();
    }
};

std::string allocate(int size, int verbose_flag) {
    evaluation_cache_size = size;
    verbose = uint8_t(verbose_flag);
    testing::internal::CaptureStdout();
    alloccache();
    return testing::internal::GetCapturedStdout();
}

std::string rounded(unsigned n) {
    return "Eval cache size is not a power of two; " + std::to_string(n) +
           " is near your request and it is a power of two\n";
}

TEST_F(CacheTest, SizeIsRoundedToTheNearerPowerOfTwo) {
    struct {
        int request;
        unsigned size;
    } cases[] = {{1000, 1024}, {3000, 2048}, {3072, 2048}, {3073, 4096}, {3, 2}, {6, 4}, {7, 8}};
    for (const auto& c : cases) {
        EXPECT_EQ(allocate(c.request, 0), rounded(c.size)) << c.request;
        EXPECT_EQ(evaluation_cache_size, int(c.size));
        EXPECT_EQ(eval_cache_mask, c.size - 1);
        ASSERT_NE(eval_cache, nullptr);
    }
    // The rounding message does not depend on verbose; the size message does.
    EXPECT_EQ(allocate(1000, 1), rounded(1024) + "Allocated 8192 bytes for evaluation cache\n");
    EXPECT_EQ(allocate(65536, 0), "");
    EXPECT_EQ(allocate(65536, 1), "Allocated 524288 bytes for evaluation cache\n");
    EXPECT_EQ(evaluation_cache_size, 65536);
    EXPECT_EQ(allocate(1, 0), "");
    EXPECT_EQ(eval_cache_mask, 0u);
}

// Sizes the cache cannot have turn it off with a line that says so,
// instead of an allocation of gigabytes (-5 used to become 2^31 entries).
TEST_F(CacheTest, SizesItCannotHaveTurnItOff) {
    const std::string off = ": the evaluation cache is off\n";
    struct {
        int request;
        std::string message;
    } cases[] = {
        {0, "Evaluation cache size 0 is not positive" + off},
        {-5, "Evaluation cache size -5 is not positive" + off},
        {-2147483647 - 1, "Evaluation cache size -2147483648 is not positive" + off},
        {(1 << 28) + 1, "Evaluation cache size 268435457 is more than the 268435456 entries it can have here" + off},
        {2147483647, "Evaluation cache size 2147483647 is more than the 268435456 entries it can have here" + off},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(allocate(c.request, 1), c.message) << c.request;
        EXPECT_EQ(eval_cache, nullptr) << c.request;
        EXPECT_EQ(evaluation_cache_size, 0) << c.request;
    }
    // The cache off: the evaluation neither probes nor stores.
    use_evaluation_cache = 1;
    prepare("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    EXPECT_EQ(eval(1), 1195);
}

TEST_F(CacheTest, ClearedAtAllocationAndByClear) {
    allocate(1024, 0);
    for (uint32_t i = 0; i <= eval_cache_mask; i++) {
        ASSERT_EQ(eval_cache[i].key_high, 0u);
        ASSERT_EQ(eval_cache[i].score, 0);
    }
    eval_cache[17] = {5, 6};
    clearcache();
    EXPECT_EQ(eval_cache[17].key_high, 0u);
    EXPECT_EQ(eval_cache[17].score, 0);
}

TEST_F(CacheTest, CachedScoreEqualsFullScore) {
    use_evaluation_cache = 1;
    allocate(1 << 16, 0);
    const char* fens[] = {
        "2rq1rk1/pb2bppp/1pn1p3/2p5/3P4/P1PBPN2/1B2QPPP/3R1RK1 w - - 0 1",
        "2rq1rk1/pb2bppp/1pn1p3/2p5/3P4/P1PBPN2/1B2QPPP/3R1RK1 b - - 0 1",
        "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1",
        "4k3/2P5/8/8/8/8/8/4K3 w - - 0 1",
    };
    for (const char* fen : fens) {
        int full = prepare(fen);  // eval(0): neither probes nor stores
        const EvalCacheEntry& e = eval_cache[uint32_t(hash_key) & eval_cache_mask];
        EXPECT_EQ(e.key_high, 0u) << fen;
        EXPECT_EQ(eval(1), full) << fen;  // miss: computed and stored
        EXPECT_GE(threat[WHITE].value, 0);
        EXPECT_EQ(e.key_high, uint32_t(hash_key >> 32)) << fen;
        EXPECT_EQ(e.score, full) << fen;
        EXPECT_EQ(eval(1), full) << fen;  // hit
        EXPECT_EQ(threat[WHITE].value, -1);
        EXPECT_EQ(threat[BLACK].value, -1);
    }
}

TEST_F(CacheTest, HitReturnsTheStoredScore) {
    use_evaluation_cache = 1;
    allocate(1 << 10, 0);
    prepare("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    // A slot whose upper key half matches answers, whatever the position.
    eval_cache[uint32_t(hash_key) & eval_cache_mask] = {uint32_t(hash_key >> 32), 4321};
    EXPECT_EQ(eval(1), 4321);
    EXPECT_EQ(eval(0), 1195);
}

TEST_F(CacheTest, OffOrMissingCacheIsNeverTouched) {
    allocate(1 << 10, 0);
    prepare("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    use_evaluation_cache = 0;
    EXPECT_EQ(eval(1), 1195);
    EXPECT_EQ(eval_cache[uint32_t(hash_key) & eval_cache_mask].key_high, 0u);
    // After a failed allocation the cache is off: no probe, no store.
    use_evaluation_cache = 1;
    freecache();
    EXPECT_EQ(eval(1), 1195);
    EXPECT_GE(threat[WHITE].value, 0);
    clearcache();
}

}  // namespace
