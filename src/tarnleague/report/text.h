// A league's report as text: the verdict, heading and legend, then by the league's shape: a
// gauntlet's challenger, the difference of two players, or the equilibria, standings (rank,
// player, games, score, score %, Elo against the field with its 95% interval, LOS % over the
// next player below, the joint fit) and the cross tables of score %, mean point difference
// per game and LOS % of three players or more, rows and columns in standings order; the game
// pairs of every pair last. An exact league has no interval or LOS columns and says it is
// exact. A league in which a game was lost by forfeit has a forfeits column in its standings
// and a table of each player's forfeits by kind. costs, when given, adds the table of what
// each player's moves took, last: its times vary from run to run.
#pragma once

#include <cstdio>

#include "tarnleague/ratings/rankings.h"
#include "tarnleague/ratings/results.h"
#include "tarnleague/ratings/strongest.h"
#include "tarnleague/report/figures.h"

namespace tarn {

void printLeagueText(const League& league, const Rankings& rankings, const LeagueVerdict& verdict,
                     std::FILE* out, const std::vector<PlayerCost>* costs = nullptr);

}  // namespace tarn
