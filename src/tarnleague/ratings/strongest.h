// Who is strongest, by how much and how sure: the figures of the league's verdict, on points
// (the mean point difference a game) and on score (the score %, a tie half: the chance of
// winning). In a league of every start state they are exact; in a sample each comes with its
// 95% interval over the resamples of resampling.h, and a player is named the strongest only
// when it is the strongest in at least 95% of the resamples and its lead over the best of
// the rest has an interval above 0; otherwise the verdict names the players it cannot tell
// apart.
#pragma once

#include <vector>

#include "tarnleague/ratings/elo.h"
#include "tarnleague/ratings/rankings.h"
#include "tarnleague/ratings/results.h"

namespace tarn {

// The share of the resamples in which a player must be the strongest to be named.
constexpr double NamedShare = 0.95;

// A lead: its value, its 95% interval over the resamples (the value itself in an exact
// league) and the share of the resamples in which it is above 0.
struct Lead {
    double value = 0;
    Bounds bounds{0, 0};
    double share = 0;
};

// What one aim's equilibrium says of who is strongest.
struct AimVerdict {
    bool solved = false;          // the equilibrium exists
    int top = -1;                 // its first player: rank 1, the greatest weight, then name
    std::vector<int> partners;    // the others of the top's mixture, in equilibrium order
    std::vector<int> level;       // the players not told apart from top (top among them), in
                                  // equilibrium order; empty when top is named
    int over = -1;                // the best of the rest (rank below 1), -1 for none
    Lead lead;                    // top's result minus over's
    std::vector<double> share;    // by player: the share of the resamples it is strongest in
    std::vector<Bounds> results;  // by player: the 95% interval of its result
    bool named() const { return solved && level.empty(); }
};

// A gauntlet's challenger on one aim: its lead (mean points a game; score % minus 50) against
// each opponent, by player index, and against all of them together.
struct ChallengerVerdict {
    std::vector<Lead> against;
    Lead overall;
};

struct LeagueVerdict {
    bool exact = false;
    int resamples = 0;  // of a sample; 0 when it could not be resampled
    AimVerdict points, score;
    ChallengerVerdict challengerPoints, challengerScore;  // of a gauntlet
};

// The verdict's figures of the league, its rankings computed.
LeagueVerdict leagueVerdict(const League& league, const Rankings& rankings);

}  // namespace tarn
