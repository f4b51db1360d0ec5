// Rating statistics over game pairs: the two games of one start state, one from each seat.
// A game pair scores 0, 1/2, 1, 3/2 or 2 points for a player (a win 1, a tie 1/2 per game);
// the five counts of game pairs by those points (pentanomial counts) are the unit of every
// interval and likelihood of superiority here and of the sequential test (sprt.h), so the
// dependence of the two games that share a stake deck is accounted for.
#pragma once

namespace tarn {

// Pentanomial counts: counts[k] game pairs scored k/2 points (k half points) for the side
// they are seen from. Turned to the other side, counts[k] becomes counts[4 - k].
constexpr int PairOutcomes = 5;

// The two-sided 95% point of the standard normal distribution: every interval here is
// +- Z95 standard errors.
constexpr double Z95 = 1.96;

// A closed range of values, low <= high.
struct Bounds {
    double low, high;
};

// The per-pair score as a fraction of the two games, x = k/4 for counts[k]: the number of
// game pairs, their mean score fraction (the score per game) and its population variance
// (divided by the number of pairs, the multinomial estimate).
struct PairMoments {
    long long pairs;
    double mean, variance;
};

// Returns the game pairs, mean and variance of the counts; mean 0.5 and variance 0 for none.
PairMoments pairMoments(const long long counts[PairOutcomes]);

// The Elo difference that expects the given score per game: -400 log10(1/s - 1), with s
// first clamped to [h, 1 - h], h = 1/(4 games): a clean sweep counts as if a quarter of a
// game had gone the other way, nearer to it than any score short of a sweep (a tie is half
// a game). So Elo stays finite, at most 400 log10(4 games - 1); 0 for no games.
double scoreToElo(double score, long long games);

// The expected score per game of an Elo difference: 1 / (1 + 10^(-elo/400)).
double eloToScore(double elo);

// The standard normal distribution function Phi(x).
double normalCdf(double x);

// The 95% interval of the score per game over the pairs: mean +- 1.96 sqrt(variance/pairs),
// cut to [0, 1]. Only meaningful for two pairs or more.
Bounds scoreBounds(const PairMoments& moments);

// The 95% Elo interval of the moments of game pairs of two games each: scoreToElo of both
// ends of scoreBounds.
Bounds eloBounds(const PairMoments& moments);

// The likelihood of superiority of the moments' side: Phi((mean - 1/2) / sqrt(variance /
// pairs)); with zero variance 1, 0 or 1/2 as the mean is above, below or at 1/2; 1/2 for no
// pairs.
double losOf(const PairMoments& moments);

// The Elo of the counts' score per game (clamped over 2 games a pair as scoreToElo does).
double pairElo(const long long counts[PairOutcomes]);

// The 95% Elo interval of the counts: eloBounds of their moments.
Bounds pairEloBounds(const long long counts[PairOutcomes]);

// Likelihood of superiority of the counts' side: Phi((m - 1) / se), m the mean points per
// pair and se = sqrt(v / pairs) with v their variance, i.e. losOf their moments.
double pairLos(const long long counts[PairOutcomes]);

}  // namespace tarn
