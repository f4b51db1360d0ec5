/*
 * Solves a square system m x = rhs, m stored row by row, by elimination with row swaps and then
 * back substitution, working on its own copies of both.
 */
#include "exact/linear.h"

#include <cmath>
#include <utility>

namespace tarn {

bool solveLinearSystem(std::vector<double> m, std::vector<double> rhs, int n,
                       std::vector<double>& x) {
    for (int c = 0; c < n; c++) {
        int pivot = c;
        // Taking the largest entry left in the column keeps every factor f at most 1 in size,
        // which limits rounding growth.
        for (int r = c + 1; r < n; r++)
            if (std::fabs(m[r * n + c]) > std::fabs(m[pivot * n + c])) pivot = r;
        // Written as a negated test so that a NaN pivot is refused along with a zero one; x is
        // then left untouched.
        if (!(std::fabs(m[pivot * n + c]) > 0)) return false;
        if (pivot != c) {
            for (int k = 0; k < n; k++) std::swap(m[c * n + k], m[pivot * n + k]);
            std::swap(rhs[c], rhs[pivot]);
        }
        for (int r = c + 1; r < n; r++) {
            double f = m[r * n + c] / m[c * n + c];
            if (f == 0) continue;
            for (int k = c; k < n; k++) m[r * n + k] -= f * m[c * n + k];
            rhs[r] -= f * rhs[c];
        }
    }
    x.assign((size_t)n, 0);
    // Last row first: each row needs the unknowns after its own.
    for (int r = n - 1; r >= 0; r--) {
        double sum = rhs[r];
        for (int k = r + 1; k < n; k++) sum -= m[r * n + k] * x[k];
        x[r] = sum / m[r * n + r];
    }
    return true;
}

}  // namespace tarn
