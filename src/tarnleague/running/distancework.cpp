/*
 * Cuts the shard's unsolved deals into runs of consecutive deals, then solves one run and writes
 * it to its own file. partsToSolve takes its range from shardDeals and its cap from partDeals;
 * solveDistancePart takes one resulting part, whose indices count over all the deals.
 */
#include "tarnleague/running/distancework.h"

#include <algorithm>

#include "tarnleague/plan/directory.h"
#include "tarnleague/plan/distanceparts.h"

namespace tarn {

long long partDeals(int cards) {
    return cards >= 13 ? 16 : cards >= 12 ? 64 : cards >= 10 ? 256 : 1024;
}

DealRange shardDeals(const LeaguePlan& plan, const DistanceDeals& deals) {
    long long n = (long long)deals.deals.size();
    // Shards count from 1 and neighbours share a rounded bound, so none overlap: 10 deals in 3
    // shards give [0, 3), [3, 6), [6, 10).
    return {n * (plan.shard - 1) / plan.shards, n * plan.shard / plan.shards};
}

std::vector<DistancePart> partsToSolve(const LeaguePlan& plan, const DistanceDeals& deals,
                                       const std::vector<DealValues>& values, int jobs) {
    DealRange range = shardDeals(plan, deals);
    long long missing = 0;
    for (long long k = range.begin; k < range.end; k++) missing += values[(size_t)k].empty();
    // Rounded up: 1000 missing deals and 4 jobs give 63, which the cap cuts to 16 at 13 cards.
    long long size = (missing + 4LL * jobs - 1) / (4LL * std::max(jobs, 1));
    size = std::min(std::max(size, 1LL), partDeals(deals.cards));
    std::vector<DistancePart> parts;
    for (long long k = range.begin; k < range.end; k++) {
        if (!values[(size_t)k].empty()) continue;
        // A solved deal in between ends the run, as a part holds just a start and a count.
        bool extends = !parts.empty() && parts.back().first + parts.back().count == k &&
                       parts.back().count < size;
        if (extends)
            parts.back().count++;
        else
            parts.push_back({k, 1});
    }
    return parts;
}

int solveDistancePart(const DistanceWork& work, const DistancePart& part,
                      std::vector<SourcedModel>& models, const char*& step) {
    if (models.empty()) models = playerModels(work.plan->players, work.models);
    std::vector<DealValues> values;
    for (long long k = part.first; k < part.first + part.count; k++)
        values.push_back(solveDeal(models, work.deals->deals[(size_t)k], work.deals->cards));
    step = "commit";
    return writeFileAtomically(
        distancePartPath(work.dir, part.first),
        formatDistancePart(leagueKey(*work.plan), *work.deals, part.first, values));
}

}  // namespace tarn
