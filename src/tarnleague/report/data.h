// A league's report in the machine-readable forms, from its rows (figures.h): one row per
// player against the field, each followed by one row per opponent in standings order, every
// row with every column. A figure that does not exist (no games, intervals and LOS of fewer
// than two game pairs or of an exact league, LOS of the last player) is empty in CSV and
// null in JSON. The time columns (moves_timed, cpu_us_per_move, wall_us_per_move) come last:
// they vary from run to run.
#pragma once

#include <cstdio>

#include "tarnleague/ratings/rankings.h"
#include "tarnleague/ratings/results.h"
#include "tarnleague/ratings/strongest.h"
#include "tarnleague/report/figures.h"

namespace tarn {

// CSV: the verdict's lines of comment, the column names, then one line per row. costs, when
// given, fills the time columns.
void printLeagueCsv(const League& league, const Rankings& rankings, const LeagueVerdict& verdict,
                    std::FILE* out, const std::vector<PlayerCost>* costs = nullptr);

// JSON, one object: the league's own values (cards, players in given order, game_pairs,
// exact, anchor, challenger, the verdict, cycle), then the rows as objects of the same
// columns.
void printLeagueJson(const League& league, const Rankings& rankings, const LeagueVerdict& verdict,
                     std::FILE* out, const std::vector<PlayerCost>* costs = nullptr);

}  // namespace tarn
