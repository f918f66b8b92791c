// The fit: scores from the counts, the loss, the sigmoid constant and the
// local search over the integer weights.
#include <cmath>
#include <thread>

#include "tune/tuner.h"

// Stands in for the evaluation: a base of 10 and a count of 2 at weight 100 give 210. The sums are
// whole numbers, which a double holds exactly, so scores updated step by step can equal fresh
// ones.
void modelscores(const FeatureSet& f, const int* w, std::vector<double>* q) {
    const int nw = TUNE_WEIGHT_COUNT;
    q->assign(size_t(f.n), 0.0);
    for (int i = 0; i < f.n; i++) {
        const int16_t* c = &f.coef[size_t(i) * nw];
        int64_t s = f.base[size_t(i)];
        for (int j = 0; j < nw; j++) s += int64_t(w[j]) * c[j];
        (*q)[size_t(i)] = double(s);
    }
}

namespace {

// Sum of squared errors over [begin, end) of the selected positions, with
// every score moved by delta times the counts of weight j (j < 0: unmoved).
double errorsum(const FeatureSet& f, const std::vector<double>& q, double k, const uint8_t* select, uint8_t want, int j,
                double delta, int begin, int end, int64_t* count) {
    const int nw = TUNE_WEIGHT_COUNT;
    // Turns the power of ten into exp, so the logarithm is taken once and not per position.
    const double scale = -k * std::log(10.0) / 400.0;
    double sum = 0;
    int64_t m = 0;
    for (int i = begin; i < end; i++) {
        if (select && select[i] != want) continue;
        double s = q[size_t(i)];
        // A trial move of one weight needs just its own count, so neither the scores nor the
        // weights are touched.
        if (j >= 0) s += delta * f.coef[size_t(i) * nw + size_t(j)];
        const double p = 1.0 / (1.0 + std::exp(scale * s));
        const double e = f.target[size_t(i)] - p;
        sum += e * e;
        m++;
    }
    *count = m;
    return sum;
}

// The loss with weight j moved by delta, over `threads` fixed slices.
double trialloss(const FeatureSet& f, const std::vector<double>& q, double k, const std::vector<uint8_t>* select,
                 uint8_t want, int j, double delta, int threads) {
    const uint8_t* sel = select ? select->data() : nullptr;
    if (threads <= 1 || f.n < 20000) {
        int64_t m;
        double s = errorsum(f, q, k, sel, want, j, delta, 0, f.n, &m);
        // A selection that matches no position has loss 0 instead of a division by zero.
        return m ? s / double(m) : 0.0;
    }
    // Each thread writes its own slot, so no lock is needed, and the slots are read after all have
    // joined.
    std::vector<double> sums(size_t(threads), 0.0);
    std::vector<int64_t> counts(size_t(threads), 0);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++) {
        const int begin = int(int64_t(f.n) * t / threads), end = int(int64_t(f.n) * (t + 1) / threads);
        pool.emplace_back([&, t, begin, end] {
            sums[size_t(t)] = errorsum(f, q, k, sel, want, j, delta, begin, end, &counts[size_t(t)]);
        });
    }
    for (auto& th : pool) th.join();
    // Adding in slice order, not in order of finishing, gives the same rounding on every run with
    // the same thread count.
    double s = 0;
    int64_t m = 0;
    for (int t = 0; t < threads; t++) {
        s += sums[size_t(t)];
        m += counts[size_t(t)];
    }
    return m ? s / double(m) : 0.0;
}

}  // namespace

double lossof(const FeatureSet& f, const std::vector<double>& q, double k, const std::vector<uint8_t>* select,
              uint8_t want, int threads) {
    return trialloss(f, q, k, select, want, -1, 0.0, threads);
}

// Golden-section search on the positions marked 0. It relies on the loss having a single valley
// between lo and hi.
double fitk(const FeatureSet& f, const std::vector<double>& q, const std::vector<uint8_t>* select, int threads,
            double lo, double hi) {
    const double g = (std::sqrt(5.0) - 1) / 2;
    double a = lo, b = hi;
    double x1 = b - g * (b - a), x2 = a + g * (b - a);
    double f1 = lossof(f, q, x1, select, 0, threads), f2 = lossof(f, q, x2, select, 0, threads);
    while (b - a > 1e-5) {
        // The inner point that stays is reused, so a round costs one new loss. From 0 to 1 the
        // points are 0.382 and 0.618; when the left one wins, the range ends at 0.618 and 0.382 is
        // its new right point.
        if (f1 <= f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - g * (b - a);
            f1 = lossof(f, q, x1, select, 0, threads);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + g * (b - a);
            f2 = lossof(f, q, x2, select, 0, threads);
        }
    }
    return (a + b) / 2;
}

// On entry q must hold the scores of w, and both move together from then on. An accepted step
// counts at once, so later weights are tried against it.
int localsearchpass(const FeatureSet& f, std::vector<double>* q, int* w, const uint8_t* frozen, int step, double k,
                    const std::vector<uint8_t>& select, int threads, double* loss, const int* lowest) {
    const int nw = TUNE_WEIGHT_COUNT;
    double best = lossof(f, *q, k, &select, 0, threads);
    int changed = 0;
    for (int j = 0; j < nw; j++) {
        if (frozen && frozen[j]) continue;
        for (int dir : {+1, -1}) {
            // A step that would cross the floor is skipped, not shortened: from 5 with step 8 and
            // floor 0, going down has to wait for a smaller step.
            if (lowest && w[j] + dir * step < lowest[j]) continue;
            const double l = trialloss(f, *q, k, &select, 0, j, double(dir * step), threads);
            // A tie is no gain, so a weight that no position counts stays put.
            if (l < best) {
                best = l;
                w[j] += dir * step;
                // The held-out positions are moved too, because the validation loss is read from
                // the same scores.
                for (int i = 0; i < f.n; i++)
                    (*q)[size_t(i)] += double(dir * step) * f.coef[size_t(i) * nw + size_t(j)];
                changed++;
                // The opposite step would just undo this one, so a weight moves at most once in a
                // pass.
                break;
            }
        }
    }
    *loss = best;
    return changed;
}
