#include "exact/zerosum.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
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

// What one pass over the entries finds: whether all are finite, the smallest and the largest
// in size, and each row's smallest and each column's largest. With SSE2 two columns are taken
// at once, minima and maxima by min and max: the same numbers (of -0 and +0 either may come
// out as a smallest, which is only compared for equality, added to 1 or tested against 0).
struct Survey {
    bool finite;
    double low, largest;
    double rowMin[MaxLines], colMax[MaxLines];
};

void survey(int rows, int cols, const double* matrix, int stride, Survey* s) {
    bool finite = true;
    double low = HUGE_VAL, largest = 0;
    for (int j = 0; j < cols; ++j) s->colMax[j] = -HUGE_VAL;
#ifdef __SSE2__
    const __m128d sizeMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    const __m128d finiteLimit = _mm_set1_pd(DBL_MAX);
    __m128d most = _mm_setzero_pd(), ok = _mm_cmpeq_pd(most, most);
#endif
    for (int i = 0; i < rows; ++i) {
        const double* line = matrix + i * stride;
        double rowMin = HUGE_VAL;
        int j = 0;
#ifdef __SSE2__
        __m128d least = _mm_set1_pd(HUGE_VAL);
        for (; j + 2 <= cols; j += 2) {
            const __m128d x = _mm_loadu_pd(line + j), size = _mm_and_pd(x, sizeMask);
            ok = _mm_and_pd(ok, _mm_cmple_pd(size, finiteLimit));
            least = _mm_min_pd(least, x);
            most = _mm_max_pd(most, size);
            _mm_storeu_pd(s->colMax + j, _mm_max_pd(x, _mm_loadu_pd(s->colMax + j)));
        }
        rowMin = _mm_cvtsd_f64(_mm_min_sd(least, _mm_unpackhi_pd(least, least)));
#endif
        for (; j < cols; ++j) {
            const double a = line[j];
            finite = finite && std::isfinite(a);
            if (a < rowMin) rowMin = a;
            largest = larger(largest, std::fabs(a));
            if (a > s->colMax[j]) s->colMax[j] = a;
        }
        s->rowMin[i] = rowMin;
        if (rowMin < low) low = rowMin;
    }
#ifdef __SSE2__
    finite = finite && _mm_movemask_pd(ok) == 3;
    largest = larger(largest, _mm_cvtsd_f64(_mm_max_sd(most, _mm_unpackhi_pd(most, most))));
#endif
    s->finite = finite;
    s->low = low;
    s->largest = largest;
}

// The first saddle point in row order: an entry that is the smallest of its row and the
// largest of its column. False when there is none.
bool findSaddle(int rows, int cols, const double* matrix, int stride, const Survey& s, int* row,
                int* col) {
    for (int i = 0; i < rows; ++i) {
        const double* line = matrix + i * stride;
        const double rowMin = s.rowMin[i];
        int k = 0;
#ifdef __SSE2__
        const __m128d least = _mm_set1_pd(rowMin);
        for (; k + 2 <= cols; k += 2) {
            const int hit =
                _mm_movemask_pd(_mm_and_pd(_mm_cmpeq_pd(_mm_loadu_pd(line + k), least),
                                           _mm_cmpeq_pd(_mm_loadu_pd(s.colMax + k), least)));
            if (hit != 0) {
                *row = i, *col = k + (hit & 1 ? 0 : 1);
                return true;
            }
        }
#endif
        for (; k < cols; ++k)
            if (line[k] == rowMin && rowMin == s.colMax[k]) {
                *row = i, *col = k;
                return true;
            }
    }
    return false;
}

// A matrix's entries as the solver needs them: the smallest, and the gap a solution may leave
// (zeroSumAllowedGap).
struct Entries {
    double low, allowedGap;
};

// Checks the shape and the entries.
bool goodShape(int rows, int cols, const double* matrix, int stride, Survey* s, Entries* entries) {
    if (rows < 1 || cols < 1 || rows > MaxLines || cols > MaxLines || stride < cols) return false;
    survey(rows, cols, matrix, stride, s);
    if (!s->finite) return false;
    entries->low = s->low;
    entries->allowedGap = ZeroSumTolerance * (1 + s->largest);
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
constexpr int RowPadding = 3;

template <typename Real>
struct Tableau {
    int rows, cols;
    // [rows][cols] is the corner, row rows the objective; each row ends in RowPadding zeros
    Real cell[MaxLines + 1][MaxLines + 1 + RowPadding];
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
inline void subtractPairs(double* row, const double* pivotRow, double factor, int pairs) {
    const __m128d f = _mm_set1_pd(factor);
    for (int k = 0; k < (Pairs > 0 ? Pairs : pairs); ++k)
        _mm_storeu_pd(row + 2 * k, _mm_sub_pd(_mm_loadu_pd(row + 2 * k),
                                              _mm_mul_pd(_mm_loadu_pd(pivotRow + 2 * k), f)));
}

// What every pivot ends with: a row's right-hand side cut off at 0, and the pivot row's entry
// in the pivot column and its label set.
inline void cutOff(const Tableau<double>& t, double* row) {
    if (row[t.cols] < 0) row[t.cols] = 0;
}

inline void finishPivot(Tableau<double>& t, int p, int e, double inv) {
    t.cell[p][e] = inv;
    cutOff(t, t.cell[p]);
    const int label = t.rowLabel[p];
    t.rowLabel[p] = t.colLabel[e];
    t.colLabel[e] = label;
}

template <int Pairs>
void pivotInPairs(Tableau<double>& t, int p, int e) {
    const int pairs = (t.cols + 2) / 2;
    const double inv = 1 / t.cell[p][e];
    const double* pivotRow = t.cell[p];
    for (int i = 0; i <= t.rows; ++i) {
        if (i == p) continue;
        double* row = t.cell[i];
        const double factor = row[e] * inv;
        if (factor == 0) continue;
        subtractPairs<Pairs>(row, pivotRow, factor, pairs);
        row[e] = -factor;
        if (i < t.rows) cutOff(t, row);
    }
    double* row = t.cell[p];
    const __m128d f = _mm_set1_pd(inv);
    for (int k = 0; k < (Pairs > 0 ? Pairs : pairs); ++k)
        _mm_storeu_pd(row + 2 * k, _mm_mul_pd(_mm_loadu_pd(row + 2 * k), f));
    finishPivot(t, p, e, inv);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TARN_PIVOT_IN_QUADS 1
// The same pivot with AVX2, each row's entries taken four at a time (the padding zeros after
// the right-hand side with them), Quads of them (0: as many as the row needs). Only where the
// processor has AVX2 (without fused multiply-adds: the same product and difference as before).
template <int Quads>
__attribute__((target("avx2"))) void pivotInQuads(Tableau<double>& t, int p, int e) {
    const int quads = Quads > 0 ? Quads : (t.cols + 4) / 4;
    const double inv = 1 / t.cell[p][e];
    const double* pivotRow = t.cell[p];
    for (int i = 0; i <= t.rows; ++i) {
        if (i == p) continue;
        double* row = t.cell[i];
        const double factor = row[e] * inv;
        if (factor == 0) continue;
        const __m256d f = _mm256_set1_pd(factor);
        for (int k = 0; k < quads; ++k)
            _mm256_storeu_pd(row + 4 * k,
                             _mm256_sub_pd(_mm256_loadu_pd(row + 4 * k),
                                           _mm256_mul_pd(_mm256_loadu_pd(pivotRow + 4 * k), f)));
        row[e] = -factor;
        if (i < t.rows) cutOff(t, row);
    }
    double* row = t.cell[p];
    const __m256d f = _mm256_set1_pd(inv);
    for (int k = 0; k < quads; ++k)
        _mm256_storeu_pd(row + 4 * k, _mm256_mul_pd(_mm256_loadu_pd(row + 4 * k), f));
    finishPivot(t, p, e, inv);
}

const bool haveQuads = __builtin_cpu_supports("avx2");
#endif

// The pivots by the number of pairs (or quads) in a row; entry 0 takes any number.
using DoublePivot = void (*)(Tableau<double>&, int, int);
constexpr DoublePivot pivotsInPairs[] = {pivotInPairs<0>, pivotInPairs<1>, pivotInPairs<2>,
                                         pivotInPairs<3>, pivotInPairs<4>, pivotInPairs<5>,
                                         pivotInPairs<6>, pivotInPairs<7>};
#ifdef TARN_PIVOT_IN_QUADS
constexpr DoublePivot pivotsInQuads[] = {pivotInQuads<0>, pivotInQuads<1>, pivotInQuads<2>,
                                         pivotInQuads<3>, pivotInQuads<4>};
#endif

template <>
void pivot<double>(Tableau<double>& t, int p, int e) {
#ifdef TARN_PIVOT_IN_QUADS
    if (haveQuads) {
        const int quads = (t.cols + 4) / 4;
        return pivotsInQuads[quads < 5 ? quads : 0](t, p, e);
    }
#endif
    const int pairs = (t.cols + 2) / 2;
    pivotsInPairs[pairs < 8 ? pairs : 0](t, p, e);
}
#endif

// In the simplex method in floating point: entries of the entering column and of the objective
// row up to the pivot tolerance count as 0 (what a few pivots leave of a 0 in double, or in
// long double), and ratios within the ratio slack x (1 + the least ratio) of the least count as
// equal to it.
constexpr double PivotTolerance = 1e-11, RatioSlack = 1e-12;
constexpr long double ExtendedPivotTolerance = 1e-13L, ExtendedRatioSlack = 1e-15L;

// Runs the simplex method to the optimum. The entering column is the most negative
// objective entry; after a run of degenerate pivots the method keeps to Bland's rule
// (smallest labels), which cannot cycle. False if it does not finish within its pivot limit.
template <typename Real>
bool runSimplex(Tableau<Real>& t) {
    const Real eps = sizeof(Real) > sizeof(double) ? ExtendedPivotTolerance : PivotTolerance;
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
            slack = (sizeof(Real) > sizeof(double) ? ExtendedRatioSlack : RatioSlack) * (1 + best);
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
        int j = 0;
#ifdef __SSE2__
        if constexpr (std::is_same<Real, double>::value) {
            const __m128d by = _mm_set1_pd(shift);
            for (; j + 2 <= cols; j += 2)
                _mm_storeu_pd(&t.cell[i][j], _mm_add_pd(_mm_loadu_pd(matrix + i * stride + j), by));
        }
#endif
        for (; j < cols; ++j) t.cell[i][j] = at(matrix, stride, i, j) + shift;
        t.cell[i][cols] = 1;
        for (j = cols + 1; j <= cols + RowPadding; ++j) t.cell[i][j] = 0;
        t.rowLabel[i] = cols + i;
    }
    for (int j = 0; j < cols; ++j) {
        t.cell[rows][j] = -1;
        t.colLabel[j] = j;
    }
    t.cell[rows][cols] = 0;
    for (int j = cols + 1; j <= cols + RowPadding; ++j) t.cell[rows][j] = 0;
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

// The game's integer tableau: every entry and the right-hand side scaled by 2^-least to whole
// numbers, over one denominator; one is 1 scaled, shift what each entry is shifted by.
struct ExactTableau {
    int rows, cols;
    std::vector<std::vector<BigInt>> cell;
    int rowLabel[MaxLines], colLabel[MaxLines];
    BigInt denominator, one, shift;
};

void setUpExactly(int rows, int cols, const double* matrix, int stride, double low,
                  ExactTableau* t) {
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
    t->rows = rows;
    t->cols = cols;
    t->one = bigFromScaled(1, -least);
    t->shift = bigSubtract(t->one, scaled(low));  // every shifted entry is at least one
    t->cell.assign(rows + 1, std::vector<BigInt>(cols + 1));
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j)
            t->cell[i][j] = bigAdd(scaled(at(matrix, stride, i, j)), t->shift);
        t->cell[i][cols] = t->one;
        t->rowLabel[i] = cols + i;
    }
    for (int j = 0; j < cols; ++j) {
        t->cell[rows][j] = bigFromInt(-1);
        t->colLabel[j] = j;
    }
    t->cell[rows][cols] = BigInt();
    t->denominator = bigFromInt(1);
}

// Pivots by Bland's rule to the optimum; false if the program is unbounded (which positive
// entries rule out).
bool pivotExactly(ExactTableau& t) {
    auto& cell = t.cell;
    const int rows = t.rows, cols = t.cols;
    for (;;) {
        int e = -1;
        for (int j = 0; j < cols; ++j)
            if (bigSign(cell[rows][j]) < 0 && (e < 0 || t.colLabel[j] < t.colLabel[e])) e = j;
        if (e < 0) return true;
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
            if (c < 0 || (c == 0 && t.rowLabel[i] < t.rowLabel[p])) p = i;
        }
        if (p < 0) return false;
        const BigInt pivotEntry = cell[p][e];
        for (int i = 0; i <= rows; ++i) {
            if (i == p) continue;
            for (int j = 0; j <= cols; ++j)
                if (j != e)
                    cell[i][j] = bigDivideExact(bigSubtract(bigMultiply(cell[i][j], pivotEntry),
                                                            bigMultiply(cell[i][e], cell[p][j])),
                                                t.denominator);
            if (bigSign(cell[i][e]) != 0) cell[i][e].negative = !cell[i][e].negative;
        }
        cell[p][e] = t.denominator;
        t.denominator = pivotEntry;
        const int label = t.rowLabel[p];
        t.rowLabel[p] = t.colLabel[e];
        t.colLabel[e] = label;
    }
}

// The strategies and the value of the optimal tableau, rounded to doubles; false if it holds
// none.
bool readExactly(const ExactTableau& t, double* rowStrategy, double* colStrategy, double* value) {
    const int rows = t.rows, cols = t.cols;
    const BigInt& sum = t.cell[rows][cols];  // the optimum times the denominator
    if (bigSign(sum) <= 0) return false;
    for (int i = 0; i < rows; ++i) rowStrategy[i] = 0;
    for (int j = 0; j < cols; ++j) colStrategy[j] = 0;
    for (int i = 0; i < rows; ++i)
        if (t.rowLabel[i] < cols) colStrategy[t.rowLabel[i]] = bigRatio(t.cell[i][cols], sum);
    BigInt duals;
    for (int j = 0; j < cols; ++j)
        if (t.colLabel[j] >= cols) duals = bigAdd(duals, t.cell[rows][j]);
    if (bigSign(duals) <= 0) return false;
    for (int j = 0; j < cols; ++j)
        if (t.colLabel[j] >= cols)
            rowStrategy[t.colLabel[j] - cols] = bigRatio(t.cell[rows][j], duals);
    // value = denominator / sum - shift / one
    *value = bigRatio(bigSubtract(bigMultiply(t.denominator, t.one), bigMultiply(t.shift, sum)),
                      bigMultiply(sum, t.one));
    return true;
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
    ExactTableau t;
    setUpExactly(rows, cols, matrix, stride, entries.low, &t);
    return pivotExactly(t) && readExactly(t, rowStrategy, colStrategy, value) &&
           gapOf(rows, cols, matrix, stride, rowStrategy, colStrategy) <= entries.allowedGap;
}

}  // namespace

double zeroSumGap(int rows, int cols, const double* matrix, int stride, const double* rowStrategy,
                  const double* colStrategy) {
    return gapOf(rows, cols, matrix, stride, rowStrategy, colStrategy);
}

double zeroSumAllowedGap(int rows, int cols, const double* matrix, int stride) {
    Survey s;
    survey(rows, cols, matrix, stride, &s);
    return ZeroSumTolerance * (1 + s.largest);
}

ZeroSumStatus solveZeroSumGameExactly(int rows, int cols, const double* matrix, int stride,
                                      double* rowStrategy, double* colStrategy, double* value) {
    Survey s;
    Entries entries;
    if (!goodShape(rows, cols, matrix, stride, &s, &entries)) return ZeroSumStatus::BadShape;
    return solveExactly(rows, cols, matrix, stride, entries, rowStrategy, colStrategy, value)
               ? ZeroSumStatus::Solved
               : ZeroSumStatus::Inaccurate;
}

ZeroSumStatus solveZeroSumGame(int rows, int cols, const double* matrix, int stride,
                               double* rowStrategy, double* colStrategy, double* value) {
    Survey s;
    Entries entries;
    if (!goodShape(rows, cols, matrix, stride, &s, &entries)) return ZeroSumStatus::BadShape;
    for (int i = 0; i < rows; ++i) rowStrategy[i] = 0;
    for (int j = 0; j < cols; ++j) colStrategy[j] = 0;

    int si, sj;
    if (findSaddle(rows, cols, matrix, stride, s, &si, &sj)) {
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
