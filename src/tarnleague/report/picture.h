// The picture of a league's report: the standings, each player's rating with its interval,
// beside the cross table of score % as a heat map, the players in ranking order. One
// self-contained SVG file.
#pragma once

#include <string>

#include "tarnleague/ratings/results.h"

namespace tarn {

// The SVG text of the league's picture; the joint fit anchored to a player (an index, -1 for
// the default). The players are in the order of the league's equilibrium on points where it
// exists, else in standings order, as a line below the tables says, beside the legend of the
// heat map's colours; the ratings are the joint fit's where it exists, else Elo against the
// field, their values in a column right of the plot, and a player far from all the others is
// left off the axis (marked at its end) so that it does not squeeze them together.
std::string leaguePicture(const League& league, int anchor);

}  // namespace tarn
