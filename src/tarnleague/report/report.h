// A league's report in the form asked for: text (text.h), CSV or JSON (data.h), of the whole
// league or of the part of it that is finished.
#pragma once

#include <cstdio>

#include "base/table.h"
#include "tarnleague/ratings/results.h"
#include "tarnleague/report/figures.h"

namespace tarn {

// Prints the league's report in the form, the joint fit anchored to a player (an index, -1
// for the default); costs, when given, are each player's (by index) for its time figures.
void printLeague(const League& league, ReportForm form, std::FILE* out, int anchor = -1,
                 const std::vector<PlayerCost>* costs = nullptr);

// How much of a league a report covers: its finished units of the league's, and for the
// report of one shard (a League that names its shard), the units of that shard.
struct ReportPart {
    long long finished = 0, units = 0;
    long long shardFinished = 0, shardUnits = 0;
    long long damaged = 0;  // of the units not finished, those found damaged and left out
    bool partial() const { return finished < units; }
};

// Prints the report of a league of which only a part is done, said first: a line of text, a
// CSV line starting with "#", a JSON member, each with the damaged units left out when there
// are any. The report of one shard names the shard and its units instead (JSON: a shard member
// before the partial one).
void printPartialLeague(const League& league, ReportForm form, std::FILE* out, int anchor,
                        const ReportPart& part, const std::vector<PlayerCost>* costs = nullptr);

}  // namespace tarn
