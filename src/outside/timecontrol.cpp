/*
 * Keeps a game clock by value: chargeMove measures each move against moveAllowance first, and a
 * late one leaves the clock unchanged.
 */
#include "outside/timecontrol.h"

#include <algorithm>

namespace tarn {

GameClock startClock(const TimeControl& control) {
    GameClock clock;
    clock.control = control;
    clock.left = control.base;
    return clock;
}

double moveAllowance(const GameClock& clock) {
    const TimeControl& c = clock.control;
    if (!c.controlled()) return c.hang;
    if (!c.clock) return c.perMove;
    return c.perMove > 0 ? std::min(clock.left, c.perMove) : clock.left;
}

bool chargeMove(GameClock& clock, double seconds) {
    if (seconds > moveAllowance(clock)) return false;
    // With 10 s left and an increment of 2, a 3 s move leaves 9.
    if (clock.control.clock) clock.left += clock.control.increment - seconds;
    return true;
}

}  // namespace tarn
