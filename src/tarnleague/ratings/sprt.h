// The sequential probability ratio test of two Elo hypotheses over game pairs, weighed on
// their pentanomial counts (elo.h).
#pragma once

#include "tarnleague/ratings/elo.h"

namespace tarn {

// The least variance of a game pair's score the sequential test assumes: a sixteenth of the
// Bernoulli variance of a pair of games, s (1 - s) / 2, at s the mean of the hypotheses'
// scores: well below the spread of game pairs of players that differ, and large enough that
// players whose every game pair scores alike accept elo0 = 0 within a few units.
double sprtVarianceFloor(double elo0, double elo1);

enum class SprtVerdict { Continue, AcceptH0, AcceptH1 };

struct SprtResult {
    double llr;    // log-likelihood ratio of H1 (elo1) against H0 (elo0)
    double lower;  // ln(beta / (1 - alpha)): accept H0 at or below
    double upper;  // ln((1 - beta) / alpha): accept H1 at or above
    SprtVerdict verdict;
};

// Sequential probability ratio test of elo0 against elo1 (Elo per game, elo0 < elo1) with
// error rates alpha (false H1) and beta (false H0), on the counts' side. The per-pair score
// fraction x is taken as normal with the observed variance v; with s0 = eloToScore(elo0),
// s1 = eloToScore(elo1) and m the mean of x over N pairs,
//     LLR = sum of ln(N(x; s1, v) / N(x; s0, v)) = N (s1 - s0) (2 m - s0 - s1) / (2 v).
// With fewer than two pairs there is nothing to weigh: LLR 0. A variance below the floor
// (sprtVarianceFloor) is taken as the floor, so that players whose game pairs hardly differ,
// or not at all, are still weighed: their mean then decides as soon as the evidence is as
// strong as that of a spread this small.
SprtResult sprt(const long long counts[PairOutcomes], double elo0, double elo1, double alpha,
                double beta);

}  // namespace tarn
