/*
 * Reduces the five counts of game pairs to a mean and a variance, and derives Elo, 95% bounds and
 * the likelihood of superiority from these. The functions that take counts go through pairMoments
 * first, and a pair counts as two games wherever a score is clamped for Elo.
 */
#include "tarnleague/ratings/elo.h"

#include <algorithm>
#include <cmath>

namespace tarn {

// Counts 0 0 2 0 2 give 4 pairs, mean (2 * 0.5 + 2 * 1) / 4 = 0.75 and variance 0.0625.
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
    // A score of 1 over 2 games has h = 0.125 and becomes 0.875, about 338 Elo.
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

Bounds eloBounds(const PairMoments& m) {
    Bounds s = scoreBounds(m);
    return {scoreToElo(s.low, 2 * m.pairs), scoreToElo(s.high, 2 * m.pairs)};
}

double losOf(const PairMoments& m) {
    if (m.pairs == 0) return 0.5;
    // Zero variance is settled here because the quotient below would divide by zero.
    if (m.variance <= 0) return m.mean > 0.5 ? 1 : m.mean < 0.5 ? 0 : 0.5;
    return normalCdf((m.mean - 0.5) / std::sqrt(m.variance / (double)m.pairs));
}

Bounds pairEloBounds(const long long counts[PairOutcomes]) {
    return eloBounds(pairMoments(counts));
}

double pairLos(const long long counts[PairOutcomes]) {
    return losOf(pairMoments(counts));
}

}  // namespace tarn
