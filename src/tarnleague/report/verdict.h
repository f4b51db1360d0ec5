// The verdict that opens a league's text report: in a few lines of prose, who is strongest on
// points and on score, by how much and how sure, on what the figures rest, and any cycle
// among the players.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tarnleague/ratings/rankings.h"
#include "tarnleague/ratings/results.h"
#include "tarnleague/ratings/standings.h"
#include "tarnleague/ratings/strongest.h"

namespace tarn {

// Names joined as prose: "a", "a and b", "a, b and c".
std::string prose(const std::vector<std::string>& names);

// The verdict block (a line for each aim, then what the figures rest on) and the cycle
// warning, then a blank line.
void printVerdict(const League& league, const std::vector<Standing>& order, const Rankings& r,
                  const LeagueVerdict& verdict, std::FILE* out);

}  // namespace tarn
