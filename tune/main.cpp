// tarvo_tune: the evaluation tuner's command line.
//
//   tarvo_tune filter [--options FILE] [DATA...]
//       prints the quiet positions of the data (or of standard input): not
//       in check, and no capture better than the static score.
//   tarvo_tune tune [--options FILE] [--out FILE] [--curve FILE] [--workers N]
//                   [--threads N] [--step N] [--passes N] [--freeze KEYS] [--only KEYS]
//                   [--limit N] [--score-weight W] [--signed] DATA...
//       fits K, then the weights, and writes the tuned option file.  Each
//       weight is a penalty or a bonus by the sign its term gives it, so
//       none is moved below 0 (a negative doubled-pawn penalty would be a
//       bonus for doubled pawns) unless --signed is given.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/options.h"
#include "position/position.h"
#include "search/startup.h"
#include "tune/tuner.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The engine's start-up without its files other than the option file: the
// keys are made in memory (no table uses them here: the evaluation cache
// stays off) and the reader's messages go to standard error.
void starttuner(const char* options) {
    fflush(stdout);
    const int saved = dup(1);
    dup2(2, 1);
    startengine(options, START_MEMORY_KEYS);
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    use_evaluation_cache = 0;
    use_transposition = 0;
}

// Every sample of the files (standard input when none).
void readsamples(const std::vector<const char*>& files, std::vector<std::string>* lines, std::vector<Sample>* out) {
    auto take = [&](FILE* f) {
        char buf[512];
        Sample s;
        while (fgets(buf, sizeof buf, f)) {
            buf[strcspn(buf, "\r\n")] = 0;
            if (!parsesample(buf, &s)) continue;
            out->push_back(s);
            if (lines) lines->push_back(buf);
        }
    };
    if (files.empty()) take(stdin);
    for (const char* name : files) {
        FILE* f = fopen(name, "r");
        if (!f) {
            fprintf(stderr, "cannot open %s\n", name);
            exit(1);
        }
        take(f);
        fclose(f);
    }
}

int filtercommand(int argc, char** argv) {
    const char* options = "option.ini";
    std::vector<const char*> files;
    for (int i = 0; i < argc; i++) {
        if (!strcmp(argv[i], "--options") && i + 1 < argc) options = argv[++i];
        else files.push_back(argv[i]);
    }
    starttuner(options);
    std::vector<std::string> lines;
    std::vector<Sample> samples;
    readsamples(files, &lines, &samples);
    long kept = 0;
    for (size_t i = 0; i < samples.size(); i++) {
        if (!setupsample(samples[i].fen.c_str()) || !quietposition()) continue;
        puts(lines[i].c_str());
        kept++;
    }
    fprintf(stderr, "filter: %ld of %zu positions are quiet\n", kept, samples.size());
    return 0;
}

std::string readfile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fprintf(stderr, "cannot open %s\n", path);
        exit(1);
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writefile(const char* path, const std::string& text) {
    FILE* f = fopen(path, "w");
    if (!f) {
        fprintf(stderr, "cannot write %s\n", path);
        exit(1);
    }
    fputs(text.c_str(), f);
    fclose(f);
}

int tunecommand(int argc, char** argv) {
    const char* options = "option.ini";
    const char* out = "tuned.ini";
    const char* curve = "loss.svg";
    const char* freeze = "pawn";
    const char* only = nullptr;  // when given, every other weight is frozen
    int workers = 5, threads = 5, step = 8, passes = 200;
    long limit = 0;
    double score_weight = 0;
    bool keep_signs = true;
    std::vector<const char*> files;
    for (int i = 0; i < argc; i++) {
        const bool more = i + 1 < argc;
        if (!strcmp(argv[i], "--options") && more) options = argv[++i];
        else if (!strcmp(argv[i], "--out") && more) out = argv[++i];
        else if (!strcmp(argv[i], "--curve") && more) curve = argv[++i];
        else if (!strcmp(argv[i], "--workers") && more) workers = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--threads") && more) threads = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--step") && more) step = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--passes") && more) passes = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--freeze") && more) freeze = argv[++i];
        else if (!strcmp(argv[i], "--only") && more) only = argv[++i];
        else if (!strcmp(argv[i], "--limit") && more) limit = atol(argv[++i]);
        else if (!strcmp(argv[i], "--score-weight") && more) score_weight = atof(argv[++i]);
        else if (!strcmp(argv[i], "--signed")) keep_signs = false;
        else files.push_back(argv[i]);
    }
    starttuner(options);
    const std::string shipped = readfile(options);

    // --only KEYS frees just those weights; otherwise --freeze KEYS holds
    // those (pawn by default, which keeps the units those of a pawn).
    uint8_t frozen[64] = {};
    if (only)
        for (int j = 0; j < TUNE_WEIGHT_COUNT; j++) frozen[j] = 1;
    for (const char* p = only ? only : freeze; *p;) {
        const char* e = strchr(p, ',');
        std::string name = e ? std::string(p, size_t(e - p)) : std::string(p);
        if (!name.empty()) {
            const int j = tuneweightindex(name.c_str());
            if (j < 0) {
                fprintf(stderr, "not a tunable weight: %s\n", name.c_str());
                return 1;
            }
            frozen[j] = only ? 0 : 1;
        }
        if (!e) break;
        p = e + 1;
    }

    auto t0 = std::chrono::steady_clock::now();
    std::vector<Sample> samples;
    readsamples(files, nullptr, &samples);
    if (limit > 0 && long(samples.size()) > limit) samples.resize(size_t(limit));
    printf("read %zu positions in %.1f s\n", samples.size(), seconds_since(t0));

    t0 = std::chrono::steady_clock::now();
    FeatureSet f;
    extractfeatures(samples, workers, score_weight, 1.0, &f);
    printf(
        "features of %d positions (resolved by quiescence) in %.1f s with %d processes; %d refused, %d not "
        "reproduced by the counts (left out)\n",
        f.n, seconds_since(t0), workers, f.refused, f.mismatched);
    if (f.n == 0) return 1;
    samples.clear();
    samples.shrink_to_fit();

    // Hold out one block in ten (blocks of 1000 positions keep most games
    // whole on one side).
    std::vector<uint8_t> select(size_t(f.n));
    for (int i = 0; i < f.n; i++) select[size_t(i)] = uint8_t((i / 1000) % 10 == 9);

    std::vector<int> w(static_cast<size_t>(TUNE_WEIGHT_COUNT));
    for (int j = 0; j < TUNE_WEIGHT_COUNT; j++) w[size_t(j)] = *tune_weights[j].variable;
    std::vector<double> q;
    modelscores(f, w.data(), &q);
    // The floor of each weight: 0, or its shipped value when that is below.
    std::vector<int> lowest(w.size());
    for (size_t j = 0; j < w.size(); j++) lowest[j] = std::min(0, w[j]);

    t0 = std::chrono::steady_clock::now();
    const double k = fitk(f, q, &select, threads);
    double train = lossof(f, q, k, &select, 0, threads), valid = lossof(f, q, k, &select, 1, threads);
    printf("K = %.4f (fitted in %.2f s); loss %.6f, validation %.6f\n", k, seconds_since(t0), train, valid);
    std::vector<double> train_curve{train}, valid_curve{valid};
    // The weights written are those of the pass with the least validation
    // loss: later passes that only fit the training positions better are
    // over-fitting.
    std::vector<int> best_w = w;
    double best_valid = valid;
    int best_pass = 0;

    for (int pass = 1; pass <= passes && step >= 1; pass++) {
        t0 = std::chrono::steady_clock::now();
        const int changed = localsearchpass(f, &q, w.data(), frozen, step, k, select, threads, &train,
                                            keep_signs ? lowest.data() : nullptr);
        valid = lossof(f, q, k, &select, 1, threads);
        train_curve.push_back(train);
        valid_curve.push_back(valid);
        printf("pass %d: step %d, loss %.6f, validation %.6f, %d weights changed (%.2f s)\n", pass, step, train, valid,
               changed, seconds_since(t0));
        fflush(stdout);
        if (valid < best_valid) {
            best_valid = valid;
            best_w = w;
            best_pass = pass;
        }
        if (changed == 0) step /= 2;
    }
    printf("least validation loss %.6f after pass %d: those weights are written\n", best_valid, best_pass);
    w = best_w;

    printf("weights (shipped -> tuned):\n");
    for (int j = 0; j < TUNE_WEIGHT_COUNT; j++)
        printf("  %-26s %5d -> %5d\n", tune_weights[j].name, *tune_weights[j].variable, w[size_t(j)]);
    writefile(out, rewriteini(shipped, w.data()));
    writefile(curve, losscurvesvg(train_curve, valid_curve));
    printf("wrote %s and %s\n", out, curve);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && !strcmp(argv[1], "filter")) return filtercommand(argc - 2, argv + 2);
    if (argc >= 2 && !strcmp(argv[1], "tune")) return tunecommand(argc - 2, argv + 2);
    fprintf(stderr,
            "usage: tarvo_tune filter [--options FILE] [DATA...]\n"
            "       tarvo_tune tune [--options FILE] [--out FILE] [--curve FILE] [--workers N] [--threads N]\n"
            "                       [--step N] [--passes N] [--freeze KEY,...] [--only KEY,...] [--limit N]\n"
            "                       [--score-weight W] [--signed] DATA...\n");
    return 2;
}
