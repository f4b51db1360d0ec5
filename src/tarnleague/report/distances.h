// The report's section of each player's distance from optimal play (exploitability.h), as
// text.
#pragma once

#include <cstdio>

#include "tarnleague/ratings/exploitability.h"

namespace tarn {

void printDistances(const DistanceReport& report, std::FILE* out);

// In place of the section, in a shard's own report: how many of the deals of the first states
// the shard holds the values of (its share, solved by its run).
void printDistanceShare(int shard, int shards, long long held, long long deals, long long states,
                        std::FILE* out);

}  // namespace tarn
