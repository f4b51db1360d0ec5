// A league's rankings beyond its standings: its own equilibrium on points and on score, the
// joint rating fit, and the cycles of its head-to-head results.
#pragma once

#include <vector>

#include "tarnleague/ratings/equilibrium.h"
#include "tarnleague/ratings/jointfit.h"
#include "tarnleague/ratings/standings.h"

namespace tarn {

// The player the joint fit is anchored to unless asked otherwise: random when it plays,
// else the first player.
int defaultAnchor(const League& league);

// A gauntlet schedules only the pairs of its first player, the challenger.
bool leagueIsGauntlet(const League& league);

// The tables of the two games between the players, row player minus column player, entry
// [i * n + j]: the mean point difference per game, and the score % minus 50 (50 (w - l) /
// games); 0 for a pair without games. Each is exactly antisymmetric.
std::vector<double> pointsTable(const League& league);
std::vector<double> scoreTable(const League& league);

struct Rankings {
    // Every pair has played: the equilibria exist (and are solved up to the solver's size).
    bool complete = false;
    EquilibriumStatus pointsStatus = EquilibriumStatus::BadTable;
    EquilibriumStatus scoreStatus = EquilibriumStatus::BadTable;
    Equilibrium points, score;
    // The players by each equilibrium's rank, then weight (more first), then name.
    std::vector<int> pointsOrder, scoreOrder;
    int anchor = 0;
    FitStatus fitStatus = FitStatus::NoGames;
    JointFit fit;
    // One cycle of players each beating the next beyond the interval of their score (any
    // margin in an exact league), the last beating the first: a shortest one, and of those
    // the one whose smallest margin is largest, starting from its best player in standings.
    // Empty when there is none.
    std::vector<int> cycle;
    int threeCycles = 0;  // cycles of three players in all
};

// The players by an equilibrium's rank, then the weight of their copies together (more
// first), then name.
std::vector<int> equilibriumOrder(const League& league, const Equilibrium& eq);

// An equilibrium's strongest: the players of the first rank whose copies together have the
// greatest weight (more than one for copies, or players alike by symmetry), by index.
std::vector<int> strongestOf(const Equilibrium& eq);

// Computes the rankings of the league with the joint fit anchored to a player (an index).
Rankings leagueRankings(const League& league, const std::vector<Standing>& order, int anchor);

// Whether a beats b beyond the interval of their score (any margin in an exact league), and
// a's score per game against b.
bool beatsBeyondInterval(const League& league, int a, int b, double& score);

}  // namespace tarn
