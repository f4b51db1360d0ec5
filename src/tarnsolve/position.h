// A position solved: its value and mix for the first side under the points or the win
// objective, or the first side's best response to a player whose play is known; the limits of
// each checked first, so that a refusal names the one met.
#pragma once

#include "tarnsolve/options.h"

namespace tarn {

// Solves the position of the options and prints the answer on standard output. Returns 0,
// 1 when it cannot be solved (with why on standard error), or the usage status 2 for a player
// whose play is not known.
int solvePosition(Options& o);

}  // namespace tarn
