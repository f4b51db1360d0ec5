// A person at tarn's board against a computer player (exact unless another is asked for),
// with tarn's messages and log block, and tarnsolve's analysis on the board.
#pragma once

#include <string>

#include "exact/dealsolver.h"
#include "outside/roster.h"

namespace tarn {

struct PlayRequest {
    int cards = Suitsize;
    std::string log = "tarn.log";
    std::string against = "exact";  // a computer player of the league registry, or an outside one
    bool hints = false;             // the board answers "?" and "N?"
    DealObjective objective = DealObjective::Points;  // of the hints and the reviews
    const Roster* roster = nullptr;                   // the outside players, if any
};

// Plays games of the request's cards, the computer player as player A and the person as
// player B, until the person declines another, logging them as tarn does; a new log's seed
// is the second its START_TIME names, so that its games can be reviewed. Returns the exit
// status: 0 after a complete match, 1 when the log cannot be opened or written or the input
// ends, 2 when the opponent is no computer player.
int playAtBoard(const PlayRequest& request);

}  // namespace tarn
