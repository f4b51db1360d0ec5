// An outside player's clock over one game, under its time control: how long its next move
// may take, and each move charged to it.
#pragma once

#include "outside/definition.h"

namespace tarn {

struct GameClock {
    TimeControl control;
    double left = 0;  // of the game clock, in seconds
};

// The clock at the start of a game.
GameClock startClock(const TimeControl& control);

// How long the next move may take, in seconds: the smaller of what the game clock has left
// and the time per move, or without a time control the hang limit.
double moveAllowance(const GameClock& clock);

// Charges a move that took seconds; false when it took longer than its allowance. The
// increment is added after a move in time.
bool chargeMove(GameClock& clock, double seconds);

}  // namespace tarn
