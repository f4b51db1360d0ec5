// What each player's moves take in a unit's games: every move's wall time on the worker's
// clock, and its CPU time, measured for a player of tarn's own on every SampleEvery-th move
// in the worker's thread (the CPU clock is a system call, too dear for every move of a fast
// player) and for an outside player read from its processes over the whole unit.
#pragma once

#include "game/forwarding.h"
#include "outside/outsideplayer.h"
#include "tarnleague/plan/unitcost.h"

namespace tarn {

// One move in so many of a player of tarn's own has its CPU time measured.
constexpr long long SampleEvery = 16;

class TimedPlayer : public ForwardingStrategy {
  public:
    // Times player, which stays its owner's; outside is the outside player behind it, if any.
    TimedPlayer(Strategy* player, OutsidePlayer* outside);
    int chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                   const int* deck) override;
    // The cost of the moves since it was made: for an outside player its CPU time since then.
    SideCost cost() const;

  private:
    OutsidePlayer* outside;
    double outsideCpuAtStart = 0;
    long long moves = 0, sampled = 0;
    double wall = 0, sampledCpu = 0;
};

// The outside player behind a player (itself, or the one a forwarding player passes to), or
// null.
OutsidePlayer* outsidePlayerOf(Strategy* player);

}  // namespace tarn
