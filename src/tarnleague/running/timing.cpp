/*
 * Wraps a player to count and time its moves, then turns the readings into costs. Moves run
 * through chooseCard, cost reads the totals once the games are over, and shareUnitCpu then fills
 * in the CPU time that cost leaves out for tarn's own players.
 */
#include "tarnleague/running/timing.h"

#include "base/clock.h"

namespace tarn {

TimedPlayer::TimedPlayer(Strategy* player, OutsidePlayer* outside)
    : ForwardingStrategy(player), outside(outside) {
    if (outside != nullptr) outsideCpuAtStart = outside->cpuSeconds();
}

int TimedPlayer::chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                            const int* deck) {
    bool timed = outside != nullptr || moves % SampleEvery == 0;
    double started = timed ? monotonicSeconds() : 0;
    int card = ForwardingStrategy::chooseCard(cardsLeft, myHand, otherHand, deck);
    if (card == AbandonCard) return card;  // a forfeit: no move to time
    if (timed) {
        wall += monotonicSeconds() - started;
        sampled++;
    }
    moves++;
    return card;
}

SideCost TimedPlayer::cost() const {
    SideCost c;
    c.moves = moves;
    // 40 moves are sampled at move counts 0, 16 and 32, so 0.3 s over 3 samples becomes 0.1 * 40 =
    // 4 s.
    c.wall = outside != nullptr || sampled == 0 ? wall : wall / (double)sampled * (double)moves;
    if (outside != nullptr) c.cpu = outside->cpuSeconds() - outsideCpuAtStart;
    return c;
}

void shareUnitCpu(SideCost sides[2], const bool own[2], double unitCpu) {
    double wall = (own[0] ? sides[0].wall : 0) + (own[1] ? sides[1].wall : 0);
    // Two own players with wall times 3 and 1 split 8 s of CPU time into 6 and 2.
    for (int k = 0; k < 2; k++)
        if (own[k])
            sides[k].cpu = !own[1 - k] ? unitCpu
                           : wall > 0  ? unitCpu * sides[k].wall / wall
                                       : unitCpu / 2;
}

OutsidePlayer* outsidePlayerOf(Strategy* player) {
    while (auto* forwarding = dynamic_cast<ForwardingStrategy*>(player))
        player = &forwarding->forwarded();
    return dynamic_cast<OutsidePlayer*>(player);
}

}  // namespace tarn
