// The program's one random source, shared by the engine and every player: one unsigned
// 32-bit state, process-wide (see base.h), advanced by every draw in the order draws happen.
#pragma once

#include <cstdint>

namespace tarn {

// The number of states after the first draw: every draw leaves the state below it.
constexpr std::uint32_t RandomStates = 134456;

// The state that follows state: ((state * 8121 + 28411) mod 2^32) mod 134456, below
// 134456 whatever state is. A caller that draws many numbers in a row may step a copy of the
// state and store it back with setRandomSeed.
inline std::uint32_t randomStateAfter(std::uint32_t state) {
    return (state * 8121u + 28411u) % RandomStates;
}

// Advances the state and returns it.
std::uint32_t nextRandomState();

// Advances the state and returns state / 134456, in [0, 134455/134456].
inline double uniformRandom() {
    return nextRandomState() / (double)RandomStates;
}

void setRandomSeed(std::uint32_t seed);
std::uint32_t getRandomSeed();

}  // namespace tarn
