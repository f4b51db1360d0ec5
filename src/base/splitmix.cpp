/*
 * Steps a 64-bit state, mixes it into outputs and makes bounded draws by rejection.
 */
#include "base/splitmix.h"

namespace tarn {

std::uint64_t nextMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t drawBelow(std::uint64_t& state, std::uint64_t bound) {
    // For bound 10 this drops the top 5 and leaves a multiple of 10, so remainders are equally
    // likely.
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    std::uint64_t x;
    do {
        x = nextMix(state);
    } while (x >= limit);
    return x % bound;
}

}  // namespace tarn
