// The joint rating fit: maximum-likelihood Elo of every player over all the games of all
// pairs at once, under the Bradley-Terry model with a tie counted as half a win, anchored to
// one player, with 95% intervals that take start states (both seats of every pair played from
// one) as the independent samples.
#pragma once

#include <vector>

#include "tarnleague/ratings/elo.h"
#include "tarnleague/ratings/results.h"

namespace tarn {

// The games of one pair for the fit: the two players (indexes), the game pairs by the
// first player's half points (pentanomial counts, as in a Tally) and, where they are known,
// its game pairs by their place in the league's sequence of start states (results.h).
struct FitPair {
    int first = 0, second = 0;
    long long counts[PairOutcomes] = {};
    const std::vector<PairOutcome>* outcomes = nullptr;
};

struct JointFit {
    std::vector<double> elo;     // per player; the anchor's is 0
    std::vector<Bounds> bounds;  // 95% intervals relative to the anchor; the anchor's [0, 0]
};

enum class FitStatus {
    Ok,
    NoGames,      // no pair has played
    Unconnected,  // some player is not linked to the anchor by games
    NoConvergence
};

// Fits the ratings of players 0 .. players-1 from the pairs' games. The model: player a
// scores E = 1 / (1 + 10^((r_b - r_a) / 400)) per game against b; the ratings maximise the
// likelihood prod E^s (1 - E)^(n - s) over the pairs, s the score of n games, a clean sweep
// taken as a quarter of a game short of one (as scoreToElo does). The intervals are
// +- 1.96 standard errors of the sandwich covariance H^-1 M H^-1 (H the Fisher information,
// M the sum of the outer products of the score residuals of independent samples), the
// anchor's rating held at 0. Every pair plays the same start states, so the samples are the
// start states, each with the game pairs of every pair played from it, when every pair's game
// pairs are known by their place; otherwise the game pairs one by one.
FitStatus fitJointElo(int players, const std::vector<FitPair>& pairs, int anchor, JointFit& fit);

}  // namespace tarn
