// Each player's distance from optimal play: its results against the exact player in the
// league's games, and its exploitability, the mean points a best response to it gains over
// the deals of the league's start states. Neither moves with the rest of the field.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tarnleague/league.h"
#include "tarnleague/standings.h"

namespace tarn {

struct Distance {
    std::string player;
    // Against exact, when it is a player of the league: game count, mean point difference
    // and score share, from this player's side.
    bool againstExact = false;
    long long games = 0;
    double points = 0, score = 0;
    // The exploitability, when the player's play is known at every state; an estimate for
    // the payoff-matrix players (their mix computed with the generator set from the position).
    bool known = false, estimate = false;
    double exploit = 0;
    double halfWidth = 0;  // of its 95% interval when the states are a sample, else 0
};

struct DistanceReport {
    std::vector<Distance> rows;  // in the league's order of players
    long long states = 0;        // start states whose deals the exploitability covers
    long long planned = 0;       // start states of the league
    bool exactPlayer = false;    // exact is a player of the league
};

// The distances over the first wanted start states of the plan (-1 or more than there are:
// all of them). Each distinct deal is solved once per player; the generator is left as it was.
DistanceReport leagueDistances(const LeaguePlan& plan, const League& league, long long wanted);

// The report's section of the distances, as text.
void printDistances(const DistanceReport& report, std::FILE* out);

}  // namespace tarn
