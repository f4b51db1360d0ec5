// What each player's moves take in a unit's games: for an outside player every move's wall
// time on the worker's clock and its CPU time read from its processes over the whole unit;
// for a player of tarn's own the wall time of every SampleEvery-th move, scaled to all its
// moves, and a share of the unit's CPU time in the worker's thread, by wall time (the clocks
// cost a fast player more than its moves: the CPU clock is a system call).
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
    // The cost of the moves since it was made: for an outside player its CPU time since then;
    // for a player of tarn's own no CPU time (shareUnitCpu gives it).
    SideCost cost() const;
    bool outsidePlayer() const { return outside != nullptr; }

  private:
    OutsidePlayer* outside;
    double outsideCpuAtStart = 0;
    long long moves = 0, sampled = 0;
    double wall = 0;  // of every move (outside), or of the sampled moves
};

// Gives the sides that are players of tarn's own (own) the CPU time the worker's thread spent
// on the unit, by their share of the wall time (all of it to one that plays an outside
// player).
void shareUnitCpu(SideCost sides[2], const bool own[2], double unitCpu);

// The outside player behind a player (itself, or the one a forwarding player passes to), or
// null.
OutsidePlayer* outsidePlayerOf(Strategy* player);

}  // namespace tarn
