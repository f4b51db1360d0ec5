/*
 * Turns one draw of the shared generator into an index into the hand: 0.5 with five cards left
 * picks index 2.
 */
#include "players/randomplayer.h"

#include "game/random.h"

namespace tarn {

int RandomStrategy::chooseCard(int cardsLeft, const int* myHand, const int*, const int*) {
    double r = uniformRandom();
    return myHand[(int)(r * cardsLeft)];
}

std::unique_ptr<Strategy> newRandomStrategy(const char*) {
    return std::make_unique<RandomStrategy>();
}

NamedStrategyFactory randomFactory("random", newRandomStrategy, "random: play randomly\n");

}  // namespace tarn
