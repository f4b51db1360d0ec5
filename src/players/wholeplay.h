// Fictitious play on squares of whole numbers, fast: the reference's results (fictitiousplay.h)
// bit for bit, with the iterations that can be foreseen taken at once. How it works is told
// at the top of wholeplay.cpp.
#pragma once

#include "players/squareplay.h"

namespace tarn {

// The whole-number squares by size (SquareTable): the one of size N solves the N x N game
// as the reference does when the matrix's first row is whole (whole numbers of magnitude 2^20
// at most), writing both strategies and *value, and returns true; it returns false, having
// read only the first row, when that row is not.
using WholeSquareSolver = bool (*)(const double* const* matrix, double* rowStrategy,
                                   double* colStrategy, double* value);
extern const SquareTable<WholeSquareSolver> wholeSquares;

// wholeSquares' solver of size n, 3 <= n <= Suitsize.
inline bool playWholeSquare(int n, const double* const* matrix, double* rowStrategy,
                            double* colStrategy, double* value) {
    return wholeSquares[(std::size_t)(n - 3)](matrix, rowStrategy, colStrategy, value);
}

// The same scans without foresight, for any square: fractionplay's solvers on targets
// without SSE2, and defined only there.
extern const SquareTable<SquareSolver> scannedSquares;

}  // namespace tarn
