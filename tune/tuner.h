// The evaluation tuner: fits the weights of [Evaluation] to game results
// (Texel's method).  Each position is resolved by quiescence once, with the
// weights of the option file, and its leaf is split into a constant part
// and one count per tunable weight (the evaluation is linear in them); a
// pass of the local search then costs a few multiply-adds per position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---- The weights the tuner may change ----
struct TuneWeight {
    const char* name;  // the key in option.ini
    int* variable;     // the option variable
};
extern const TuneWeight tune_weights[];
extern const int TUNE_WEIGHT_COUNT;

// Index of the weight `name` in tune_weights, -1 when it is not one of them.
int tuneweightindex(const char* name);

// Sets the derived values (piece_value, tandem_bonus) and the material
// sums of the current position from the option variables.
void applyweights();

// ---- Labelled positions ----
struct Sample {
    std::string fen;
    float result;   // 1, 0.5 or 0 from White's side
    int has_score;  // 1 when a reference score was given
    int score;      // reference score, centipawns from White's side
};

// Reads "FEN|result[|score]" (result 1, 0.5, 0, 1-0, 1/2-1/2 or 0-1; a
// line may also be "FEN [1.0]").  Returns 1 when the line holds a sample.
int parsesample(const char* line, Sample* s);

// Sets up the record with ply 0 and the game phases of its own pieces, as
// the search driver does at its root.  Returns 0 when the record is refused.
int setupsample(const char* fen);

// 1 when the position set up last is quiet: the side to move is not in
// check and no capture improves on its static score (the quiescence
// search's line is empty).
int quietposition();

// ---- Features ----
struct FeatureSet {
    int n = 0;                  // positions kept
    std::vector<int32_t> base;  // score with every tunable weight at 0, White's side
    std::vector<int16_t> coef;  // n x TUNE_WEIGHT_COUNT counts, White's side
    std::vector<float> target;  // the value the model should predict, 0..1
    int refused = 0;            // records the set-up refused
    int mismatched = 0;         // positions whose score the counts do not reproduce
};

// Resolves each sample by quiescence (the leaf of its line) and extracts
// its features, in `workers` processes (the engine's state is per process).
// score_weight mixes the reference score into the target:
// target = (1 - w) * result + w * sigma(score) (samples without a score keep
// their result).
void extractfeatures(const std::vector<Sample>& samples, int workers, double score_weight, double score_k,
                     FeatureSet* out);

// ---- The fit ----
double sigmoid(double q, double k);

// Scores (White's side) of every position for the weights `w`.
void modelscores(const FeatureSet& f, const int* w, std::vector<double>* q);

// Mean squared error of the targets against sigmoid(K q) over the
// positions [begin, end) selected by `mask` (nullptr: all), in `threads`
// threads.
double lossof(const FeatureSet& f, const std::vector<double>& q, double k, const std::vector<uint8_t>* select,
              uint8_t want, int threads);

// The K in [lo, hi] of least loss (golden-section search).
double fitk(const FeatureSet& f, const std::vector<double>& q, const std::vector<uint8_t>* select, int threads,
            double lo = 0.05, double hi = 4.0);

// One pass of Texel's local search: each free weight is moved by +step,
// else by -step, and kept when the training loss falls.  Updates w and q,
// returns the number of weights changed and sets *loss to the new loss.
// With `lowest`, no weight is moved below its entry there.
int localsearchpass(const FeatureSet& f, std::vector<double>* q, int* w, const uint8_t* frozen, int step, double k,
                    const std::vector<uint8_t>& select, int threads, double* loss, const int* lowest = nullptr);

// ---- Output ----
// The option file `text` with the values of the tunable keys of its
// [Evaluation] section replaced by `w`; every other character is kept
// (a value that grows or shrinks takes its room from the blanks before an
// inline comment, so the comments stay in their column where they can).
std::string rewriteini(const std::string& text, const int* w);

// A small SVG picture of the loss curves (one value per pass; validation
// may be empty).
std::string losscurvesvg(const std::vector<double>& train, const std::vector<double>& validation);
