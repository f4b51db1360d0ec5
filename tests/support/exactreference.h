// Slow, independent solutions to check the exact solvers against: matrix games solved in
// exact rational arithmetic (GMP) by the plain simplex method with Bland's rule, and dealt
// positions solved by plain backward induction over the cards themselves (no classes of
// equivalent cards, no side swap), each state's matrix game solved that way.
#pragma once

#include <vector>

#include "exact/dealsolver.h"

namespace tarn {

struct ReferenceGame {
    double value = 0;
    std::vector<double> row, col;
};

// The exact solution of the game matrix[i][j] (the row player's gain), rounded to doubles.
ReferenceGame referenceZeroSum(const std::vector<std::vector<double>>& matrix);

// The position's value for the first side under the objective.
double referenceDealValue(const DealPosition& position, DealObjective objective);

}  // namespace tarn
