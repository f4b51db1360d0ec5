// The review of a tarn log: its games played again from their start seeds, as tarn played
// them, each turn set against the exact solution of its deal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "outside/roster.h"
#include "tarnsolve/reviewform.h"

namespace tarn {

struct ReviewRequest {
    std::string path;
    long long onlyGame = 0;  // above 0: that game of each run only
    bool seedGiven = false;  // the starting seed of the runs whose log holds none
    std::uint32_t seed = 0;
    int cards = 0;  // above 0: the card count of the runs whose log holds none
    ReviewForm form;
};

// Reviews the games of the log, its players made by players, and writes the review to the
// request's form. A run with no
// SEED line before it starts from the given seed, or else from the one recovered from its
// start time; a run whose games are all cut short has the given card count, or else is
// tried with every card count its moves allow. Returns 0, or 1 after writing to err why a run could
// not be reviewed (or not to its end), why the file could not be read, or that a run has no game
// onlyGame.
int reviewLog(ReviewRequest& request, RosterStrategies& players, std::FILE* err);

}  // namespace tarn
