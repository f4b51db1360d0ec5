// Exact solution of small two-player zero-sum matrix games: the value and an optimal mixed
// strategy for each side, by a pure saddle point when there is one and otherwise by a
// linear program solved with a small simplex method, in double, then in extended precision,
// then in exact arithmetic, until the solution passes its check.
#pragma once

namespace tarn {

// The largest number of rows or columns a game may have.
constexpr int ZeroSumMaxLines = 32;

// A returned pair of strategies is accepted only if its best-response gap (what the best
// reply to the row strategy concedes and what the best reply to the column strategy earns,
// apart) is at most ZeroSumTolerance x (1 + the largest absolute entry).
constexpr double ZeroSumTolerance = 1e-9;

enum class ZeroSumStatus {
    Solved,
    BadShape,    // no rows or columns, more than ZeroSumMaxLines, or an entry not finite
    Inaccurate,  // the best-response gap of the solution exceeds the tolerance
};

// Solves the rows x cols game whose entry matrix[i * stride + j] is the row player's gain
// (the column player's loss) for row i against column j. On Solved, writes the row
// strategy (rows probabilities), the column strategy (cols probabilities) and the value for
// the row player. A saddle point (an entry smallest in its row and largest in its column,
// the first in row order) is returned as a pair of pure strategies. Draws no random numbers
// and allocates nothing; deterministic for a given matrix.
ZeroSumStatus solveZeroSumGame(int rows, int cols, const double* matrix, int stride,
                               double* rowStrategy, double* colStrategy, double* value);

// The same game solved in exact arithmetic alone, what solveZeroSumGame falls back to when
// its games are too close for extended precision (entries that should be equal and differ
// in the sixteenth digit): much slower, it allocates, and its solution is the exact optimum
// of the given entries rounded to doubles. Inaccurate only if that rounding fails the gap
// check, which a game of a few dozen lines does not.
ZeroSumStatus solveZeroSumGameExactly(int rows, int cols, const double* matrix, int stride,
                                      double* rowStrategy, double* colStrategy, double* value);

// The best-response gap of a pair of strategies: the largest payoff of a pure row against
// colStrategy minus the smallest payoff of a pure column against rowStrategy. Never below 0
// up to rounding; 0 exactly for optimal strategies.
double zeroSumGap(int rows, int cols, const double* matrix, int stride, const double* rowStrategy,
                  const double* colStrategy);

// The tolerance the gap of a solution of this matrix is held to.
double zeroSumAllowedGap(int rows, int cols, const double* matrix, int stride);

}  // namespace tarn
