// Dense linear systems, small enough to solve by elimination: the Newton steps of the joint
// fit and of the equilibrium's entropy.
#pragma once

#include <vector>

namespace tarn {

// Solves m x = rhs for the n x n matrix m (row by row) by Gaussian elimination with partial
// pivoting; false when a pivot is zero (the matrix is singular).
bool solveLinearSystem(std::vector<double> m, std::vector<double> rhs, int n,
                       std::vector<double>& x);

}  // namespace tarn
