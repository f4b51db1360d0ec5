#include "tarnleague/running/timing.h"

#include <algorithm>

#include "base/clock.h"

namespace tarn {

TimedPlayer::TimedPlayer(Strategy* player, OutsidePlayer* outside)
    : ForwardingStrategy(player), outside(outside) {
    if (outside != nullptr) outsideCpuAtStart = outside->cpuSeconds();
}

int TimedPlayer::chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                            const int* deck) {
    bool sample = outside == nullptr && moves % SampleEvery == 0;
    double started = monotonicSeconds();
    // Two readings before the move: their difference is what one reading itself costs, which
    // the move's own reading then leaves out.
    double before = sample ? threadCpuSeconds() : 0;
    double cpu = sample ? threadCpuSeconds() : 0;
    int card = ForwardingStrategy::chooseCard(cardsLeft, myHand, otherHand, deck);
    if (sample) {
        sampledCpu += std::max(0.0, threadCpuSeconds() - cpu - (cpu - before));
        sampled++;
    }
    if (card == AbandonCard) return card;  // a forfeit: no move to time
    wall += monotonicSeconds() - started;
    moves++;
    return card;
}

SideCost TimedPlayer::cost() const {
    SideCost c;
    c.moves = moves;
    c.wall = wall;
    if (outside != nullptr)
        c.cpu = outside->cpuSeconds() - outsideCpuAtStart;
    else if (sampled > 0)
        c.cpu = sampledCpu / (double)sampled * (double)moves;
    return c;
}

OutsidePlayer* outsidePlayerOf(Strategy* player) {
    while (auto* forwarding = dynamic_cast<ForwardingStrategy*>(player))
        player = &forwarding->forwarded();
    return dynamic_cast<OutsidePlayer*>(player);
}

}  // namespace tarn
