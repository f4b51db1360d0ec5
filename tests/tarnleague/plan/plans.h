// The plans and unit results that the tests of the plan's modules are made of.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/checksum.h"
#include "tarnleague/plan/directory.h"
#include "tarnleague/plan/unitresult.h"

namespace tarn {

inline LeaguePlan samplePlan(std::vector<std::string> players, long long games,
                             std::uint64_t seed) {
    LeaguePlan plan;
    plan.players = players;
    plan.games = games;
    plan.seed = seed;
    return plan;
}

inline LeaguePlan allPlan(std::vector<std::string> players) {
    LeaguePlan plan;
    plan.players = players;
    plan.choice = StateChoice::All;
    return plan;
}

// A result for a unit of the plan with the given pentanomial counts (games worked out
// from them: a pair scoring k half points is k/2 wins' worth, spread as wins and ties).
inline UnitResult resultOf(const LeaguePlan& plan, long long unit, std::vector<long long> counts) {
    UnitResult r;
    Unit u = planUnit(plan, unit);
    PlayerPair pair = planPairs(plan)[(size_t)u.pair];
    r.league = leagueKey(plan);
    r.unit = unit;
    r.log = {unitLogName(unit, LogForm::Plain), 4, fnv1a64("log\n", 4)};  // a log "log\n"
    r.first = pair.first;
    r.second = pair.second;
    for (int k = 0; k < PairOutcomes; k++) {
        long long n = counts[(size_t)k];
        r.states += n;
        r.tally.counts[k] = n;
        r.tally.games += 2 * n;
        // half points 0: two losses; 1: a loss and a tie; 2: two ties; 3: a win and a tie;
        // 4: two wins.
        r.tally.wins += n * (k == 4 ? 2 : k == 3 ? 1 : 0);
        r.tally.ties += n * (k == 1 || k == 3 ? 1 : k == 2 ? 2 : 0);
        r.tally.losses += n * (k == 0 ? 2 : k == 1 ? 1 : 0);
        r.tally.sumDiff += n * (k - 2) * 10;
        r.tally.sumPairDiffSquares += n * (k - 2) * 10 * (k - 2) * 10;
    }
    return r;
}

// The same result with its game pairs one by one, as a sampled league's unit keeps them: those
// of 0 half points first, then 1 ..., each of difference (k - 2) * 10 as its tally has it.
inline UnitResult withOutcomes(UnitResult r) {
    for (int k = 0; k < PairOutcomes; k++)
        for (long long i = 0; i < r.tally.counts[k]; i++)
            r.outcomes.push_back({(signed char)k, (short)((k - 2) * 10)});
    return r;
}

}  // namespace tarn
