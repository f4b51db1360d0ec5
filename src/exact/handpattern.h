// Two hands as one pattern: the sequence, from the lowest value up, of values held by the
// first side only, the second side only, or both, two bits a value (the lowest value in the
// lowest bits, 0 after the last). Only this interleaving matters to a player who does not
// read the card values themselves.
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/base.h"

namespace tarn {

constexpr std::uint64_t FirstOnly = 1, SecondOnly = 2, Both = 3;
constexpr std::uint64_t LowBits = 0x5555555555555555ull;

inline std::uint64_t symbolAt(std::uint64_t pattern, int p) {
    return (pattern >> (2 * p)) & 3;
}

inline std::uint64_t removeSymbol(std::uint64_t pattern, int p) {
    const std::uint64_t low = pattern & ((std::uint64_t{1} << (2 * p)) - 1);
    return low | ((pattern >> (2 * p + 2)) << (2 * p));
}

inline std::uint64_t setSymbol(std::uint64_t pattern, int p, std::uint64_t symbol) {
    return pattern ^ ((symbolAt(pattern, p) ^ symbol) << (2 * p));
}

// The same hands seen from the other side: first-only and second-only trade places.
inline std::uint64_t swapSides(std::uint64_t pattern) {
    return ((pattern & LowBits) << 1) | ((pattern >> 1) & LowBits);
}

// The pattern after the first side plays its card at position a alone: the value goes, or
// stays the second side's if both held it. afterSecondPlays then takes the second side's
// card at its position in that pattern (positionAfterFirst): together afterPlay, in steps
// that a loop over the second side's cards shares.
inline std::uint64_t afterFirstPlays(std::uint64_t pattern, int a) {
    return symbolAt(pattern, a) == Both ? pattern ^ (FirstOnly << (2 * a))
                                        : removeSymbol(pattern, a);
}
inline int positionAfterFirst(std::uint64_t pattern, int a, int b) {
    return b - (b > a && symbolAt(pattern, a) != Both);
}
inline std::uint64_t afterSecondPlays(std::uint64_t pattern, int b) {
    return symbolAt(pattern, b) == Both ? pattern ^ (SecondOnly << (2 * b))
                                        : removeSymbol(pattern, b);
}

// The pattern after the first side plays its card at position a and the second side its
// card at position b (a == b: the tie of a value both hold).
inline std::uint64_t afterPlay(std::uint64_t pattern, int a, int b) {
    if (a == b) return removeSymbol(pattern, a);
    // Change the higher position first so the lower one keeps its place.
    const int high = std::max(a, b), low = std::min(a, b);
    for (int p : {high, low}) {
        const std::uint64_t s = symbolAt(pattern, p);
        const bool mine = p == a;
        if (s == Both)
            pattern = setSymbol(pattern, p, mine ? SecondOnly : FirstOnly);
        else
            pattern = removeSymbol(pattern, p);
    }
    return pattern;
}

// The lines of one side's matrix: the position of each class of equivalent cards (a run of
// cards only this side holds, or a value both hold), lowest first. A line starts at each value
// both hold and at each value of the side's own that does not follow another of its own.
struct Lines {
    int count = 0;
    int position[Suitsize];
};

inline void linesOf(std::uint64_t pattern, std::uint64_t own, Lines* lines) {
    const std::uint64_t low = pattern & LowBits, high = (pattern >> 1) & LowBits;
    const std::uint64_t mine = own == FirstOnly ? low & ~high : high & ~low;
    lines->count = 0;
    for (std::uint64_t starts = (low & high) | (mine & ~(mine << 2)); starts != 0;
         starts &= starts - 1)
        lines->position[lines->count++] = __builtin_ctzll(starts) / 2;
}

// Calls f(i, j, a, b, next) for each pair of lines of the pattern: the first side's line i at
// position a against the second side's line j at b, next the pattern after both cards. The
// pattern after the first side's card alone is worked out once a row.
template <typename F>
inline void forEachPlay(std::uint64_t pattern, const Lines& rows, const Lines& cols, F f) {
    for (int i = 0; i < rows.count; ++i) {
        const int a = rows.position[i];
        const std::uint64_t played = afterFirstPlays(pattern, a);
        for (int j = 0; j < cols.count; ++j) {
            const int b = cols.position[j];
            f(i, j, a, b, afterSecondPlays(played, positionAfterFirst(pattern, a, b)));
        }
    }
}

}  // namespace tarn
