/*
 * Keeps the random state between draws, starting from 0.
 */
#include "game/random.h"

namespace tarn {

static std::uint32_t randomSeed = 0;

std::uint32_t nextRandomState() {
    randomSeed = randomStateAfter(randomSeed);
    return randomSeed;
}

void setRandomSeed(std::uint32_t seed) {
    // Stored unreduced, so getRandomSeed can return 134456 or more until the next draw.
    randomSeed = seed;
}

std::uint32_t getRandomSeed() {
    return randomSeed;
}

}  // namespace tarn
