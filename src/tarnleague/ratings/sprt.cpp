/*
 * Weighs how far the mean score of the game pairs lies from the midpoint of the two hypotheses'
 * scores: above it the ratio is positive and leans to H1, below it to H0.
 */
#include "tarnleague/ratings/sprt.h"

#include <algorithm>
#include <cmath>

namespace tarn {

double sprtVarianceFloor(double elo0, double elo1) {
    double s = (eloToScore(elo0) + eloToScore(elo1)) / 2;
    return s * (1 - s) / 2 / 16;
}

SprtResult sprt(const long long counts[PairOutcomes], double elo0, double elo1, double alpha,
                double beta) {
    SprtResult r;
    // With alpha = beta = 0.05 the bounds are about -2.94 and 2.94.
    r.lower = std::log(beta / (1 - alpha));
    r.upper = std::log((1 - beta) / alpha);
    PairMoments m = pairMoments(counts);
    r.llr = 0;
    double s0 = eloToScore(elo0), s1 = eloToScore(elo1);
    if (m.pairs >= 2) {
        // The floor keeps the divisor above zero when every game pair scored alike.
        double v = std::max(m.variance, sprtVarianceFloor(elo0, elo1));
        r.llr = (double)m.pairs * (s1 - s0) * (2 * m.mean - s0 - s1) / (2 * v);
    }
    r.verdict = r.llr >= r.upper   ? SprtVerdict::AcceptH1
                : r.llr <= r.lower ? SprtVerdict::AcceptH0
                                   : SprtVerdict::Continue;
    return r;
}

}  // namespace tarn
