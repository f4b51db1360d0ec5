// A 64-bit generator of the companions' own (splitmix64), apart from tarn's random source:
// its state advances by a constant and each output is a mix of it, so every seed gives its
// own well-spread sequence. tarnleague draws its order of start states from it, and the
// report's resampling of game pairs.
#pragma once

#include <cstdint>

namespace tarn {

// The next output; the state advances.
std::uint64_t nextMix(std::uint64_t& state);

// A uniform draw from 0 .. bound-1 (bound > 0), without the bias of a plain remainder: a draw
// that falls in the incomplete last round of the 2^64 values is drawn again.
std::uint64_t drawBelow(std::uint64_t& state, std::uint64_t bound);

}  // namespace tarn
