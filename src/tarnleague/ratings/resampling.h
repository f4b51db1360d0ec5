// Resampling a sampled league's game pairs (a bootstrap over start states): each resample
// draws as many start states as the league played, with replacement, from the states it
// played, and every pair takes its own game pairs of the states drawn. The two games of a
// start state stay together, and the pairs' games of one start state are drawn together, as
// they were played. The draws come from a generator of the league's own (base/splitmix.h),
// seeded from its plan's seed: the same results give the same resamples.
#pragma once

#include <cstdint>
#include <vector>

#include "tarnleague/ratings/results.h"

namespace tarn {

// The resamples the report draws.
constexpr int Resamples = 2000;

// One pair's game pairs in one resample, from the pair's first player's side: how many, the
// sum of their point differences (both games) and of their half points minus 2 (a game pair's
// wins minus losses).
struct PairSums {
    long long pairs = 0, diff = 0, winsOverLosses = 0;
};

// The resamples: for each, the sums of every pair of the league, in the league's order of
// pairs.
struct Resampled {
    std::vector<std::vector<PairSums>> resamples;
};

// Draws count resamples of the league's game pairs from the seed; none when some scheduled
// pair's game pairs are not all recorded by start state (outcomesRecorded) or fewer than two
// start states were played.
Resampled resampleLeague(const League& league, int count, std::uint64_t seed);

// The points and score tables (as rankings.h's pointsTable and scoreTable) of one resample.
std::vector<double> resampledPointsTable(const League& league, const std::vector<PairSums>& sums);
std::vector<double> resampledScoreTable(const League& league, const std::vector<PairSums>& sums);

// The interval that holds the middle 95% of the values (their 2.5% and 97.5% points: the
// values count/40 from either end, sorted); {0, 0} for none.
Bounds middle95(std::vector<double> values);

}  // namespace tarn
