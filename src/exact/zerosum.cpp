#include "exact/zerosum.h"

#include <cfloat>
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
// largest of its column. False when there is none. The entries are finite, and a row's
// smallest entry and a column's largest are only compared for equality, so -0 and +0 may
// stand for each other: with SSE2 the columns are taken in pairs.
bool findSaddle(int rows, int cols, const double* matrix, int stride, int* row, int* col) {
    double colMax[MaxLines];
    int j = 0;
#ifdef __SSE2__
    for (; j + 2 <= cols; j += 2) {
        __m128d m = _mm_loadu_pd(matrix + j);
        for (int i = 1; i < rows; ++i) m = _mm_max_pd(_mm_loadu_pd(matrix + i * stride + j), m);
        _mm_storeu_pd(colMax + j, m);
    }
#endif
    for (; j < cols; ++j) {
        colMax[j] = at(matrix, stride, 0, j);
        for (int i = 1; i < rows; ++i)
            if (at(matrix, stride, i, j) > colMax[j]) colMax[j] = at(matrix, stride, i, j);
    }
    for (int i = 0; i < rows; ++i) {
        const double* line = matrix + i * stride;
        double rowMin = line[0];
        for (int k = 1; k < cols; ++k)
            if (line[k] < rowMin) rowMin = line[k];
        int k = 0;
#ifdef __SSE2__
        const __m128d least = _mm_set1_pd(rowMin);
        for (; k + 2 <= cols; k += 2) {
            const int hit =
                _mm_movemask_pd(_mm_and_pd(_mm_cmpeq_pd(_mm_loadu_pd(line + k), least),
                                           _mm_cmpeq_pd(_mm_loadu_pd(colMax + k), least)));
            if (hit != 0) {
                *row = i, *col = k + (hit & 1 ? 0 : 1);
                return true;
            }
        }
#endif
        for (; k < cols; ++k)
            if (line[k] == rowMin && rowMin == colMax[k]) {
                *row = i, *col = k;
                return true;
            }
    }
    return false;
}

// Scans the entries: false if one is not finite, else the smallest and the largest in size.
// With SSE2 in pairs by min and max: the same numbers (of -0 and +0 either may come out as the
// smallest, which the solver only adds to 1 or tests against 0).
bool scanEntries(int rows, int cols, const double* matrix, int stride, double* low,
                 double* largest) {
    double least = HUGE_VAL, most = 0;
    bool finite = true;
#ifdef __SSE2__
    const int paired = cols & ~1;
    if (paired > 0) {
        const __m128d sizeMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
        const __m128d finiteLimit = _mm_set1_pd(DBL_MAX);
        __m128d lo = _mm_set1_pd(least), hi = _mm_setzero_pd(), ok = _mm_cmpeq_pd(lo, lo);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < paired; j += 2) {
                const __m128d x = _mm_loadu_pd(matrix + i * stride + j);
                const __m128d size = _mm_and_pd(x, sizeMask);
                ok = _mm_and_pd(ok, _mm_cmple_pd(size, finiteLimit));
                lo = _mm_min_pd(lo, x);
                hi = _mm_max_pd(hi, size);
            }
        finite = _mm_movemask_pd(ok) == 3;
        lo = _mm_min_sd(lo, _mm_unpackhi_pd(lo, lo));
        hi = _mm_max_sd(hi, _mm_unpackhi_pd(hi, hi));
        least = _mm_cvtsd_f64(lo);
        most = _mm_cvtsd_f64(hi);
    }
#else
    const int paired = 0;
#endif
    for (int i = 0; i < rows; ++i)
        for (int j = paired; j < cols; ++j) {
            const double a = at(matrix, stride, i, j);
            finite = finite && std::isfinite(a);
            if (a < least) least = a;
            most = larger(most, std::fabs(a));
        }
    *low = least;
    *largest = most;
    return finite;
}

// A matrix's entries as the solver needs them: the smallest, and the gap a solution may leave
// (zeroSumAllowedGap).
struct Entries {
    double low, allowedGap;
};

// Checks the shape and the entries.
bool goodShape(int rows, int cols, const double* matrix, int stride, Entries* entries) {
    if (rows < 1 || cols < 1 || rows > MaxLines || cols > MaxLines || stride < cols) return false;
    double largest;
    if (!scanEntries(rows, cols, matrix, stride, &entries->low, &largest)) return false;
    entries->allowedGap = ZeroSumTolerance * (1 + largest);
    return true;
}

// The best-response gap (zeroSumGap); with SSE2 two rows' payoffs, and two columns', are summed
// at once, each in the order of its own terms.
double gapOf(int rows, int cols, const double* matrix, int stride, const double* rowStrategy,
             const double* colStrategy) {
    double rowPayoff[MaxLines], colPayoff[MaxLines];
    int i = 0, j = 0;
#ifdef __SSE2__
    for (; i + 2 <= rows; i += 2) {
        const double* a = matrix + i * stride;
        const double* b = a + stride;
        __m128d sum = _mm_setzero_pd();
        for (int k = 0; k < cols; ++k)
            sum = _mm_add_pd(sum, _mm_mul_pd(_mm_loadh_pd(_mm_load_sd(a + k), b + k),
                                             _mm_set1_pd(colStrategy[k])));
        _mm_storeu_pd(rowPayoff + i, sum);
    }
    for (; j + 2 <= cols; j += 2) {
        __m128d sum = _mm_setzero_pd();
        for (int k = 0; k < rows; ++k)
            sum = _mm_add_pd(sum, _mm_mul_pd(_mm_set1_pd(rowStrategy[k]),
                                             _mm_loadu_pd(matrix + k * stride + j)));
        _mm_storeu_pd(colPayoff + j, sum);
    }
#endif
    for (; i < rows; ++i) {
        double sum = 0;
        for (int k = 0; k < cols; ++k) sum += at(matrix, stride, i, k) * colStrategy[k];
        rowPayoff[i] = sum;
    }
    for (; j < cols; ++j) {
        double sum = 0;
        for (int k = 0; k < rows; ++k) sum += rowStrategy[k] * at(matrix, stride, k, j);
        colPayoff[j] = sum;
    }
    double bestRow = -HUGE_VAL, bestCol = HUGE_VAL;
    for (int k = 0; k < rows; ++k)
        if (rowPayoff[k] > bestRow) bestRow = rowPayoff[k];
    for (int k = 0; k < cols; ++k)
        if (colPayoff[k] < bestCol) bestCol = colPayoff[k];
    return bestRow - bestCol;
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
    Real cell[MaxLines + 1][MaxLines + 2];  // [rows][cols] is the corner, row rows the objective
    int rowLabel[MaxLines], colLabel[MaxLines];
};

// Each row is updated whole, the pivot column with the rest, and that column's entry then
// set: a loop without a test in it. A right-hand side is never negative; rounding may leave a
// hair below 0, which is cut off.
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
        for (int j = 0; j <= t.cols; ++j) row[j] -= pivotRow[j] * factor;
        row[e] = -factor;
        if (i < t.rows && row[t.cols] < 0) row[t.cols] = 0;
    }
    for (int j = 0; j <= t.cols; ++j) t.cell[p][j] *= inv;
    t.cell[p][e] = inv;
    if (t.cell[p][t.cols] < 0) t.cell[p][t.cols] = 0;
    const int label = t.rowLabel[p];
    t.rowLabel[p] = t.colLabel[e];
    t.colLabel[e] = label;
}

#ifdef __SSE2__
// The same pivot in double, each row's entries (the right-hand side and one entry of 0 after
// it when the count is odd) taken in pairs, Pairs of them (0: as many as the row needs): the
// same product and difference, entry by entry.
template <int Pairs>
void pivotInPairs(Tableau<double>& t, int p, int e) {
    const int pairs = Pairs > 0 ? Pairs : (t.cols + 2) / 2;
    const double inv = 1 / t.cell[p][e];
    const double* pivotRow = t.cell[p];
    for (int i = 0; i <= t.rows; ++i) {
        if (i == p) continue;
        double* row = t.cell[i];
        const double factor = row[e] * inv;
        if (factor == 0) continue;
        const __m128d f = _mm_set1_pd(factor);
        for (int k = 0; k < pairs; ++k)
            _mm_storeu_pd(row + 2 * k, _mm_sub_pd(_mm_loadu_pd(row + 2 * k),
                                                  _mm_mul_pd(_mm_loadu_pd(pivotRow + 2 * k), f)));
        row[e] = -factor;
        if (i < t.rows && row[t.cols] < 0) row[t.cols] = 0;
    }
    double* row = t.cell[p];
    const __m128d f = _mm_set1_pd(inv);
    for (int k = 0; k < pairs; ++k)
        _mm_storeu_pd(row + 2 * k, _mm_mul_pd(_mm_loadu_pd(row + 2 * k), f));
    row[e] = inv;
    if (row[t.cols] < 0) row[t.cols] = 0;
    const int label = t.rowLabel[p];
    t.rowLabel[p] = t.colLabel[e];
    t.colLabel[e] = label;
}

template <>
void pivot<double>(Tableau<double>& t, int p, int e) {
    switch ((t.cols + 2) / 2) {
        case 1:
            return pivotInPairs<1>(t, p, e);
        case 2:
            return pivotInPairs<2>(t, p, e);
        case 3:
            return pivotInPairs<3>(t, p, e);
        case 4:
            return pivotInPairs<4>(t, p, e);
        case 5:
            return pivotInPairs<5>(t, p, e);
        case 6:
            return pivotInPairs<6>(t, p, e);
        case 7:
            return pivotInPairs<7>(t, p, e);
        default:
            return pivotInPairs<0>(t, p, e);
    }
}
#endif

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
        Real best = 0, slack = 0;  // slack: how far ratios count as equal to best
        for (int i = 0; i < t.rows; ++i) {
            const Real a = t.cell[i][e];
            if (a <= eps) continue;
            const Real ratio = t.cell[i][t.cols] / a;
            if (p < 0 || ratio < best - slack) {
                p = i;
                best = ratio;
            } else if (ratio <= best + slack &&
                       (bland ? t.rowLabel[i] < t.rowLabel[p] : a > t.cell[p][e])) {
                p = i;
                best = std::fmin(best, ratio);
            } else {
                continue;
            }
            slack = (sizeof(Real) > sizeof(double) ? 1e-15L : 1e-12) * (1 + best);
        }
        if (p < 0) return false;  // unbounded: cannot happen with positive entries
        if (best <= eps) ++degenerate;
        pivot(t, p, e);
    }
    return false;
}

// Solves the game, shifted by 1 - its smallest entry to entries of at least 1, as a linear
// program in Real; true when the solution passes the gap check.
template <typename Real>
bool solveByProgram(int rows, int cols, const double* matrix, int stride, const Entries& entries,
                    double* rowStrategy, double* colStrategy, double* value) {
    const double shift = 1 - entries.low;
    for (int i = 0; i < rows; ++i) rowStrategy[i] = 0;
    for (int j = 0; j < cols; ++j) colStrategy[j] = 0;
    Tableau<Real> t;
    t.rows = rows;
    t.cols = cols;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) t.cell[i][j] = at(matrix, stride, i, j) + shift;
        t.cell[i][cols] = 1;
        t.cell[i][cols + 1] = 0;
        t.rowLabel[i] = cols + i;
    }
    for (int j = 0; j < cols; ++j) {
        t.cell[rows][j] = -1;
        t.colLabel[j] = j;
    }
    t.cell[rows][cols] = 0;
    t.cell[rows][cols + 1] = 0;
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
    return gapOf(rows, cols, matrix, stride, rowStrategy, colStrategy) <= entries.allowedGap;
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
bool solveExactly(int rows, int cols, const double* matrix, int stride, const Entries& entries,
                  double* rowStrategy, double* colStrategy, double* value) {
    const double low = entries.low;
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
    return gapOf(rows, cols, matrix, stride, rowStrategy, colStrategy) <= entries.allowedGap;
}

}  // namespace

double zeroSumGap(int rows, int cols, const double* matrix, int stride, const double* rowStrategy,
                  const double* colStrategy) {
    return gapOf(rows, cols, matrix, stride, rowStrategy, colStrategy);
}

double zeroSumAllowedGap(int rows, int cols, const double* matrix, int stride) {
    double low, largest;
    scanEntries(rows, cols, matrix, stride, &low, &largest);
    return ZeroSumTolerance * (1 + largest);
}

ZeroSumStatus solveZeroSumGameExactly(int rows, int cols, const double* matrix, int stride,
                                      double* rowStrategy, double* colStrategy, double* value) {
    Entries entries;
    if (!goodShape(rows, cols, matrix, stride, &entries)) return ZeroSumStatus::BadShape;
    return solveExactly(rows, cols, matrix, stride, entries, rowStrategy, colStrategy, value)
               ? ZeroSumStatus::Solved
               : ZeroSumStatus::Inaccurate;
}

ZeroSumStatus solveZeroSumGame(int rows, int cols, const double* matrix, int stride,
                               double* rowStrategy, double* colStrategy, double* value) {
    Entries entries;
    if (!goodShape(rows, cols, matrix, stride, &entries)) return ZeroSumStatus::BadShape;
    for (int i = 0; i < rows; ++i) rowStrategy[i] = 0;
    for (int j = 0; j < cols; ++j) colStrategy[j] = 0;

    int si, sj;
    if (findSaddle(rows, cols, matrix, stride, &si, &sj)) {
        rowStrategy[si] = 1;
        colStrategy[sj] = 1;
        *value = at(matrix, stride, si, sj);
        return ZeroSumStatus::Solved;
    }

    if (solveByProgram<double>(rows, cols, matrix, stride, entries, rowStrategy, colStrategy,
                               value) ||
        solveByProgram<long double>(rows, cols, matrix, stride, entries, rowStrategy, colStrategy,
                                    value) ||
        solveExactly(rows, cols, matrix, stride, entries, rowStrategy, colStrategy, value))
        return ZeroSumStatus::Solved;
    return ZeroSumStatus::Inaccurate;
}

}  // namespace tarn
