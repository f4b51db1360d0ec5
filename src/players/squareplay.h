// What both fast builds of fictitious play on squares share. matrixgame.cpp hands every
// N x N game, 3 <= N <= Suitsize, to one of them: a matrix whose first row is whole to
// wholeplay, any other to fractionplay. Both give the reference's results (fictitiousplay.h)
// bit for bit: the value, both strategies and the random state after the solve
// (tests/players/squareplay_test.cpp compares them byte by byte on every shape up to
// 13 x 13, on payoff matrices, on -vv's print and on the internal checks).
//
// - The same additions and comparisons in the same order, one draw per tie. Only the
//   bookkeeping differs: N fixed when compiled, each step's totals and scan one unrolled
//   loop, nothing allocated, the counts zeroed by plain stores (of zeroed arrays GCC makes
//   a string instruction, rep stos, whose start-up cost 7% of t010's openings).
// - A tie's draw steps a copy of the random state held in a register, stored back at the
//   end, and is decided on the integer state (drawBelowOneIn); in the reference each draw
//   goes through the state in memory and a division. The draw's outcome selects the choice
//   without a branch.
// - The bound of a step is the best total itself: a tie's total equals the best bit for
//   bit, since totals start at +0 and never become -0.
// - Each bound is its total times 1.0 / n from a table the compiler works out (inverses),
//   the quotient the reference's division gives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "game/random.h"
#include "players/fictitiousplay.h"

namespace tarn {

// A fast build's solver of one size N: solves the N x N game as the reference does, writing
// both strategies, and returns the value.
using SquareSolver = double (*)(const double* const* matrix, double* rowStrategy,
                                double* colStrategy);
// A fast build's solvers by size: the one of size N at index N - 3, for N = 3 .. Suitsize;
// SquareSizes() counts 0 .. Suitsize - 3 for making one from a template.
template <class Solver>
using SquareTable = std::array<Solver, Suitsize - 2>;
using SquareSizes = std::make_integer_sequence<int, Suitsize - 2>;

// One tie's draw on the random state kept in *state: steps it as uniformRandom does and
// tells whether uniformRandom() would have returned less than 1 / k, for 2 <= k <= 13.
// That draw is s / 134456.0 for the new state s < 134456; the exact quotients s / 134456
// and 1 / k differ by at least 1 / (134456 k) unless they are equal, far more than either
// rounding moves them, and equal ones round alike. So the test is s k < 134456.
inline bool drawBelowOneIn(std::uint32_t* state, std::uint32_t k) {
    *state = randomStateAfter(*state);
    return *state * k < RandomStates;
}

// startingColumn on an N x N matrix, unrolled: the same comparisons, each against the
// largest (smallest) entry so far held in a register.
template <int N>
inline int startingColumnOf(const double* const* matrix) {
    int r0 = 0;
    double most = matrix[0][0];
#pragma GCC unroll 16
    for (int i = 1; i < N; i++) {
        double x = matrix[i][0];
        if (x > most) most = x, r0 = i;
    }
    const double* row = matrix[r0];
    int c = 0;
    double least = row[0];
#pragma GCC unroll 16
    for (int j = 1; j < N; j++) {
        double x = row[j];
        if (x < least) least = x, c = j;
    }
    return c;
}

// The most iterations a solve takes: those of 3 x 3, ceil(workLimit / 6).
constexpr int MostIterations = (workLimit + 5) / 6;

// 1.0 / n for n = 1 .. MostIterations, each the correctly rounded quotient as the division
// gives it (the compiler's arithmetic is IEEE's), so a foreseen bound is the reference's
// without a division an iteration.
struct Inverses {
    double of[MostIterations + 1] = {};
    constexpr Inverses() {
        for (int n = 1; n <= MostIterations; n++) of[n] = 1.0 / n;
    }
};
inline constexpr Inverses inverses;

}  // namespace tarn
