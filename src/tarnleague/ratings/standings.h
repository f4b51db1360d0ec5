// The standings of a league: every player against the whole field, best first.
#pragma once

#include <vector>

#include "tarnleague/ratings/results.h"

namespace tarn {

// One player's line of the standings, against the whole field, from its side.
struct Standing {
    int player = 0;  // index into League::players
    Tally tally;
};

// The standings, best first: by score per game (the same as by score when all played as
// many games), equal ones by name in byte order; players without games last, by name.
std::vector<Standing> leagueStandings(const League& league);

}  // namespace tarn
