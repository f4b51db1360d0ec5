// Fictitious play, the method of every matrix game larger than 2 x 2 with two lines or more
// a side: each side in turn answers everything the other has played so far with its best
// pure line, a tie between lines decided by a random draw, and the play frequencies
// approach a mixed solution while the bounds on the value close in. Its rules as the
// reference plays them, and the limits and check that every build of it shares.
#pragma once

#include "base/base.h"

namespace tarn {

// Play stops once its iterations have read this many matrix entries,
constexpr int workLimit = 5200;
// or once the upper bound on the value (the row side's best total over the iterations) and
// the lower bound (the column side's) are closer than this.
constexpr double BoundsClose = 0.7;
// Rounding may leave the upper bound below the lower one, by less than this; any more and
// the internal check fails.
constexpr double BoundsSlack = 1e-9;
inline constexpr CheckSite BoundsOrdered = {"vala - valb > -1e-9", "solvei", 196};

// Fictitious play on an na x nb game, one code path for every shape (matrixgame.cpp takes
// it for every game larger than 2 x 2 with two lines or more a side): from the starting
// column, each iteration makes the row step, then the column step, counts both choices and
// tests the bounds, vala the row side's best total over the n iterations so far and valb
// the column side's. Returns the midpoint of the last bounds; the strategies are the play
// frequencies.
double playFictitiously(int na, int nb, const double* const* matrix, double* rowStrategy,
                        double* colStrategy);

}  // namespace tarn
