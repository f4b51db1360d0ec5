// Fictitious play on squares of fractions, fast: the reference's results (fictitiousplay.h)
// bit for bit, every total in an SSE2 register where the target has SSE2. How it works is
// told at the top of fractionplay.cpp.
#pragma once

#include "players/squareplay.h"

namespace tarn {

// The squares of fractions by size (SquareTable): any N x N matrix, solved as the reference
// does; made for those whose first row holds a fraction (wholeplay takes the others).
extern const SquareTable<SquareSolver> fractionSquares;

// fractionSquares' solver of size n, 3 <= n <= Suitsize.
inline double playFractionSquare(int n, const double* const* matrix, double* rowStrategy,
                                 double* colStrategy) {
    return fractionSquares[(std::size_t)(n - 3)](matrix, rowStrategy, colStrategy);
}

}  // namespace tarn
