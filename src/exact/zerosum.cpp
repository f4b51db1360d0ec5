#include "exact/zerosum.h"

#include <cmath>
#include <cstdint>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "exact/bigint.h"

namespace tarn {

namespace {

constexpr int MaxLines = ZeroSumMaxLines;

// The larger of two numbers that are not NaN, the first when they are equal (so +0 and -0
// come back as given): what std::fmax gives them, without a call into the library.
inline double larger(double a, double b) {
    return b > a ? b : a;
}

// Entry i, j of the matrix.
inline double at(const double* matrix, int stride, int i, int j) {
    return matrix[i * stride + j];
}

// The first saddle point in row order: an entry that is the smallest of its row and the
// largest of its column. False when there is none.
bool findSaddle(int rows, int cols, const double* matrix, int stride, int* row, int* col) {
    double colMax[MaxLines];
    for (int j = 0; j < cols; ++j) {
        colMax[j] = at(matrix, stride, 0, j);
        for (int i = 1; i < rows; ++i)
            if (at(matrix, stride, i, j) > colMax[j]) colMax[j] = at(matrix, stride, i, j);
    }
    for (int i = 0; i < rows; ++i) {
        double rowMin = at(matrix, stride, i, 0);
        for (int j = 1; j < cols; ++j)
            if (at(matrix, stride, i, j) < rowMin) rowMin = at(matrix, stride, i, j);
        for (int j = 0; j < cols; ++j)
            if (at(matrix, stride, i, j) == rowMin && rowMin == colMax[j]) {
                *row = i, *col = j;
                return true;
            }
    }
    return false;
}

// The game as a linear program in condensed (Tucker) tableau form. With every entry shifted
// to at least 1 the value is positive, and the column player's problem is: maximise the sum
// of y subject to (shifted matrix) y <= 1, y >= 0. The optimum is 1 / value; y / sum is the
// column strategy and the duals (the objective row under the slack labels) over the sum the
// row strategy. Variables are labelled 0..cols-1 (the y) and cols..cols+rows-1 (the slacks).
// It runs in double first and, when that solution fails its check, again in extended
// precision: near-degenerate games (lines that differ in the tenth digit, which a dealt
// game's states often give) lose too many digits in double.
template <typename Real>
struct Tableau {
    int rows, cols;
    Real cell[MaxLines + 1][MaxLines + 1];  // [rows][cols] is the corner, row rows the objective
    int rowLabel[MaxLines], colLabel[MaxLines];
};

// row[j] -= source[j] * factor for j below count; in pairs with SSE2 for doubles (the same
// product and difference, entry by entry).
template <typename Real>
inline void subtractMultiple(Real* row, const Real* source, Real factor, int count) {
    for (int j = 0; j < count; ++j) row[j] -= source[j] * factor;
}
#ifdef __SSE2__
template <>
inline void subtractMultiple<double>(double* row, const double* source, double factor, int count) {
    const __m128d f = _mm_set1_pd(factor);
    int j = 0;
    for (; j + 2 <= count; j += 2)
        _mm_storeu_pd(row + j,
                      _mm_sub_pd(_mm_loadu_pd(row + j), _mm_mul_pd(_mm_loadu_pd(source + j), f)));
    for (; j < count; ++j) row[j] -= source[j] * factor;
}
#endif

// Each row is updated whole, the pivot column with the rest, and that column's entry then
// set: a loop without a test in it.
template <typename Real>
void pivot(Tableau<Real>& t, int p, int e) {
    const Real piv = t.cell[p][e];
    const Real inv = 1 / piv;
    const Real* pivotRow = t.cell[p];
    for (int i = 0; i <= t.rows; ++i) {
        if (i == p) continue;
        Real* row = t.cell[i];
        const Real factor = row[e] * inv;
        if (factor == 0) continue;
        subtractMultiple(row, pivotRow, factor, t.cols + 1);
        row[e] = -factor;
    }
    for (int j = 0; j <= t.cols; ++j) t.cell[p][j] *= inv;
    t.cell[p][e] = inv;
    const int label = t.rowLabel[p];
    t.rowLabel[p] = t.colLabel[e];
    t.colLabel[e] = label;
}

// Runs the simplex method to the optimum. The entering column is the most negative
// objective entry; after a run of degenerate pivots the method keeps to Bland's rule
// (smallest labels), which cannot cycle. False if it does not finish within its pivot limit.
template <typename Real>
bool runSimplex(Tableau<Real>& t) {
    const Real eps = sizeof(Real) > sizeof(double) ? 1e-13L : 1e-11;
    const int limit = 50 * (t.rows + t.cols) + 100;
    int degenerate = 0;
    for (int step = 0; step < limit; ++step) {
        const bool bland = degenerate > t.rows + t.cols;
        int e = -1;
        for (int j = 0; j < t.cols; ++j) {
            const Real c = t.cell[t.rows][j];
            if (c >= -eps) continue;
            if (e < 0 || (bland ? t.colLabel[j] < t.colLabel[e] : c < t.cell[t.rows][e])) e = j;
        }
        if (e < 0) return true;
        // The leaving row: the smallest ratio; among ratios equal up to rounding the
        // largest pivot (or, under Bland's rule, the smallest label).
        int p = -1;
        Real best = 0;
        for (int i = 0; i < t.rows; ++i) {
            const Real a = t.cell[i][e];
            if (a <= eps) continue;
            const Real ratio = t.cell[i][t.cols] / a;
            const Real slack = (sizeof(Real) > sizeof(double) ? 1e-15L : 1e-12) * (1 + best);
            if (p < 0 || ratio < best - slack) {
                p = i;
                best = ratio;
            } else if (ratio <= best + slack &&
                       (bland ? t.rowLabel[i] < t.rowLabel[p] : a > t.cell[p][e])) {
                p = i;
                best = std::fmin(best, ratio);
            }
        }
        if (p < 0) return false;  // unbounded: cannot happen with positive entries
        if (best <= eps) ++degenerate;
        pivot(t, p, e);
        // A right-hand side is never negative; rounding may leave a hair below 0.
        for (int i = 0; i < t.rows; ++i)
            if (t.cell[i][t.cols] < 0) t.cell[i][t.cols] = 0;
    }
    return false;
}

// Solves the game, shifted by shift to positive entries, as a linear program in Real; true
// when the solution passes the gap check.
template <typename Real>
bool solveByProgram(int rows, int cols, const double* matrix, int stride, double shift,
                    double* rowStrategy, double* colStrategy, double* value) {
    for (int i = 0; i < rows; ++i) rowStrategy[i] = 0;
    for (int j = 0; j < cols; ++j) colStrategy[j] = 0;
    Tableau<Real> t;
    t.rows = rows;
    t.cols = cols;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) t.cell[i][j] = at(matrix, stride, i, j) + shift;
        t.cell[i][cols] = 1;
        t.rowLabel[i] = cols + i;
    }
    for (int j = 0; j < cols; ++j) {
        t.cell[rows][j] = -1;
        t.colLabel[j] = j;
    }
    t.cell[rows][cols] = 0;
    if (!runSimplex(t)) return false;

    const Real sum = t.cell[rows][cols];
    if (!(sum > 0)) return false;
    for (int i = 0; i < rows; ++i)
        if (t.rowLabel[i] < cols)
            colStrategy[t.rowLabel[i]] = larger(0.0, double(t.cell[i][cols] / sum));
    for (int j = 0; j < cols; ++j)
        if (t.colLabel[j] >= cols)
            rowStrategy[t.colLabel[j] - cols] = larger(0.0, double(t.cell[rows][j] / sum));
    // Rounding leaves the sums a hair off 1; scale them back so they are distributions.
    double rowSum = 0, colSum = 0;
    for (int i = 0; i < rows; ++i) rowSum += rowStrategy[i];
    for (int j = 0; j < cols; ++j) colSum += colStrategy[j];
    if (!(rowSum > 0) || !(colSum > 0)) return false;
    for (int i = 0; i < rows; ++i) rowStrategy[i] /= rowSum;
    for (int j = 0; j < cols; ++j) colStrategy[j] /= colSum;
    *value = double(1 / sum - shift);
    return zeroSumGap(rows, cols, matrix, stride, rowStrategy, colStrategy) <=
           zeroSumAllowedGap(rows, cols, matrix, stride);
}

// A finite double as m x 2^exponent with m a whole number below 2^53 in size.
void splitDouble(double x, std::int64_t* m, int* exponent) {
    int e = 0;
    const double fraction = std::frexp(x, &e);
    *m = static_cast<std::int64_t>(std::ldexp(fraction, 53));
    *exponent = e - 53;
}

// The game solved in exact arithmetic, for games too close for extended precision: every
// entry is an integer times a power of two, so scaled by one power of two the shifted
// matrix and the right-hand side 1 are integers, and the simplex method runs on an integer
// tableau over a common denominator (each pivot's new entries are whole quotients by the
// pivot before). Bland's rule (entering and leaving by smallest label) cannot cycle, so it
// always ends at the optimum, which is then rounded to doubles. True when that rounded
// solution passes the gap check.
bool solveExactly(int rows, int cols, const double* matrix, int stride, double low,
                  double* rowStrategy, double* colStrategy, double* value) {
    int least = 0;
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j < (i < rows ? cols : 1); ++j) {
            const double x = i < rows ? at(matrix, stride, i, j) : low;
            if (x == 0) continue;
            std::int64_t m;
            int e;
            splitDouble(x, &m, &e);
            if (e < least) least = e;
        }
    // x times 2^-least, a whole number.
    auto scaled = [least](double x) {
        std::int64_t m = 0;
        int e = least;
        if (x != 0) splitDouble(x, &m, &e);
        return bigFromScaled(m, e - least);
    };
    const BigInt one = bigFromScaled(1, -least);
    const BigInt shift = bigSubtract(one, scaled(low));  // every shifted entry is at least one

    std::vector<std::vector<BigInt>> cell(rows + 1, std::vector<BigInt>(cols + 1));
    int rowLabel[MaxLines], colLabel[MaxLines];
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) cell[i][j] = bigAdd(scaled(at(matrix, stride, i, j)), shift);
        cell[i][cols] = one;
        rowLabel[i] = cols + i;
    }
    for (int j = 0; j < cols; ++j) {
        cell[rows][j] = bigFromInt(-1);
        colLabel[j] = j;
    }
    cell[rows][cols] = BigInt();
    BigInt denominator = bigFromInt(1);
    for (;;) {
        int e = -1;
        for (int j = 0; j < cols; ++j)
            if (bigSign(cell[rows][j]) < 0 && (e < 0 || colLabel[j] < colLabel[e])) e = j;
        if (e < 0) break;
        int p = -1;
        for (int i = 0; i < rows; ++i) {
            if (bigSign(cell[i][e]) <= 0) continue;
            if (p < 0) {
                p = i;
                continue;
            }
            // ratio i against ratio p, both pivots positive
            const int c = bigCompare(bigMultiply(cell[i][cols], cell[p][e]),
                                     bigMultiply(cell[p][cols], cell[i][e]));
            if (c < 0 || (c == 0 && rowLabel[i] < rowLabel[p])) p = i;
        }
        if (p < 0) return false;  // unbounded: cannot happen with positive entries
        const BigInt pivotEntry = cell[p][e];
        for (int i = 0; i <= rows; ++i) {
            if (i == p) continue;
            for (int j = 0; j <= cols; ++j)
                if (j != e)
                    cell[i][j] = bigDivideExact(bigSubtract(bigMultiply(cell[i][j], pivotEntry),
                                                            bigMultiply(cell[i][e], cell[p][j])),
                                                denominator);
            if (bigSign(cell[i][e]) != 0) cell[i][e].negative = !cell[i][e].negative;
        }
        cell[p][e] = denominator;
        denominator = pivotEntry;
        const int label = rowLabel[p];
        rowLabel[p] = colLabel[e];
        colLabel[e] = label;
    }

    const BigInt& sum = cell[rows][cols];  // the optimum times the denominator
    if (bigSign(sum) <= 0) return false;
    for (int i = 0; i < rows; ++i) rowStrategy[i] = 0;
    for (int j = 0; j < cols; ++j) colStrategy[j] = 0;
    for (int i = 0; i < rows; ++i)
        if (rowLabel[i] < cols) colStrategy[rowLabel[i]] = bigRatio(cell[i][cols], sum);
    BigInt duals;
    for (int j = 0; j < cols; ++j)
        if (colLabel[j] >= cols) duals = bigAdd(duals, cell[rows][j]);
    if (bigSign(duals) <= 0) return false;
    for (int j = 0; j < cols; ++j)
        if (colLabel[j] >= cols) rowStrategy[colLabel[j] - cols] = bigRatio(cell[rows][j], duals);
    // value = denominator / sum - shift / one
    *value = bigRatio(bigSubtract(bigMultiply(denominator, one), bigMultiply(shift, sum)),
                      bigMultiply(sum, one));
    return zeroSumGap(rows, cols, matrix, stride, rowStrategy, colStrategy) <=
           zeroSumAllowedGap(rows, cols, matrix, stride);
}

// Checks the shape and the entries; writes the smallest entry.
bool goodShape(int rows, int cols, const double* matrix, int stride, double* low) {
    if (rows < 1 || cols < 1 || rows > MaxLines || cols > MaxLines || stride < cols) return false;
    *low = HUGE_VAL;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            const double a = at(matrix, stride, i, j);
            if (!std::isfinite(a)) return false;
            if (a < *low) *low = a;
        }
    return true;
}

}  // namespace

double zeroSumGap(int rows, int cols, const double* matrix, int stride, const double* rowStrategy,
                  const double* colStrategy) {
    double bestRow = -HUGE_VAL;
    for (int i = 0; i < rows; ++i) {
        double sum = 0;
        for (int j = 0; j < cols; ++j) sum += at(matrix, stride, i, j) * colStrategy[j];
        if (sum > bestRow) bestRow = sum;
    }
    double bestCol = HUGE_VAL;
    for (int j = 0; j < cols; ++j) {
        double sum = 0;
        for (int i = 0; i < rows; ++i) sum += rowStrategy[i] * at(matrix, stride, i, j);
        if (sum < bestCol) bestCol = sum;
    }
    return bestRow - bestCol;
}

double zeroSumAllowedGap(int rows, int cols, const double* matrix, int stride) {
    double largest = 0;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            largest = larger(largest, std::fabs(at(matrix, stride, i, j)));
    return ZeroSumTolerance * (1 + largest);
}

ZeroSumStatus solveZeroSumGameExactly(int rows, int cols, const double* matrix, int stride,
                                      double* rowStrategy, double* colStrategy, double* value) {
    double low;
    if (!goodShape(rows, cols, matrix, stride, &low)) return ZeroSumStatus::BadShape;
    return solveExactly(rows, cols, matrix, stride, low, rowStrategy, colStrategy, value)
               ? ZeroSumStatus::Solved
               : ZeroSumStatus::Inaccurate;
}

ZeroSumStatus solveZeroSumGame(int rows, int cols, const double* matrix, int stride,
                               double* rowStrategy, double* colStrategy, double* value) {
    double low;
    if (!goodShape(rows, cols, matrix, stride, &low)) return ZeroSumStatus::BadShape;
    for (int i = 0; i < rows; ++i) rowStrategy[i] = 0;
    for (int j = 0; j < cols; ++j) colStrategy[j] = 0;

    int si, sj;
    if (findSaddle(rows, cols, matrix, stride, &si, &sj)) {
        rowStrategy[si] = 1;
        colStrategy[sj] = 1;
        *value = at(matrix, stride, si, sj);
        return ZeroSumStatus::Solved;
    }

    const double shift = 1 - low;
    if (solveByProgram<double>(rows, cols, matrix, stride, shift, rowStrategy, colStrategy,
                               value) ||
        solveByProgram<long double>(rows, cols, matrix, stride, shift, rowStrategy, colStrategy,
                                    value) ||
        solveExactly(rows, cols, matrix, stride, low, rowStrategy, colStrategy, value))
        return ZeroSumStatus::Solved;
    return ZeroSumStatus::Inaccurate;
}

}  // namespace tarn
