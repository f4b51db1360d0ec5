// The helpers of the players' tests that use the players' own matrix-game solver.
#pragma once

#include "support.h"

namespace tarn {

// Solves the game with the program's solver; the strategy arrays start out full of -1, so
// an entry that the solver leaves unwritten shows.
Solution solve(const Rows& rows);

}  // namespace tarn
