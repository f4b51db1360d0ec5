// The matrix game solver: mixed strategies and value of a two-player zero-sum game. One row or
// one column and 2 x 2 are solved exactly (matrixgame.cpp); every other shape by fictitious
// play (fictitiousplay.h), whose fast builds take the squares of 3 to Suitsize
// (squareplay.h: wholeplay for whole numbers, fractionplay for fractions).
#pragma once

namespace tarn {

// Solves the na x nb game whose entry [i][j] is the row player's gain (the column player's
// loss) for row i against column j. Writes the row player's mixed strategy (na
// probabilities) and the column player's (nb probabilities), and returns the value for the
// row player. One row or one column: a pure best response; 2 x 2: closed form; any other
// shape: fictitious play, approximate, with random tie-breaks. The matrix is only read; the
// strategy arrays must not overlap it. Squares of 3 to 13 take the fast builds, every other
// shape solveMatrixGameReference's code; the results, the draws and the checks are the same
// bit for bit.
double solveMatrixGame(int na, int nb, const double* const* matrix, double* rowStrategy,
                       double* colStrategy);

// The same solver written straight from its rules, one code path for every shape. Kept as
// the reference that the fast one is checked and timed against.
double solveMatrixGameReference(int na, int nb, const double* const* matrix, double* rowStrategy,
                                double* colStrategy);

}  // namespace tarn
