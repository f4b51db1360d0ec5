/*
 * Plays the card at an index scaled from one uniform draw, and registers the player's factory.
 */
#include "randomplayer.h"

#include "random.h"

int RandomStrategy::chooseCard(int cardsLeft, const int* myHand, const int*, const int*) {
    double r = uniformRandom();
    // The draw is below 1, so the index stays below cardsLeft: 0.79 with 5 cards gives 3.
    return myHand[(int)(r * cardsLeft)];
}

Strategy* newRandomStrategy(const char*) {
    return new RandomStrategy();
}

NamedStrategyFactory randomFactory("random", newRandomStrategy, "random: play randomly\n");
