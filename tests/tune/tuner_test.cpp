// The evaluation tuner: reading samples, the features against the engine's
// own evaluation and quiescence, the loss and the K fit, the local search,
// and the option file it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/options.h"
#include "eval/eval.h"
#include "position/position.h"
#include "search/search.h"
#include "tests/support/support.h"
#include "tune/tuner.h"

namespace {

std::vector<Sample> fixturesamples() {
    std::ifstream in(std::string(TARVO_SOURCE_DIR) + "/tests/fixtures/tune_sample.txt");
    std::vector<Sample> out;
    std::string line;
    Sample s;
    while (std::getline(in, line))
        if (parsesample(line.c_str(), &s)) out.push_back(s);
    return out;
}

std::vector<int> shippedweights() {
    std::vector<int> w;
    for (int j = 0; j < TUNE_WEIGHT_COUNT; j++) w.push_back(*tune_weights[j].variable);
    return w;
}

void setweights(const std::vector<int>& w) {
    for (int j = 0; j < TUNE_WEIGHT_COUNT; j++) *tune_weights[j].variable = w[size_t(j)];
    applyweights();
}

class Tuner : public ::testing::Test {
protected:
    void SetUp() override {
        engine_init();
        use_evaluation_cache = 0;
        shipped = shippedweights();
    }
    void TearDown() override {
        setweights(shipped);
        use_evaluation_cache = 1;
    }
    std::vector<int> shipped;
};

TEST(TunerSample, ReadsEveryLabelFormAndRefusesOthers) {
    const char* fen = "r1bqkbnr/pppp1ppp/2n1p3/8/8/5NP1/PPPPPP1P/RNBQKB1R w KQkq - 0 3";
    const struct {
        std::string line;
        int ok;
        float result;
        int has_score, score;
    } cases[] = {
        {std::string(fen) + "|1", 1, 1.0f, 0, 0},
        {std::string(fen) + "|0.5", 1, 0.5f, 0, 0},
        {std::string(fen) + "|0|-35", 1, 0.0f, 1, -35},
        {std::string(fen) + "|1/2-1/2", 1, 0.5f, 0, 0},
        {std::string(fen) + " [1.0]", 1, 1.0f, 0, 0},
        {std::string(fen) + " c9 \"0-1\";", 0, 0, 0, 0},
        {std::string(fen) + "|2", 0, 0, 0, 0},
        {std::string(fen) + "|", 0, 0, 0, 0},
        {"|1", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Sample s;
        ASSERT_EQ(parsesample(c.line.c_str(), &s), c.ok) << c.line;
        if (!c.ok) continue;
        EXPECT_EQ(s.fen, fen) << c.line;
        EXPECT_EQ(s.result, c.result) << c.line;
        EXPECT_EQ(s.has_score, c.has_score) << c.line;
        EXPECT_EQ(s.score, c.score) << c.line;
    }
}

// The counts reproduce the engine's own quiescence score of every fixture
// position (the score of the line's leaf, from White's side), and the
// evaluation under other weights too: nothing the evaluation keeps between
// calls (the pawn cache) holds a weight.
TEST_F(Tuner, FeaturesReproduceQuiescenceAndOtherWeights) {
    std::vector<Sample> samples = fixturesamples();
    ASSERT_GT(samples.size(), 2000u);
    FeatureSet f;
    extractfeatures(samples, 1, 0, 1, &f);
    EXPECT_EQ(f.refused, 0);
    EXPECT_EQ(f.mismatched, 0);
    ASSERT_EQ(f.n, int(samples.size()));
    std::vector<double> q;
    modelscores(f, shipped.data(), &q);
    for (size_t i = 0; i < samples.size(); i++) {
        ASSERT_TRUE(setupsample(samples[i].fen.c_str()));
        const int v = quiesce(-MATE, MATE, 0);
        ASSERT_EQ(q[i], side == WHITE ? v : -v) << samples[i].fen;
        EXPECT_EQ(f.target[i], samples[i].result);
    }

    // Other weights: the fixture's own quiet positions are their own
    // leaves, so the static score under the new weights must match.
    std::vector<int> other = shipped;
    for (int j = 0; j < TUNE_WEIGHT_COUNT; j++) other[size_t(j)] += (j * 7) % 11 - 5;
    std::vector<double> q2;
    modelscores(f, other.data(), &q2);
    int checked = 0;
    for (size_t i = 0; i < samples.size(); i++) {
        setweights(shipped);
        ASSERT_TRUE(setupsample(samples[i].fen.c_str()));
        if (!quietposition()) continue;
        eval(0);  // fills the pawn cache under the shipped weights
        setweights(other);
        const int e = eval(0);
        ASSERT_EQ(q2[i], side == WHITE ? e : -e) << samples[i].fen;
        checked++;
    }
    EXPECT_GT(checked, 2000);
}

TEST_F(Tuner, QuietTestDropsChecksAndWinningCaptures) {
    const struct {
        const char* fen;
        int quiet;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", 0},   // exd5 wins a pawn
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 0},  // in check (mate)
        {"4k3/8/8/3q4/8/8/8/3QK3 w - - 0 1", 0},                               // Qxd5
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(setupsample(c.fen));
        EXPECT_EQ(quietposition(), c.quiet) << c.fen;
    }
}

// A hand-made set: targets drawn from the sigmoid with K = 1.3 are fitted
// back, and the loss of three positions is worked by hand.
TEST(TunerFit, LossAndKFitOnTinySet) {
    FeatureSet f;
    f.n = 201;
    for (int i = 0; i < f.n; i++) {
        f.base.push_back((i - 100) * 8);
        f.coef.insert(f.coef.end(), size_t(TUNE_WEIGHT_COUNT), int16_t(0));
        f.target.push_back(float(sigmoid((i - 100) * 8, 1.3)));
    }
    std::vector<double> q;
    std::vector<int> w(size_t(TUNE_WEIGHT_COUNT), 0);
    modelscores(f, w.data(), &q);
    const double k = fitk(f, q, nullptr, 1);
    EXPECT_NEAR(k, 1.3, 2e-3);
    EXPECT_LT(lossof(f, q, k, nullptr, 0, 1), 1e-9);
    EXPECT_EQ(lossof(f, q, 1.3, nullptr, 0, 4), lossof(f, q, 1.3, nullptr, 0, 1));

    FeatureSet g;
    g.n = 3;
    g.base = {0, 400, -400};
    g.coef.assign(size_t(3 * TUNE_WEIGHT_COUNT), 0);
    g.target = {1.0f, 0.5f, 0.0f};
    modelscores(g, w.data(), &q);
    // K = 1: predictions 0.5, 10/11, 1/11.
    const double e = (0.25 + std::pow(0.5 - 10.0 / 11, 2) + std::pow(1.0 / 11, 2)) / 3;
    EXPECT_NEAR(lossof(g, q, 1.0, nullptr, 0, 1), e, 1e-12);
    // Only the selected positions count.
    std::vector<uint8_t> sel = {1, 0, 1};
    EXPECT_NEAR(lossof(g, q, 1.0, &sel, 0, 1), std::pow(0.5 - 10.0 / 11, 2), 1e-12);
    EXPECT_NEAR(lossof(g, q, 1.0, &sel, 1, 1), (0.25 + std::pow(1.0 / 11, 2)) / 2, 1e-12);
}

// A pass of the local search lowers the training loss, leaves frozen
// weights alone, and its kept scores are those of the new weights.
TEST_F(Tuner, LocalSearchPassLowersTheLoss) {
    std::vector<Sample> samples = fixturesamples();
    FeatureSet f;
    extractfeatures(samples, 2, 0, 1, &f);  // two worker processes
    ASSERT_EQ(f.mismatched, 0);
    std::vector<uint8_t> select(size_t(f.n), 0);
    std::vector<int> w = shipped;
    std::vector<double> q;
    modelscores(f, w.data(), &q);
    const double k = fitk(f, q, &select, 2);
    EXPECT_GT(k, 0.1);
    EXPECT_LT(k, 3.0);
    const double before = lossof(f, q, k, &select, 0, 2);
    uint8_t frozen[64] = {};
    frozen[tuneweightindex("pawn")] = 1;
    double after;
    const int changed = localsearchpass(f, &q, w.data(), frozen, 4, k, select, 2, &after);
    EXPECT_GT(changed, 0);
    EXPECT_LT(after, before);
    EXPECT_EQ(w[size_t(tuneweightindex("pawn"))], 100);
    std::vector<double> fresh;
    modelscores(f, w.data(), &fresh);
    EXPECT_EQ(fresh, q);
    EXPECT_NEAR(lossof(f, fresh, k, &select, 0, 2), after, 1e-12);
}

// With a floor, a pass never moves a weight below it, even where the
// loss would fall: weights at 0 whose fit goes negative stay at 0.
TEST_F(Tuner, LocalSearchPassKeepsWeightsAboveTheirFloor) {
    std::vector<Sample> samples = fixturesamples();
    FeatureSet f;
    extractfeatures(samples, 2, 0, 1, &f);
    std::vector<uint8_t> select(size_t(f.n), 0);
    std::vector<int> free_w(size_t(TUNE_WEIGHT_COUNT), 0), held_w = free_w;
    free_w[size_t(tuneweightindex("pawn"))] = held_w[size_t(tuneweightindex("pawn"))] = 100;
    std::vector<double> qf, qh;
    modelscores(f, free_w.data(), &qf);
    modelscores(f, held_w.data(), &qh);
    const double k = fitk(f, qf, &select, 2);
    uint8_t frozen[64] = {};
    frozen[tuneweightindex("pawn")] = 1;
    const std::vector<int> floor(size_t(TUNE_WEIGHT_COUNT), 0);
    double loss;
    int went_negative = 0;
    for (int pass = 0; pass < 3; pass++) {
        localsearchpass(f, &qf, free_w.data(), frozen, 8, k, select, 2, &loss);
        localsearchpass(f, &qh, held_w.data(), frozen, 8, k, select, 2, &loss, floor.data());
    }
    for (int j = 0; j < TUNE_WEIGHT_COUNT; j++) {
        EXPECT_GE(held_w[size_t(j)], 0) << tune_weights[j].name;
        went_negative += free_w[size_t(j)] < 0;
    }
    EXPECT_GT(went_negative, 0) << "the fixture should pull some weight below 0 without the floor";
    std::vector<double> fresh;
    modelscores(f, held_w.data(), &fresh);
    EXPECT_EQ(fresh, qh);
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> linesof(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    std::string line;
    while (std::getline(ss, line)) out.push_back(line);
    return out;
}

// The written file keeps every line of the shipped one but the values of
// the tuned keys, its comments in their column, and reads back through the
// engine's own reader with exactly the new values.
TEST_F(Tuner, WrittenIniKeepsLayoutAndReadsBack) {
    const std::string text = slurp(std::string(TARVO_TEST_DIR) + "/option.ini");
    ASSERT_FALSE(text.empty());
    std::vector<int> w = shipped;
    w[size_t(tuneweightindex("passed_pawn"))] = 7;           // 25 -> 7: one blank more before its comment
    w[size_t(tuneweightindex("queen_vs_bad_king"))] = -123;  // 0 -> -123: three fewer
    w[size_t(tuneweightindex("knight"))] = 1301;
    w[size_t(tuneweightindex("center_control"))] = 0;
    const std::string out = rewriteini(text, w.data());

    const auto a = linesof(text), b = linesof(out);
    ASSERT_EQ(a.size(), b.size());
    int changed = 0;
    for (size_t i = 0; i < a.size(); i++) {
        const size_t eq = a[i].find('=');
        if (a[i] == b[i]) continue;
        changed++;
        ASSERT_NE(eq, std::string::npos) << a[i];
        EXPECT_EQ(a[i].substr(0, eq + 1), b[i].substr(0, eq + 1));
        const size_t sa = a[i].find(';'), sb = b[i].find(';');
        if (sa != std::string::npos) {
            EXPECT_EQ(sa, sb) << b[i];
            EXPECT_EQ(a[i].substr(sa), b[i].substr(sb));
        }
    }
    EXPECT_EQ(changed, 4);
    EXPECT_NE(out.find("passed_pawn=7                    ; per rank"), std::string::npos);
    EXPECT_NE(out.find("queen_vs_bad_king=-123           ; rewards"), std::string::npos);

    const std::string path = std::string(TARVO_TEST_DIR) + "/tuned-roundtrip.ini";
    write_file(path, out);
    readoptionsfrom(path.c_str());
    std::remove(path.c_str());
    for (int j = 0; j < TUNE_WEIGHT_COUNT; j++)
        EXPECT_EQ(*tune_weights[j].variable, w[size_t(j)]) << tune_weights[j].name;
    EXPECT_EQ(piece_value[KNIGHT], 1301);
    EXPECT_EQ(tandem_bonus, bishop - 1301 + tandem);
    EXPECT_EQ(aspiration_window, 60);
    EXPECT_EQ(opening_phase, 6);
    EXPECT_EQ(evaluation_cache_size, 32768);
    readoptionsfrom((std::string(TARVO_TEST_DIR) + "/option.ini").c_str());
    EXPECT_EQ(knight, shipped[size_t(tuneweightindex("knight"))]);

    // The same text twice over gives the same file, and a key outside
    // [Evaluation] or in a comment is never touched.
    EXPECT_EQ(rewriteini(out, w.data()), out);
    const std::string odd = "[General]\npawn=5\n[Evaluation]\n; pawn=100\npawn = 90 ; x\n";
    std::vector<int> w2 = shipped;
    w2[size_t(tuneweightindex("pawn"))] = 104;
    EXPECT_EQ(rewriteini(odd, w2.data()), "[General]\npawn=5\n[Evaluation]\n; pawn=100\npawn = 104 ; x\n");
}

TEST(TunerPlot, SvgHasOneLinePerCurve) {
    const std::string svg = losscurvesvg({0.2, 0.15, 0.14}, {0.21, 0.17, 0.16});
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    size_t n = 0;
    for (size_t p = svg.find("<polyline"); p != std::string::npos; p = svg.find("<polyline", p + 1)) n++;
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(losscurvesvg({0.2}, {}).find("validation"), std::string::npos);
}

}  // namespace
