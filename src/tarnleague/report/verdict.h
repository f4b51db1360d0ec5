// The verdict that opens a league's text report: in a line or three of prose, who is
// stronger, by what and on what the figures rest, and any cycle among the players.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tarnleague/ratings/rankings.h"
#include "tarnleague/ratings/results.h"
#include "tarnleague/ratings/standings.h"

namespace tarn {

// Names joined as prose: "a", "a and b", "a, b and c".
std::string prose(const std::vector<std::string>& names);

// The verdict block (three lines at most) and the cycle warning, then a blank line.
void printVerdict(const League& league, const std::vector<Standing>& order, const Rankings& r,
                  std::FILE* out);

}  // namespace tarn
