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

}  // namespace

Resampled resampleLeague(const League& league, int count, std::uint64_t seed) {
    Resampled r;
    if (!outcomesRecorded(league)) return r;
    std::vector<size_t> places = playedPlaces(league);
    if (places.size() < 2) return r;
    std::uint64_t state = seed ^ ResampleKey;
    state = nextMix(state);
    std::vector<long long> drawn(places.size());
    for (int b = 0; b < count; b++) {
        std::fill(drawn.begin(), drawn.end(), 0);
        for (size_t i = 0; i < places.size(); i++) drawn[drawBelow(state, places.size())]++;
        std::vector<PairSums> sums(league.pairs.size());
        for (size_t k = 0; k < league.pairs.size(); k++) {
            const std::vector<PairOutcome>& o = league.pairs[k].outcomes;
            PairSums& s = sums[k];
            for (size_t i = 0; i < places.size(); i++) {
                if (drawn[i] == 0 || places[i] >= o.size()) continue;
                const PairOutcome& g = o[places[i]];
                if (g.halfPoints == NoOutcome) continue;
                s.pairs += drawn[i];
                s.diff += drawn[i] * g.diff;
                s.winsOverLosses += drawn[i] * (g.halfPoints - 2);
            }
        }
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
