// The distances' deals solved on a league's workers: the parts still to solve (those of the
// plan's shard that no part in the directory holds yet), and one part solved in a worker and
// written into the directory, as a unit is (distanceparts.h).
#pragma once

#include <string>
#include <vector>

#include "tarnleague/plan/plan.h"
#include "tarnleague/ratings/exploitability.h"

namespace tarn {

// A run of consecutive deals, solved together and kept in one file.
struct DistancePart {
    long long first = 0, count = 0;
};

// The most deals of cards cards a part holds: about a minute or two of one core at 13 cards,
// where a deal takes seconds, and more the fewer the cards.
long long partDeals(int cards);

// The shard's share of the deals, [begin, end): shard K of N takes the Kth Nth.
struct DealRange {
    long long begin, end;
};
DealRange shardDeals(const LeaguePlan& plan, const DistanceDeals& deals);

// The parts of the shard's deals that values does not hold: each run of them cut into parts
// of at most partDeals, and no larger than it takes to give each of jobs workers four.
std::vector<DistancePart> partsToSolve(const LeaguePlan& plan, const DistanceDeals& deals,
                                       const std::vector<DealValues>& values, int jobs);

// What a worker needs for the parts; the pointers outlive it.
struct DistanceWork {
    const LeaguePlan* plan = nullptr;
    const DistanceDeals* deals = nullptr;
    std::vector<DistancePart> parts;
    std::string dir;
    ModelSource models = registryModel;  // called in the worker, once for each player
};

// Solves the part's deals with the models (made from work.models when empty) and writes the
// part into the directory; 0 or an errno value, with the step that failed ("write", "sync",
// "create" or "commit").
int solveDistancePart(const DistanceWork& work, const DistancePart& part,
                      std::vector<SourcedModel>& models, const char*& step);

}  // namespace tarn
