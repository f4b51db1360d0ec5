// The standings of a league: every player against the whole field, best first.
#pragma once

#include <vector>

#include "tarnleague/ratings/results.h"

namespace tarn {

// One player's line of the standings, against the whole field, from its side.
struct Standing {
    int player = 0;  // index into League::players
    Tally tally;
};

// The standings, best first: by score per game (the same as by score when all played as
// many games), equal ones by name in byte order; players without games last, by name.
std::vector<Standing> leagueStandings(const League& league);

// How a tally's game pairs spread, for the intervals and LOS of its figures: the moments of
// their score (elo.h), and the mean and variance of a game pair's point difference (its two
// games' together). Each variance is that of one sample, the variance of the mean times the
// game pairs, so that moments and intervals are reckoned alike however the samples fall.
struct Spread {
    PairMoments score{0, 0.5, 0};
    double diffMean = 0, diffVariance = 0;
};

// The spread of a tally's game pairs as independent samples (the pentanomial way).
Spread tallySpread(const Tally& tally);

// The spread of a player's game pairs against the whole field. Every pair plays the same
// start states, so a player's game pairs of one start state, one against each opponent, are
// not independent: where the league keeps every game pair by its place (outcomesRecorded),
// the samples are the start states, each the sum of the residuals (a game pair's value less
// the mean) of the player's game pairs played from it, and each variance the sum of their
// squares over the game pairs. Otherwise, and for a player who met one opponent (one game
// pair a state), the tally's own spread.
Spread fieldSpread(const League& league, const Standing& standing);

}  // namespace tarn
