// The distances' values kept in a league's directory, in parts: a part holds the values of a
// run of consecutive deals (in distanceDeals' order) for every player of the league, so that
// the deals can be solved by the workers of a run, of a later run or of the shards of a
// cluster, and the report brings them together. A part's text, one line each:
//
//     tarnleague distance 1
//     league <the league's key>
//     players <how many>
//     deals <the first deal> <how many>
//     deal <index> <its stakes, comma-separated> <a value for each player>
//
// with one deal line for each of its deals, in order. A value is the points a best response
// gains as a hexadecimal floating-point number (exact), "-" for a player without a model or
// "x" for a deal not solved.
#pragma once

#include <string>
#include <vector>

#include "tarnleague/plan/plan.h"
#include "tarnleague/ratings/exploitability.h"

namespace tarn {

// The part of the deals from first on, count of them, whose values[k] are deal first + k's.
std::string formatDistancePart(const std::string& leagueKey, const DistanceDeals& deals,
                               long long first, const std::vector<DealValues>& values);

// Reads a part's text into values (one for each of the deals, empty where not known): the
// deals it holds that are among the deals, with the stakes they have there. False, and
// nothing read, when it is no part of the league of that key and of that many players, or
// does not hold together.
bool parseDistancePart(const std::string& text, const std::string& leagueKey, size_t players,
                       const DistanceDeals& deals, std::vector<DealValues>& values);

// Reads the values of every part in the directory into values, where they are not yet known;
// parts that are damaged or of another league are passed over (their deals are solved again).
// Returns how many deals it found, or -1 when the directory cannot be read.
long long readDistanceParts(const std::string& dir, const LeaguePlan& plan,
                            const DistanceDeals& deals, std::vector<DealValues>& values);

}  // namespace tarn
