#include "tarnleague/ratings/resampling.h"

#include <algorithm>

#include "base/splitmix.h"

namespace tarn {

namespace {

// Mixed into the plan's seed, so that the resamples' draws are not those of the order of
// start states drawn from the same seed.
const std::uint64_t ResampleKey = 0x526573616d706c65ULL;  // "Resample"

// The places of the sequence of start states that some pair played.
std::vector<size_t> playedPlaces(const League& league) {
    size_t longest = 0;
    for (const PairResult& p : league.pairs) longest = std::max(longest, p.outcomes.size());
    std::vector<size_t> places;
    for (size_t s = 0; s < longest; s++)
        for (const PairResult& p : league.pairs)
            if (s < p.outcomes.size() && p.outcomes[s].halfPoints != NoOutcome) {
                places.push_back(s);
                break;
            }
    return places;
}

// A table of every ordered pair from the pairs' sums of one resample, the first side's figure
// (antisymmetric); 0 for a pair without game pairs.
template <typename Figure>
std::vector<double> tableOf(const League& league, const std::vector<PairSums>& sums,
                            Figure figure) {
    int n = (int)league.players.size();
    std::vector<double> t((size_t)(n * n), 0);
    for (size_t k = 0; k < league.pairs.size(); k++) {
        const PairResult& p = league.pairs[k];
        if (sums[k].pairs == 0) continue;
        double v = figure(sums[k]);
        t[p.first * n + p.second] = v;
        t[p.second * n + p.first] = -v;
    }
    return t;
}

// A pair's game pairs at the places played, one entry per place: 1 or 0 for played or not,
// its difference and its half points minus 2 (0 where not played), so that a resample's
// sums are plain products with the counts drawn. Those sums stay below 182 times the places
// (at most 134456), well within an int, in which the products run fastest.
struct PlacedPairs {
    std::vector<int> played, diff, winsOverLosses;
};

PlacedPairs placedPairs(const PairResult& pair, const std::vector<size_t>& places) {
    PlacedPairs p;
    for (size_t place : places) {
        bool here = place < pair.outcomes.size() && pair.outcomes[place].halfPoints != NoOutcome;
        const PairOutcome o = here ? pair.outcomes[place] : PairOutcome{2, 0};
        p.played.push_back(here ? 1 : 0);
        p.diff.push_back(o.diff);
        p.winsOverLosses.push_back(o.halfPoints - 2);
    }
    return p;
}

long long weighted(const std::vector<int>& drawn, const std::vector<int>& values) {
    int sum = 0;
    for (size_t i = 0; i < drawn.size(); i++) sum += drawn[i] * values[i];
    return sum;
}

}  // namespace

Resampled resampleLeague(const League& league, int count, std::uint64_t seed) {
    Resampled r;
    if (!outcomesRecorded(league)) return r;
    std::vector<size_t> places = playedPlaces(league);
    if (places.size() < 2) return r;
    std::vector<PlacedPairs> pairs;
    for (const PairResult& p : league.pairs) pairs.push_back(placedPairs(p, places));
    std::uint64_t state = seed ^ ResampleKey;
    state = nextMix(state);
    std::vector<int> drawn(places.size());
    for (int b = 0; b < count; b++) {
        std::fill(drawn.begin(), drawn.end(), 0);
        for (size_t i = 0; i < places.size(); i++) drawn[drawBelow(state, places.size())]++;
        std::vector<PairSums> sums(league.pairs.size());
        for (size_t k = 0; k < pairs.size(); k++)
            sums[k] = {weighted(drawn, pairs[k].played), weighted(drawn, pairs[k].diff),
                       weighted(drawn, pairs[k].winsOverLosses)};
        r.resamples.push_back(sums);
    }
    return r;
}

std::vector<double> resampledPointsTable(const League& league, const std::vector<PairSums>& sums) {
    return tableOf(league, sums,
                   [](const PairSums& s) { return (double)s.diff / (2.0 * (double)s.pairs); });
}

std::vector<double> resampledScoreTable(const League& league, const std::vector<PairSums>& sums) {
    return tableOf(league, sums, [](const PairSums& s) {
        return 50 * (double)s.winsOverLosses / (2.0 * (double)s.pairs);
    });
}

Bounds middle95(std::vector<double> values) {
    if (values.empty()) return {0, 0};
    std::sort(values.begin(), values.end());
    size_t cut = values.size() / 40;
    return {values[cut], values[values.size() - 1 - cut]};
}

}  // namespace tarn
