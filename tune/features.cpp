// Labelled positions and their features: the set-up of a sample, the
// quiet test, the resolution by quiescence and the split of the leaf's
// score into a constant part and one count per tunable weight.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/setup.h"
#include "config/options.h"
#include "eval/eval.h"
#include "position/fen.h"
#include "position/position.h"
#include "search/clock.h"
#include "search/search.h"
#include "search/think.h"
#include "tune/tuner.h"

// The weights whose terms add them linearly: each counts a number of times
// that depends on the position alone.  Not here: the phase limits and the
// mobility percents (thresholds, not amounts) and the two keys no term uses.
const TuneWeight tune_weights[] = {
    {"pawn", &pawn},
    {"knight", &knight},
    {"bishop", &bishop},
    {"rook", &rook},
    {"queen", &queen},
    {"castling", &castling},
    {"castle_impossible", &castle_impossible},
    {"doubled_pawn", &doubled_pawn},
    {"isolated_pawn", &isolated_pawn},
    {"backward_pawn", &backward_pawn},
    {"passed_pawn", &passed_pawn},
    {"weakness_degree", &weakness_degree},
    {"double_bishop", &double_bishop},
    {"tandem", &tandem},
    {"outpost", &outpost},
    {"superprotection", &superprotection},
    {"bad_knight", &bad_knight},
    {"bad_bishop", &bad_bishop},
    {"pawn_in_center", &pawn_in_center},
    {"piece_on_strong_square", &piece_on_strong_square},
    {"piece_on_open_file", &piece_on_open_file},
    {"hanging_pawns", &hanging_pawns},
    {"pawn_majority", &pawn_majority},
    {"weak_square_of_one_color", &weak_square_of_one_color},
    {"queen_vs_bad_king", &queen_vs_bad_king},
    {"center_control", &center_control},
};
// This count is also the stride of the count table: a position's counts take this many consecutive
// entries of coef, in the order of the table above.
const int TUNE_WEIGHT_COUNT = int(sizeof tune_weights / sizeof tune_weights[0]);
static_assert(sizeof tune_weights / sizeof tune_weights[0] <= 64, "the tools keep the weights in arrays of 64");

// The match is exact and case-sensitive, and an unknown name gives -1, which must be checked
// before it is used as an index.
int tuneweightindex(const char* name) {
    for (int i = 0; i < TUNE_WEIGHT_COUNT; i++)
        if (strcmp(tune_weights[i].name, name) == 0) return i;
    return -1;
}

// Must follow every write through tune_weights: such a write changes just the option variable,
// while piece_value and the material sums of the position on the board are derived from it and
// would keep the old weights.
void applyweights() {
    setpiecevalues();
    for (int c = 0; c < 2; c++) {
        material[c] = 0;
        for (int code = 1; code < 8; code++) material[c] += piece_value[code] * piece_count[c][code];
    }
}

// A bar takes precedence over a bracket, and only the bar form can carry a score. On refusal *s is
// left untouched, since nothing is stored before the label has been accepted.
int parsesample(const char* line, Sample* s) {
    const char* bar = strchr(line, '|');
    const char* bracket = strchr(line, '[');
    const char* label;
    size_t fen_len;
    if (bar) {
        fen_len = size_t(bar - line);
        label = bar + 1;
    } else if (bracket) {
        fen_len = size_t(bracket - line);
        label = bracket + 1;
    } else {
        return 0;
    }
    while (fen_len > 0 && (line[fen_len - 1] == ' ' || line[fen_len - 1] == ';')) fen_len--;
    if (fen_len == 0) return 0;
    while (*label == ' ' || *label == '"') label++;
    // Has to come before the numeric reading: strtod would stop at the slash of "1/2-1/2", return
    // 1 and turn a draw into a win.
    if (strncmp(label, "1/2", 3) == 0) s->result = 0.5f;
    else if (strncmp(label, "1-0", 3) == 0) s->result = 1.0f;
    else if (strncmp(label, "0-1", 3) == 0) s->result = 0.0f;
    else {
        char* end;
        double r = strtod(label, &end);
        if (end == label || !(r == 0.0 || r == 0.5 || r == 1.0)) return 0;
        s->result = float(r);
    }
    s->fen.assign(line, fen_len);
    s->has_score = 0;
    s->score = 0;
    if (bar) {
        const char* second = strchr(label, '|');
        if (second) {
            char* end;
            long v = strtol(second + 1, &end, 10);
            // A second bar with no number after it is no error; the sample then simply has no
            // score.
            if (end != second + 1) {
                s->has_score = 1;
                s->score = int(v);
            }
        }
    }
    return 1;
}

// Returns 0 when setupfen refuses the text. Resetting ply matters to the callers, which read the
// results at the root: pv[0], pv_length[0] and in_check[side][ply].
int setupsample(const char* fen) {
    if (!setupfen(fen)) return 0;
    ply = 0;
    history_len = 0;
    move_end[-1] = 0;
    stop_search = 0;
    time_mode = 0;  // no clock: quiescence runs to its end
    stop_time = UINT32_MAX;
    setphases();
    return 1;
}

// Works on the position set up last, so setupsample comes first. With the full window, an empty
// line at the root means that no capture improved on standing pat.
int quietposition() {
    checkcondition();
    if (in_check[side][ply]) return 0;
    quiesce(-MATE, MATE, 0);
    return pv_length[0] == 0;
}

namespace {

// Score of the current position from White's side.
int whitescore() {
    const int e = eval(0);
    return side == WHITE ? e : -e;
}

// Plays the quiescence line of the position set up last and leaves its
// leaf on the board.
void resolve() {
    quiesce(-MATE, MATE, 0);
    Move line[MAX_PLY];
    const int len = pv_length[0];
    // The line is copied out first, so that the replay does not depend on the search's own table.
    for (int i = 0; i < len; i++) line[i] = pv[0][i];
    for (int i = 0; i < len; i++) {
        checkcondition();
        // A refused move ends the replay, and the position reached so far serves as the leaf.
        if (!makemove(line[i])) break;
    }
}

// Features of the leaf: base score and counts; returns 0 when the counts
// do not reproduce the score under the current weights.
int leaffeatures(int32_t* base, int16_t* coef) {
    // Each count is found by probing: with all weights at 0 the score is the base, and raising one
    // weight to 1 adds its count. If the base is 12 and the score with pawn at 1 is 14, the count
    // is 2, and a pawn of 100 contributes 200 to the model. The evaluation cache has to be off, as
    // the same position is scored under many weight sets.
    int saved[64];
    for (int i = 0; i < TUNE_WEIGHT_COUNT; i++) {
        saved[i] = *tune_weights[i].variable;
        *tune_weights[i].variable = 0;
    }
    applyweights();
    *base = whitescore();
    for (int i = 0; i < TUNE_WEIGHT_COUNT; i++) {
        *tune_weights[i].variable = 1;
        applyweights();
        coef[i] = int16_t(whitescore() - *base);
        *tune_weights[i].variable = 0;
    }
    int64_t model = *base;
    for (int i = 0; i < TUNE_WEIGHT_COUNT; i++) {
        *tune_weights[i].variable = saved[i];
        model += int64_t(saved[i]) * coef[i];
    }
    // Restores the derived values too, both for the comparison below and for the quiescence of the
    // next sample.
    applyweights();
    return model == whitescore();
}

}  // namespace

// Maps a score to an expected result: 0 gives 0.5, and with k = 1 a score of 400 gives 10/11 and
// -400 gives 1/11.
double sigmoid(double q, double k) { return 1.0 / (1.0 + std::pow(10.0, -k * q / 400.0)); }

// The engine works on global state, so the samples are shared out among forked processes, each
// with its own copy of the board and weights. Rows come out in sample order whatever the number of
// workers, but dropped samples leave no gap, so row i belongs to sample i only when none was
// dropped.
void extractfeatures(const std::vector<Sample>& samples, int workers, double score_weight, double score_k,
                     FeatureSet* out) {
    const int n = int(samples.size());
    const int w = TUNE_WEIGHT_COUNT;
    if (workers < 1) workers = 1;
    // Shared pages the worker processes fill: base, counts, a status byte.
    const size_t bytes = size_t(n) * (sizeof(int32_t) + sizeof(int16_t) * w + 1) + 64;
    // The mapping must be shared, or the children's writes would stay in their private copies. The
    // widest type is laid out first, which keeps each array aligned, and the extra 64 bytes keep
    // the length above zero for an empty sample set.
    void* mem = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) {
        perror("mmap");
        exit(1);
    }
    int32_t* base = static_cast<int32_t*>(mem);
    int16_t* coef = reinterpret_cast<int16_t*>(base + n);
    uint8_t* status = reinterpret_cast<uint8_t*>(coef + size_t(n) * w);
    // Text still buffered at the fork would be copied into each child and printed again by its own
    // flush.
    fflush(stdout);
    std::vector<pid_t> children;
    for (int k = 0; k < workers; k++) {
        // Neighbouring ranges meet exactly: 10 samples over 3 workers give 0-3, 3-6 and 6-10, the
        // end excluded. The 64-bit product cannot overflow on large sets.
        const int begin = int(int64_t(n) * k / workers), end = int(int64_t(n) * (k + 1) / workers);
        pid_t pid = workers == 1 ? 0 : fork();
        if (pid < 0) {
            perror("fork");
            exit(1);
        }
        if (pid == 0) {
            for (int i = begin; i < end; i++) {
                if (!setupsample(samples[i].fen.c_str())) {
                    status[i] = 1;
                    continue;
                }
                resolve();
                status[i] = leaffeatures(&base[i], &coef[size_t(i) * w]) ? 0 : 2;
            }
            // A single worker runs in this very process, so it must leave the loop rather than
            // exit.
            if (workers == 1) break;
            fflush(stdout);
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        if (workers == 1) break;
        int st;
        waitpid(pid, &st, 0);
        if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
            fprintf(stderr, "feature worker failed\n");
            exit(1);
        }
    }
    // Keep the positions whose counts are exact.
    out->n = 0;
    out->base.clear();
    out->coef.clear();
    out->target.clear();
    out->refused = out->mismatched = 0;
    for (int i = 0; i < n; i++) {
        if (status[i] == 1) {
            out->refused++;
            continue;
        }
        if (status[i] == 2) {
            out->mismatched++;
            continue;
        }
        out->base.push_back(base[i]);
        out->coef.insert(out->coef.end(), coef + size_t(i) * w, coef + size_t(i + 1) * w);
        // With a score weight of 0.25, a win scored 0 gets the target 0.75 * 1 + 0.25 * 0.5 =
        // 0.875.
        double t = samples[i].result;
        if (samples[i].has_score && score_weight > 0)
            t = (1 - score_weight) * t + score_weight * sigmoid(samples[i].score, score_k);
        out->target.push_back(float(t));
        out->n++;
    }
    munmap(mem, bytes);
}
