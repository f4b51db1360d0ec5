#include "tarnleague/rating.h"

#include <algorithm>
#include <cmath>

namespace tarn {

// The two-sided 95% point of the standard normal distribution.
static const double Z95 = 1.96;

PairMoments pairMoments(const long long counts[PairOutcomes]) {
    long long pairs = 0;
    double sum = 0;
    for (int k = 0; k < PairOutcomes; k++) {
        pairs += counts[k];
        sum += (double)counts[k] * (k / 4.0);
    }
    if (pairs == 0) return {0, 0.5, 0};
    double mean = sum / (double)pairs, squares = 0;
    for (int k = 0; k < PairOutcomes; k++) {
        double d = k / 4.0 - mean;
        squares += (double)counts[k] * d * d;
    }
    return {pairs, mean, squares / (double)pairs};
}

double scoreToElo(double score, long long games) {
    if (games <= 0) return 0;
    double h = 0.25 / (double)games;
    double s = std::min(std::max(score, h), 1 - h);
    return -400 * std::log10(1 / s - 1);
}

double eloToScore(double elo) {
    return 1 / (1 + std::pow(10.0, -elo / 400));
}

double normalCdf(double x) {
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

Bounds scoreBounds(const PairMoments& moments) {
    if (moments.pairs == 0) return {0, 1};
    double half = Z95 * std::sqrt(moments.variance / (double)moments.pairs);
    return {std::max(moments.mean - half, 0.0), std::min(moments.mean + half, 1.0)};
}

double pairElo(const long long counts[PairOutcomes]) {
    PairMoments m = pairMoments(counts);
    return scoreToElo(m.mean, 2 * m.pairs);
}

Bounds pairEloBounds(const long long counts[PairOutcomes]) {
    PairMoments m = pairMoments(counts);
    Bounds s = scoreBounds(m);
    return {scoreToElo(s.low, 2 * m.pairs), scoreToElo(s.high, 2 * m.pairs)};
}

double pairLos(const long long counts[PairOutcomes]) {
    PairMoments m = pairMoments(counts);
    if (m.pairs == 0) return 0.5;
    if (m.variance <= 0) return m.mean > 0.5 ? 1 : m.mean < 0.5 ? 0 : 0.5;
    return normalCdf((m.mean - 0.5) / std::sqrt(m.variance / (double)m.pairs));
}

double sprtVarianceFloor(double elo0, double elo1) {
    double s = (eloToScore(elo0) + eloToScore(elo1)) / 2;
    return s * (1 - s) / 2 / 16;
}

SprtResult sprt(const long long counts[PairOutcomes], double elo0, double elo1, double alpha,
                double beta) {
    SprtResult r;
    r.lower = std::log(beta / (1 - alpha));
    r.upper = std::log((1 - beta) / alpha);
    PairMoments m = pairMoments(counts);
    r.llr = 0;
    double s0 = eloToScore(elo0), s1 = eloToScore(elo1);
    if (m.pairs >= 2) {
        double v = std::max(m.variance, sprtVarianceFloor(elo0, elo1));
        r.llr = (double)m.pairs * (s1 - s0) * (2 * m.mean - s0 - s1) / (2 * v);
    }
    r.verdict = r.llr >= r.upper   ? SprtVerdict::AcceptH1
                : r.llr <= r.lower ? SprtVerdict::AcceptH0
                                   : SprtVerdict::Continue;
    return r;
}

}  // namespace tarn
