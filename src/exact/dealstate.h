// What the solvers of both objectives share about a state of a dealt game: its key in the
// tables, the stake of its turn and the last turn's gain.
#pragma once

#include <cstdint>

#include "exact/dealsolver.h"
#include "exact/handpattern.h"

namespace tarn {

// A key holds the pattern in its low bits, the ties above them.
constexpr int TiesShift = 52;

inline std::uint64_t handsKey(std::uint64_t pattern, int ties) {
    return pattern | (std::uint64_t(ties) << TiesShift);
}

inline std::uint64_t patternOfKey(std::uint64_t key) {
    return key & ((std::uint64_t{1} << TiesShift) - 1);
}

inline int tiesOfKey(std::uint64_t key) {
    return int(key >> TiesShift);
}

inline int sign(int x) {
    return (x > 0) - (x < 0);
}

// The stake of the turn with cardsLeft cards each, ties turns tied just before it.
inline int stakeOf(const DealTable& table, int cardsLeft, int ties) {
    const int turn = table.cards - cardsLeft;
    return table.stakes[turn] + table.carried[turn][ties];
}

// The gain of the first side in the last turn: one card each, the pattern either one value
// both hold or one value each.
inline int lastGain(std::uint64_t pattern, int stake) {
    const std::uint64_t s = symbolAt(pattern, 0);
    return s == Both ? 0 : s == FirstOnly ? -stake : stake;
}

// The first side's gain in a turn of this stake when it plays at position a, the second side
// at b.
inline int turnGain(int a, int b, int stake) {
    return a > b ? stake : a < b ? -stake : 0;
}

// Fills matrix (rows.count x cols.count, stride Suitsize) with the value for the first side of
// each pair of lines played at a state with one card each.
void fillLastMatrix(const DealTable& table, int ties, int lead, const Lines& rows,
                    const Lines& cols, double* matrix);

// Fills the matrix of a state to win (cardsLeft above 1, the pattern in either view): the
// states that follow it and are not in the table yet are solved first and kept
// (winstates.cpp). Sets table.failed when a matrix game failed.
void fillWinMatrix(DealTable& table, int cardsLeft, std::uint64_t pattern, int ties, int lead,
                   const Lines& rows, const Lines& cols, double* matrix);

}  // namespace tarn
