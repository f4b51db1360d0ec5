#include "players/solver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/base.h"
#include "base/diagnostics.h"
#include "game/random.h"

namespace tarn {

// The solver's internal checks, with their fixed report texts.
constexpr CheckSite ShapeNotEmpty = {"na > 0 && nb > 0", "solvei", 60};
constexpr CheckSite BoundsOrdered = {"vala - valb > -1e-9", "solvei", 196};
constexpr CheckSite ResponseFinite = {"fabs(m) < HUGE_VAL", "solvei", 266};

// With -vv every matrix is shown before it is solved, whatever its shape.
static void printMatrix(int na, int nb, const double* const* matrix) {
    for (int i = 0; i < na; i++) {
        printDiagnostic("\n");
        for (int j = 0; j < nb; j++) printDiagnostic("%7.2f", matrix[i][j]);
    }
    printDiagnostic("\n\n");
}

// The best pure answer to a player fixed on one line. sign +1: the row player is fixed on
// row fixedLine and the column player takes the first smallest of the first count entries;
// sign -1: the column player is fixed on column fixedLine and the row player takes the first
// largest. Zeroes the count entries of responseStrategy, then sets the chosen one and
// fixedStrategy[fixedLine] to 1. Returns the chosen entry.
static double pureResponse(int sign, int fixedLine, int count, const double* const* matrix,
                           double* fixedStrategy, double* responseStrategy) {
    double m = sign * HUGE_VAL;
    int chosen = 0;
    for (int i = 0; i < count; i++) {
        responseStrategy[i] = 0;
        double entry = sign > 0 ? matrix[fixedLine][i] : matrix[i][fixedLine];
        if (sign > 0 ? entry < m : entry > m) {
            m = entry;
            chosen = i;
        }
    }
    check(std::fabs(m) < HUGE_VAL, ResponseFinite);
    fixedStrategy[fixedLine] = 1;
    responseStrategy[chosen] = 1;
    return m;
}

static int sgn(double x) {
    return x < 0 ? -1 : x > 0 ? 1 : 0;
}

// Closed form for 2 x 2: a pure row and/or column when one is at least as good as the other
// in both lines, otherwise the mixed solution of the two indifference equations.
static double solveTwoByTwo(const double* const* matrix, double* rowStrategy, double* colStrategy) {
    double a = matrix[0][0], b = matrix[0][1], c = matrix[1][0], d = matrix[1][1];
    double aMinusB = a - b, dMinusC = d - c, aMinusC = a - c, dMinusB = d - b;
    int p = sgn(aMinusC), q = sgn(dMinusB), r = sgn(aMinusB), s = sgn(dMinusC);
    bool pureRow = !(p == q && p != 0), pureCol = !(r == s && r != 0);
    int i = p < q ? 1 : 0, j = r > s ? 1 : 0;
    if (pureRow && pureCol) {
        rowStrategy[1 - i] = 0;
        rowStrategy[i] = 1;
        colStrategy[1 - j] = 0;
        colStrategy[j] = 1;
        return matrix[i][j];
    }
    if (pureRow) {
        rowStrategy[1 - i] = 0;
        return pureResponse(+1, i, 2, matrix, rowStrategy, colStrategy);
    }
    if (pureCol) {
        colStrategy[1 - j] = 0;
        return pureResponse(-1, j, 2, matrix, colStrategy, rowStrategy);
    }
    double inverseD = 1 / (aMinusB + dMinusC);  // D is not 0 here: both lines are mixed
    rowStrategy[0] = dMinusC * inverseD;
    rowStrategy[1] = aMinusB * inverseD;
    colStrategy[0] = dMinusB * inverseD;
    colStrategy[1] = aMinusC * inverseD;
    return rowStrategy[0] * a + rowStrategy[1] * c;
}

// The column that starts fictitious play: the first smallest entry of the row that holds
// the first largest entry of column 0.
static int startingColumn(int na, int nb, const double* const* matrix) {
    int r0 = 0;
    for (int i = 1; i < na; i++)
        if (matrix[i][0] > matrix[r0][0]) r0 = i;
    int c = 0;
    for (int j = 1; j < nb; j++)
        if (matrix[r0][j] < matrix[r0][c]) c = j;
    return c;
}

// One best-response step of fictitious play, signs as in pureResponse. sign +1: adds row
// `played` to the count column totals and returns the column with the smallest total;
// sign -1: adds column `played` to the count row totals and returns the row with the
// largest. A total equal to the best replaces the choice with probability 1/k, k counting
// the equal totals so far: one draw per tie, in index order. Without any choice (no total
// beats the starting bound) `current` is returned.
static int bestResponseStep(int sign, int played, int count, const double* const* matrix,
                            double* totals, int current) {
    double best = sign * HUGE_VAL;
    int k = 1;
    for (int i = 0; i < count; i++) {
        totals[i] += sign > 0 ? matrix[played][i] : matrix[i][played];
        double t = totals[i];
        if (sign > 0 ? t < best : t > best) {
            best = t;
            current = i;
            k = 1;
        } else if (t == best) {
            k = k + 1;
            if (uniformRandom() < 1.0 / k) current = i;
        }
    }
    return current;
}

// Fictitious play stops once its iterations have read this many matrix entries.
constexpr int workLimit = 5200;

// Fictitious play: each side answers everything the other has played so far, until the
// upper bound vala and the lower bound valb are within 0.7 or 5200 entries have been read.
// Returns the midpoint of the last bounds; the strategies are the play frequencies.
static double solveIteratively(int na, int nb, const double* const* matrix, double* rowStrategy,
                               double* colStrategy) {
    double* rowTotals = allocDoubles(na);
    double* colTotals = allocDoubles(nb);
    for (int i = 0; i < na; i++) rowTotals[i] = rowStrategy[i] = 0;
    for (int j = 0; j < nb; j++) colTotals[j] = colStrategy[j] = 0;
    int c = startingColumn(na, nb, matrix), r = 0;
    int n = 0, work = 0;
    double vala = 0, valb = 0;
    for (;;) {
        r = bestResponseStep(-1, c, na, matrix, rowTotals, r);
        rowStrategy[r] = rowStrategy[r] + 1;
        c = bestResponseStep(+1, r, nb, matrix, colTotals, c);
        colStrategy[c] = colStrategy[c] + 1;
        n = n + 1;
        vala = rowTotals[r] * (1.0 / n);
        valb = colTotals[c] * (1.0 / n);
        work = work + na + nb;
        check(vala - valb > -1e-9, BoundsOrdered);
        if (std::fabs(vala - valb) < 0.7 || work >= workLimit) break;
    }
    for (int i = 0; i < na; i++) rowStrategy[i] = rowStrategy[i] / n;
    for (int j = 0; j < nb; j++) colStrategy[j] = colStrategy[j] / n;
    freeArray(rowTotals);
    freeArray(colTotals);
    return (vala + valb) * 0.5;
}

// The reference's choice of method by shape, after the shared check and print.
static double solveByShape(int na, int nb, const double* const* matrix, double* rowStrategy,
                           double* colStrategy) {
    if (na == 1) return pureResponse(+1, 0, nb, matrix, rowStrategy, colStrategy);
    if (nb == 1) return pureResponse(-1, 0, na, matrix, colStrategy, rowStrategy);
    if (na == 2 && nb == 2) return solveTwoByTwo(matrix, rowStrategy, colStrategy);
    return solveIteratively(na, nb, matrix, rowStrategy, colStrategy);
}

double solveMatrixGameReference(int na, int nb, const double* const* matrix, double* rowStrategy,
                                double* colStrategy) {
    check(na > 0 && nb > 0, ShapeNotEmpty);
    if (veryVerbose) printMatrix(na, nb, matrix);
    return solveByShape(na, nb, matrix, rowStrategy, colStrategy);
}

// The fast solver: fictitious play on squares of 3 to Suitsize in code of fixed size, step
// for step the reference's: the same additions and comparisons in the same order and one
// draw per tie. Only the bookkeeping differs: a contiguous copy of the matrix, unrolled
// scans, no allocation, the random state kept in a register and a tie's draw decided on the
// integer state.
namespace {

// One tie's draw on the random state kept in *state: steps it as uniformRandom does and
// tells whether uniformRandom() would have returned less than 1 / k, for 2 <= k <= 13.
// That draw is s / 134456.0 for the new state s < 134456; the exact quotients s / 134456
// and 1 / k differ by at least 1 / (134456 k) unless they are equal, far more than either
// rounding moves them, and equal ones round alike. So the test is s k < 134456.
inline bool drawBelowOneIn(std::uint32_t* state, std::uint32_t k) {
    *state = randomStateAfter(*state);
    return *state * k < RandomStates;
}

// The reference's bestResponseStep on N totals, unrolled: adds a line of the matrix (entries
// line[0], line[Stride], ...: the column played, for the row step (Max); the row played,
// for the column step) to the totals and scans them in index order; a total worse than the
// best, or NaN, is passed over with one comparison. Returns the choice and sets *best to its
// total, bit for bit: a tie's total equals the best, and totals start at +0 and so are never
// -0. When every total is NaN the choice stays `current` and *best stays infinite, and the
// reference's bound is NaN: either way the check after the iteration fails.
// Always inlined: its totals must stay in registers, and with the foreseeing code beside it
// GCC's limits on the growth of this file left it out of line (fractional solves a third
// slower in the dev build).
// Draws: the source of the tie draws, called with k for a draw below 1 / k (SerialDraws or
// JumpedDraws below).
template <int N, int Stride, bool Max, class Draws>
inline __attribute__((always_inline)) int bestResponse(double* totals, const double* line,
                                                       int current, double* best, Draws& draws) {
    double b = Max ? -HUGE_VAL : HUGE_VAL;
    std::uint32_t k = 1;
#pragma GCC unroll 16
    for (int i = 0; i < N; i++) {
        double t = totals[i] + line[i * Stride];
        totals[i] = t;
        if (Max ? t >= b : t <= b) {
            if (Max ? t > b : t < b) {
                b = t;
                current = i;
                k = 1;
            } else {
                k = k + 1;
                current = draws(k) ? i : current;
            }
        }
    }
    *best = b;
    return current;
}

// The most draws one solve makes: 2 (N - 1) an iteration at most, over at most
// ceil(workLimit / 2 N) iterations, which is below workLimit + 2 N.
constexpr int MostDraws = workLimit + 2 * Suitsize;

// The generator d draws on, for d = 0 .. MostDraws, in fixed point. A state s below 134456
// becomes s_d = x mod 134456, x = F_d s + T_d (F_d = 8121^d and T_d its sums, modulo
// 134456), and fraction(s, d) = (C F_d) s + C T_d wrapped to 64 bits, with C = ceil(2^64 /
// 134456), is 2^64 s_d / 134456 + e for some 0 <= e < 2^35: C x = 2^64 x / 134456 + e with
// e < x < 134456^2, and 2^64 s_d / 134456 + e stays below 2^64. So s_d is the top of
// fraction * 134456 (e 134456 < 2^53), and a tie's test s_d k < 134456, for 2 <= k <= 13,
// is fraction < ceil(2^64 / k): e / 2^64 is below the least gap 1 / (134456 k) between
// s_d / 134456 and 1 / k. Drawing a solve's numbers from one base state by these lets every
// draw be worked out on its own, one multiplication, instead of each waiting for the one
// before.
struct JumpTable {
    static constexpr std::uint64_t scale = UINT64_MAX / RandomStates + 1;  // ceil(2^64 / 134456)
    std::uint64_t factor[MostDraws + 1] = {}, term[MostDraws + 1] = {}, oneIn[Suitsize + 1] = {};
    constexpr JumpTable() {
        std::uint64_t f = 1, t = 0;
        for (int d = 0; d <= MostDraws; d++) {
            factor[d] = scale * f, term[d] = scale * t;
            f = f * 8121u % RandomStates, t = (t * 8121u + 28411u) % RandomStates;
        }
        for (int k = 2; k <= Suitsize; k++) oneIn[k] = UINT64_MAX / (unsigned)k + 1;
    }
    constexpr std::uint64_t fraction(std::uint32_t state, long d) const {
        return factor[d] * state + term[d];
    }
    // True when the d-th draw from state is below 1 / k.
    constexpr bool drawBelowOneIn(std::uint32_t state, long d, std::uint32_t k) const {
        return fraction(state, d) < oneIn[k];
    }
    // The state d draws after state: the top of fraction * 134456, by 32-bit halves.
    constexpr std::uint32_t after(std::uint32_t state, long d) const {
        std::uint64_t x = fraction(state, d);
        return (std::uint32_t)(
            ((x >> 32) * RandomStates + ((x & 0xffffffffu) * RandomStates >> 32)) >> 32);
    }
};
constexpr JumpTable jumps;  // worked out by the compiler

// The state below 134456 whose next state is the first draw's from seed: the seed itself
// once it has been drawn from, otherwise the one before randomStateAfter(seed) on the
// generator's cycle (8121 * 7169 = 1 mod 134456). The solve's d-th draw is then
// jumps.after(base, d) whatever the seed.
inline std::uint32_t drawBase(std::uint32_t seed) {
    if (seed < RandomStates) return seed;
    std::uint32_t first = randomStateAfter(seed);
    return (std::uint32_t)((std::uint64_t)(first + RandomStates - 28411u) * 7169u % RandomStates);
}

// startingColumn on an N x N matrix, unrolled: the same comparisons, each against the
// largest (smallest) entry so far held in a register.
template <int N>
inline int startingColumnOf(const double* const* matrix) {
    int r0 = 0;
    double most = matrix[0][0];
#pragma GCC unroll 16
    for (int i = 1; i < N; i++) {
        double x = matrix[i][0];
        if (x > most) most = x, r0 = i;
    }
    const double* row = matrix[r0];
    int c = 0;
    double least = row[0];
#pragma GCC unroll 16
    for (int j = 1; j < N; j++) {
        double x = row[j];
        if (x < least) least = x, c = j;
    }
    return c;
}

// bestResponse's tie draws made one after the other on the random state itself.
struct SerialDraws {
    std::uint32_t state;
    bool operator()(std::uint32_t k) { return drawBelowOneIn(&state, k); }
};

// bestResponse's tie draws worked out from the solve's base state by jump-ahead: the solve's
// d-th draw is jumps.after(base, d), so a draw waits only for the count of draws before it
// (drawn, the solve's so far), not for the state the one before left.
struct JumpedDraws {
    std::uint32_t base;
    long drawn;
    bool operator()(std::uint32_t k) { return jumps.drawBelowOneIn(base, ++drawn, k); }
};

// Foreseen iterations. While the chosen row and column stay the same line of the matrix,
// every total grows by the same amount each iteration, so each comparison of a scan keeps
// its outcome until its gap closes, and the scans to come, with their draws, are known in
// advance. On a matrix of whole numbers the additions are exact, so the totals n + s
// iterations on are the totals now plus s times the increments, and a gap closes when
// integer arithmetic says.

// Whole-number entries up to this magnitude add exactly over any run (at most 867
// iterations of 3 x 3, 200 of 13 x 13), as do their multiples.
constexpr double WholeLimit = 1048576.0;

// True when every entry of a line of the matrix (entries line[0], line[Stride], ...) is a
// whole number of at most WholeLimit (NaN is not). Adding and taking away 1.5 * 2^52
// rounds a number below 2^51 to a whole one, so an entry is whole when that leaves it as it
// is. With SSE2 two entries are tested at once.
template <int N, int Stride>
inline bool wholeLine(const double* line) {
    const double shift = 6755399441055744.0;  // 1.5 * 2^52
#if defined(__SSE2__)
    const __m128d shifts = _mm_set1_pd(shift),
                  magnitude = _mm_castsi128_pd(_mm_set1_epi64x(INT64_MAX));
    __m128d fractions = _mm_setzero_pd(), most = _mm_setzero_pd();
    auto test = [&](__m128d x) {
        fractions =
            _mm_or_pd(fractions, _mm_cmpneq_pd(_mm_sub_pd(_mm_add_pd(x, shifts), shifts), x));
        most = _mm_max_pd(most, _mm_and_pd(x, magnitude));
    };
#pragma GCC unroll 8
    for (int k = 0; k + 1 < N; k += 2)
        test(Stride == 1 ? _mm_loadu_pd(line + k)
                         : _mm_loadh_pd(_mm_load_sd(line + k * Stride), line + (k + 1) * Stride));
    if (N % 2 != 0) test(_mm_load1_pd(line + (N - 1) * Stride));
    fractions = _mm_or_pd(fractions, _mm_cmpgt_pd(most, _mm_set1_pd(WholeLimit)));
    return _mm_movemask_pd(fractions) == 0;
#else
    double most = 0;
    long fractions = 0;
    for (int k = 0; k < N; k++) {
        double x = line[k * Stride];
        fractions += (x + shift) - shift != x;
        most = std::max(most, std::fabs(x));
    }
    return fractions == 0 && most <= WholeLimit;
#endif
}

// The lines of the matrix that play has added to the totals, and whether each is whole
// (wholeLine), found out when a run is to start: between runs play only marks the lines.
template <int N>
struct WholeLines {
    unsigned addedRows = 0, addedCols = 0, testedRows = 0, testedCols = 0;
    bool whole = true;  // every line tested so far is whole
    // True while every line added is whole: the totals are then whole numbers, added
    // exactly, and the iterations to come can be foreseen.
    bool allWhole(const double* cells) {
        for (unsigned m = addedRows & ~testedRows; m != 0 && whole; m &= m - 1)
            whole = wholeLine<N, 1>(cells + __builtin_ctz(m) * N);
        for (unsigned m = addedCols & ~testedCols; m != 0 && whole; m &= m - 1)
            whole = wholeLine<N, N>(cells + __builtin_ctz(m));
        testedRows = addedRows, testedCols = addedCols;
        return whole;
    }
};

// True when lines a and b of the matrix are identical entry by entry: rows when Stride is 1
// (a line's entries one after another), columns when it is N. Identical lines have equal
// totals throughout: they receive the same additions from the same start.
template <int N, int Stride>
bool sameLine(const double* cells, int a, int b) {
    constexpr int Step = Stride == 1 ? N : 1;
    for (int k = 0; k < N; k++)
        if (cells[a * Step + k * Stride] != cells[b * Step + k * Stride]) return false;
    return true;
}

// What a best-response scan meets, and for how many further scans it meets the same: the
// lines tied at the best (members[0] the one that set it, the rest each drawn for), the
// draws made before it (for ties that a later, better line ends), and the horizon.
template <int N>
struct ScanShape {
    int members[N], size, drawsBefore;
    long horizon;
};

// Recomputes the shape of the scan just made over totals (entries as in bestResponse) and
// the horizon, up to limit, over which the next scans, adding line (entries line[0],
// line[Stride], ...) each time, keep it: every total stays on the side of the best that it
// was on when the scan met it, and totals tied at the best stay tied (equal totals and equal
// increments). Then each scan makes the same comparisons with the same outcomes. False when
// no scan can be foreseen: a tie about to break, or tied lines that are not identical to
// the scan's choice `chosen` (the other side's additions would then depend on the draw);
// and as soon as a gap leaves fewer than two, too short a run to be worth taking.
template <int N, int Stride, bool Max>
bool foreseeScan(const double* totals, const double* line, const double* cells, int chosen,
                 long limit, ScanShape<N>* shape) {
    constexpr int LineStride = Stride == 1 ? N : 1;  // from one entry of a line to the next
    double span = (double)limit;                     // the horizon, a whole number
    double best = totals[0];
    int at = 0, size = 1, draws = 0;
    int* members = shape->members;  // left as it falls when no scan is foreseen
    members[0] = 0;
    for (int i = 1; i < N; i++) {
        double t = totals[i], rise = line[i * Stride], bestRise = line[at * Stride];
        if (t == best) {
            if (rise != bestRise) return false;
            members[size++] = i;
            draws++;
            continue;
        }
        bool better = Max ? t > best : t < best;
        // The gap, a positive whole number, closes by `closing` an iteration: it stays open
        // for floor((gap - 1) / closing) more. Below 2^31 both, that quotient rounds down to
        // the same whole number in floating point; it is only worked out where it shortens
        // the horizon.
        double gap = better == Max ? t - best : best - t;
        double closing = better == Max ? bestRise - rise : rise - bestRise;
        if (span * closing > gap - 1) {
            span = (double)(long)((gap - 1) / closing);
            if (span < 2) return false;  // too short a run to take
        }
        if (better) {
            best = t;
            at = i;
            size = 1;
            members[0] = i;
        }
    }
    for (int l = 0; l < size; l++)
        if (members[l] != chosen && !sameLine<N, LineStride>(cells, members[l], chosen))
            return false;
    shape->size = size;
    shape->drawsBefore = draws - (size - 1);
    shape->horizon = (long)span;
    return true;
}

// The most iterations a solve takes: those of 3 x 3, ceil(workLimit / 6).
constexpr int MostIterations = (workLimit + 5) / 6;

// 1.0 / n for n = 1 .. MostIterations, each the correctly rounded quotient as the division
// gives it (the compiler's arithmetic is IEEE's), so a foreseen bound is the reference's
// without a division an iteration.
struct Inverses {
    double of[MostIterations + 1] = {};
    constexpr Inverses() {
        for (int n = 1; n <= MostIterations; n++) of[n] = 1.0 / n;
    }
};
constexpr Inverses inverses;

// The state of one fictitious play that foreseen iterations read and advance. The scanning
// loop keeps its totals in registers and copies them here and back.
template <int N>
struct Play {
    const double* cells;
    double *rowCounts, *colCounts;
    double rowTotals[N], colTotals[N];
    std::uint32_t base;  // the solve's draws are jumps.after(base, 1), ...
    long drawn;          // of which this many are made
    int r, c, n, work;
    double vala, valb;
};

// One foreseen scan's choice: the draws before its best come first (draws made before,
// `done` in all since the solve's base state), then one for each further tied line.
template <int N>
inline int foreseenChoice(const ScanShape<N>& shape, std::uint32_t base, long done) {
    int choice = shape.members[0];
    for (int l = 1; l < shape.size; l++) {
        bool replaces =
            jumps.drawBelowOneIn(base, done + shape.drawsBefore + l, (std::uint32_t)l + 1);
        choice = replaces ? shape.members[l] : choice;
    }
    return choice;
}

// Takes the iterations that both scans' horizons foresee, each as the reference would end
// it: the same draws, counts, bounds, check and stop test; the totals are added all at once
// at the end, exactly. Returns true when play stops within them; false when they run out
// (or none is foreseen) and scanning resumes.
template <int N>
__attribute__((noinline)) bool playForeseen(Play<N>& p) {
    long left = (workLimit - p.work + 2 * N - 1) / (2 * N);  // iterations the limit allows
    ScanShape<N> rows, cols;
    const double* column = p.cells + p.c;   // the column the next row scan adds
    const double* row = p.cells + p.r * N;  // the row the next column scan adds
    if (!foreseeScan<N, N, true>(p.rowTotals, column, p.cells, p.r, left, &rows) ||
        rows.horizon < 2 ||
        !foreseeScan<N, 1, false>(p.colTotals, row, p.cells, p.c, rows.horizon, &cols) ||
        cols.horizon < 2)
        return false;
    long steps = cols.horizon;  // at most rows.horizon
    int top = rows.members[0], bottom = cols.members[0];
    double rowBest = p.rowTotals[top], colBest = p.colTotals[bottom];
    double rowRise = column[top * N], colRise = row[bottom];
    long rowDraws = rows.drawsBefore + rows.size - 1;
    long perIteration = rowDraws + cols.drawsBefore + cols.size - 1;
    int r = p.r, c = p.c, n = p.n, work = p.work;
    double vala = p.vala, valb = p.valb;
    bool stopped = false;
    long s = 0;
    if (rows.size == 1 && cols.size == 1) {
        // No draw decides anything: every iteration chooses top and bottom. Top's row is r's
        // and bottom's column c's (foreseeScan), so both best totals rise by the entry of
        // row r and column c, and the bounds after s more iterations are (rowBest + s rise)
        // / m and (colBest + s rise) / m, m = n + s: gap / m apart for the whole number gap
        // = rowBest - colBest, at least 1 (the last iteration neither stopped nor failed
        // its check). The totals are at most m 2^20, so the rounding moves the bounds'
        // difference by less than 2^-29, while gap / m misses 0.7 by at least 1 / 10 m
        // unless 10 gap = 7 m. So the stop test first passes at the least m with 7 m >
        // 10 gap, or at the one before where 7 m = 10 gap and the rounded bounds pass it;
        // the work limit stops play after `left` more; and every check on the way holds.
        double rise = column[top * N];  // = row[bottom]
        auto bounds = [&](long more, double* upper, double* lower) {
            *upper = (rowBest + (double)more * rise) * inverses.of[n + more];
            *lower = (colBest + (double)more * rise) * inverses.of[n + more];
        };
        long gap = (long)(rowBest - colBest), closes = 10 * gap / 7 - n + 1;
        if (10 * gap % 7 == 0 && closes > 1 && closes - 1 <= steps) {
            bounds(closes - 1, &vala, &valb);
            if (std::fabs(vala - valb) < 0.7) closes--;
        }
        long end = std::min(closes, left);
        stopped = end <= steps;
        s = stopped ? end : steps;
        bounds(s, &vala, &valb);
        check(vala - valb > -1e-9, BoundsOrdered);
        n = n + (int)s;
        work = work + 2 * N * (int)s;
        r = top, c = bottom;
        p.rowCounts[r] = p.rowCounts[r] + (double)s;
        p.colCounts[c] = p.colCounts[c] + (double)s;
    }
    while (s < steps && !stopped) {
        long done = p.drawn + s * perIteration;
        s++;
        r = foreseenChoice(rows, p.base, done);
        p.rowCounts[r] = p.rowCounts[r] + 1;
        c = foreseenChoice(cols, p.base, done + rowDraws);
        p.colCounts[c] = p.colCounts[c] + 1;
        rowBest += rowRise;
        colBest += colRise;
        n = n + 1;
        vala = rowBest * inverses.of[n];
        valb = colBest * inverses.of[n];
        work = work + N + N;
        check(vala - valb > -1e-9, BoundsOrdered);
        stopped = std::fabs(vala - valb) < 0.7 || work >= workLimit;
    }
    for (int i = 0; i < N; i++) {
        p.rowTotals[i] += (double)s * column[i * N];
        p.colTotals[i] += (double)s * row[i];
    }
    p.drawn += s * perIteration;
    p.r = r, p.c = c, p.n = n, p.work = work, p.vala = vala, p.valb = valb;
    return stopped;
}

// Fictitious play on an N x N matrix, as solveIteratively does it, on a copy of the matrix
// in one block (row r at cells + r N, column c at cells + c with stride N) and on a copy of
// the random state, stored back before the return. On a matrix of whole numbers (Foresee),
// the draws are made by jump-ahead from the solve's base state (JumpedDraws), and
// after an iteration that chose the same row and column as the one before, the iterations
// that can be foreseen are taken at once (playForeseen). A failed check ends the program,
// so the state it leaves behind is never seen.
template <int N, bool Foresee>
double solveSquare(const double* const* matrix, double* rowStrategy, double* colStrategy) {
    double cells[N * N], rowTotals[N] = {}, colTotals[N] = {}, rowCounts[N], colCounts[N];
    // The counts zeroed by plain stores: of `= {}` GCC makes a string instruction (rep stos)
    // whose start-up costs more than many a whole-number solve's iteration.
#pragma GCC unroll 16
    for (int i = 0; i < N; i++) rowCounts[i] = colCounts[i] = 0;
    SerialDraws serial{getRandomSeed()};
    JumpedDraws jumped{Foresee ? drawBase(serial.state) : 0, 0};
    int c = startingColumnOf<N>(matrix), r = 0, n = 0, work = 0, lastR = -1, lastC = -1;
    // Many whole-number solves end after one iteration, which reads column c and one row:
    // the rest of the matrix is copied only when a second iteration follows.
    if (Foresee) {
#pragma GCC unroll 16
        for (int i = 0; i < N; i++) cells[i * N + c] = matrix[i][c];
    } else {
        for (int i = 0; i < N; i++) std::memcpy(cells + i * N, matrix[i], sizeof(double) * N);
    }
    double vala = 0, valb = 0;
    WholeLines<N> lines;
    for (;;) {
        double rowBest = 0, colBest = 0;
        int played = c;
        if constexpr (Foresee) {
            r = bestResponse<N, N, true>(rowTotals, cells + c, r, &rowBest, jumped);
            if (n == 0) std::memcpy(cells + r * N, matrix[r], sizeof(double) * N);
            rowCounts[r] = rowCounts[r] + 1;
            c = bestResponse<N, 1, false>(colTotals, cells + r * N, c, &colBest, jumped);
        } else {
            r = bestResponse<N, N, true>(rowTotals, cells + c, r, &rowBest, serial);
            rowCounts[r] = rowCounts[r] + 1;
            c = bestResponse<N, 1, false>(colTotals, cells + r * N, c, &colBest, serial);
        }
        colCounts[c] = colCounts[c] + 1;
        n = n + 1;
        vala = rowBest * inverses.of[n];
        valb = colBest * inverses.of[n];
        work = work + N + N;
        check(vala - valb > -1e-9, BoundsOrdered);
        if (std::fabs(vala - valb) < 0.7 || work >= workLimit) break;
        if (Foresee && n == 1)
            for (int i = 0; i < N; i++) std::memcpy(cells + i * N, matrix[i], sizeof(double) * N);
        lines.addedCols |= 1u << played, lines.addedRows |= 1u << r;
        // Column c, which the next row scan adds, is the one just played.
        if (Foresee && r == lastR && c == lastC && lines.allWhole(cells)) {
            Play<N> p;  // its totals are copied in: not zeroed first
            p.cells = cells, p.rowCounts = rowCounts, p.colCounts = colCounts, p.base = jumped.base;
            p.drawn = jumped.drawn, p.r = r, p.c = c, p.n = n, p.work = work, p.vala = vala,
            p.valb = valb;
#pragma GCC unroll 16
            for (int i = 0; i < N; i++)
                p.rowTotals[i] = rowTotals[i], p.colTotals[i] = colTotals[i];
            bool stopped = playForeseen<N>(p);
#pragma GCC unroll 16
            for (int i = 0; i < N; i++)
                rowTotals[i] = p.rowTotals[i], colTotals[i] = p.colTotals[i];
            jumped.drawn = p.drawn, r = p.r, c = p.c, n = p.n, work = p.work, vala = p.vala,
            valb = p.valb;
            if (stopped) break;
        }
        lastR = r;
        lastC = c;
    }
    if (Foresee && jumped.drawn > 0) serial.state = jumps.after(jumped.base, jumped.drawn);
    setRandomSeed(serial.state);
#pragma GCC unroll 16
    for (int i = 0; i < N; i++) rowStrategy[i] = rowCounts[i] / n;
#pragma GCC unroll 16
    for (int j = 0; j < N; j++) colStrategy[j] = colCounts[j] / n;
    return (vala + valb) * 0.5;
}

#if defined(__SSE2__)
// Fictitious play on fractions, with SSE2. A matrix of fractions gains nothing from the
// foreseen iterations, so its loop is only the two scans, done with every total in an SSE2
// register: the totals of a side go in pairs (totals 2p and 2p + 1), a pair is one addpd, and
// a scan passes over a pair with one packed comparison when both totals lose to the best
// so far, the usual case. Only the others are compared one by one, as bestResponse does it.

// Both lanes of v set to its low lane, or to its high lane.
inline __m128d lowLanes(__m128d v) {
    return _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(v), 0x44));
}
inline __m128d highLanes(__m128d v) {
    return _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(v), 0xee));
}

// A scan's choice so far in the low 8 bits, and above them its count of tied totals less
// one (the k of bestResponse, minus 1): a new best resets both at once.
using Pick = unsigned;

// bestResponse's step for total i, the low lane of v, against the best so far, in both
// lanes of *best: a better total becomes the best (v itself when Spread says that both its
// lanes hold it), an equal one is a tie and draws. NaN is neither.
template <bool Max, bool Spread, bool Known = false>
inline __attribute__((always_inline)) void consider(__m128d v, int i, __m128d* best, Pick* pick,
                                                    std::uint32_t* state) {
    double t = _mm_cvtsd_f64(v), b = _mm_cvtsd_f64(*best);
    if (Known || (Max ? t >= b : t <= b)) {
        if (Max ? t > b : t < b) {
            *best = Spread ? v : lowLanes(v);
            *pick = (Pick)i;
        } else {
            std::uint32_t k = (*pick >> 8) + 2;
            Pick choice = drawBelowOneIn(state, k) ? (Pick)i : *pick & 0xff;
            *pick = choice | (k - 1) << 8;
        }
    }
}

// bestResponse's scan of N totals held as the pairs T[0 .. N/2 - 1] and, for odd N, the
// last total in the shared pair S: its low lane for the row totals (Max), its high lane for
// the column totals. The first total is compared with the starting bound alone; from the
// second pair on, a pair whose two totals are both worse than the best (or NaN) is passed
// over on one packed comparison; in a pair that is not, the low total is compared first and
// the high one with the best as it then stands. Returns the choice and sets *bestOut to its
// total, in both lanes.
template <int N, bool Max>
inline __attribute__((always_inline)) unsigned scanPairs(const __m128d* T, __m128d S,
                                                         unsigned current, __m128d* bestOut,
                                                         std::uint32_t* state) {
    constexpr double Start = Max ? -HUGE_VAL : HUGE_VAL;
    __m128d best = _mm_set1_pd(Start);
    Pick pick = (Pick)current;
    double first = _mm_cvtsd_f64(T[0]);
    if (__builtin_expect(Max ? first > Start : first < Start, 1)) {
        best = lowLanes(T[0]);
        pick = 0;
    } else if (first == Start) {
        consider<Max, false>(T[0], 0, &best, &pick, state);  // a tie with the bound
    }
    consider<Max, true>(highLanes(T[0]), 1, &best, &pick, state);
#pragma GCC unroll 16
    for (int p = 1; p < N / 2; p++) {
        int maybe = _mm_movemask_pd(Max ? _mm_cmple_pd(best, T[p]) : _mm_cmple_pd(T[p], best));
        if (__builtin_expect(maybe != 0, 0)) {
            if (maybe & 1) consider<Max, false, true>(T[p], 2 * p, &best, &pick, state);
            if (maybe & 2) consider<Max, true>(highLanes(T[p]), 2 * p + 1, &best, &pick, state);
        }
    }
    if (N % 2 != 0) {
        if (Max)
            consider<Max, false>(S, N - 1, &best, &pick, state);
        else
            consider<Max, true>(highLanes(S), N - 1, &best, &pick, state);
    }
    *bestOut = best;
    return pick & 0xff;
}

// Fictitious play on an N x N matrix, as solveIteratively does it, the totals in SSE2 pairs
// (scanPairs): the row totals in R[p], the column totals in C[p] and, for odd N, the last
// of each in S, the last row total low and the last column total high; each step adds 0 to
// the other side's, which leaves it as it is (a total is never -0). The row step adds a
// column, read from a copy of the matrix taken by columns (column c at cols[c], in pairs,
// the last entry of an odd column in the low lane of a pair with 0), the column step a row,
// read in place. The counts are integers, divided by n at the end as the reference's
// doubles are. A failed check ends the program, so what it leaves behind is never seen.
template <int N>
double solveFractional(const double* const* matrix, double* rowStrategy, double* colStrategy) {
    constexpr int H = N / 2;
    constexpr bool Odd = N % 2 != 0;
    constexpr int Iterations = (workLimit + 2 * N - 1) / (2 * N);  // before the work limit
    alignas(16) double cols[N][16];
    for (int j = 0; j < N; j++) {
#pragma GCC unroll 16
        for (int p = 0; p < H; p++)
            _mm_store_pd(cols[j] + 2 * p,
                         _mm_loadh_pd(_mm_load_sd(matrix[2 * p] + j), matrix[2 * p + 1] + j));
        if (Odd) _mm_store_pd(cols[j] + 2 * H, _mm_load_sd(matrix[N - 1] + j));
    }
    int rowCounts[N], colCounts[N];  // zeroed by plain stores, not a string instruction
#pragma GCC unroll 16
    for (int i = 0; i < N; i++) rowCounts[i] = colCounts[i] = 0;
    __m128d R[H], C[H], S = _mm_setzero_pd();
#pragma GCC unroll 16
    for (int p = 0; p < H; p++) R[p] = C[p] = _mm_setzero_pd();
    std::uint32_t state = getRandomSeed();
    unsigned c = (unsigned)startingColumnOf<N>(matrix), r = 0;  // unsigned: no sign extension
    int n = 0;
    double vala = 0, valb = 0;
    for (;;) {
        const double* column = cols[c];
#pragma GCC unroll 16
        for (int p = 0; p < H; p++) R[p] = _mm_add_pd(R[p], _mm_load_pd(column + 2 * p));
        if (Odd) S = _mm_add_pd(S, _mm_load_pd(column + 2 * H));
        __m128d rowBest, colBest;
        r = scanPairs<N, true>(R, S, r, &rowBest, &state);
        rowCounts[r]++;
        const double* row = matrix[r];
#pragma GCC unroll 16
        for (int p = 0; p < H; p++) C[p] = _mm_add_pd(C[p], _mm_loadu_pd(row + 2 * p));
        if (Odd) S = _mm_add_pd(S, _mm_loadh_pd(_mm_setzero_pd(), row + N - 1));
        c = scanPairs<N, false>(C, S, c, &colBest, &state);
        colCounts[c]++;
        n = n + 1;
        vala = _mm_cvtsd_f64(rowBest) * inverses.of[n];
        valb = _mm_cvtsd_f64(colBest) * inverses.of[n];
        // Bounds 0.7 apart or more pass the check: it is made where play stops on the bounds.
        if (__builtin_expect(!(vala - valb >= 0.7), 0)) {
            check(vala - valb > -1e-9, BoundsOrdered);
            break;  // then |vala - valb| < 0.7
        }
        if (n >= Iterations) break;
    }
    setRandomSeed(state);
    __m128d plays = _mm_set1_pd((double)n);
#pragma GCC unroll 16
    for (int i = 0; i + 1 < N; i += 2) {
        __m128i rows = _mm_loadl_epi64((const __m128i*)(rowCounts + i));
        __m128i columns = _mm_loadl_epi64((const __m128i*)(colCounts + i));
        _mm_storeu_pd(rowStrategy + i, _mm_div_pd(_mm_cvtepi32_pd(rows), plays));
        _mm_storeu_pd(colStrategy + i, _mm_div_pd(_mm_cvtepi32_pd(columns), plays));
    }
    if (Odd) {
        __m128d last = _mm_div_pd(_mm_set_pd(colCounts[N - 1], rowCounts[N - 1]), plays);
        _mm_store_sd(rowStrategy + N - 1, last);
        _mm_storeh_pd(colStrategy + N - 1, last);
    }
    return (vala + valb) * 0.5;
}
#endif

// solveSquare<N> of the kind that foresees iterations when the matrix's first row is whole;
// otherwise, a matrix of fractions told at once, solveFractional<N> (without SSE2,
// solveSquare<N> of the kind that only scans, compiled without the bookkeeping of foresight).
template <int N>
double solveSquareOfKind(const double* const* matrix, double* rowStrategy, double* colStrategy) {
    if (wholeLine<N, 1>(matrix[0])) return solveSquare<N, true>(matrix, rowStrategy, colStrategy);
#if defined(__SSE2__)
    return solveFractional<N>(matrix, rowStrategy, colStrategy);
#else
    return solveSquare<N, false>(matrix, rowStrategy, colStrategy);
#endif
}

using SquareSolver = double (*)(const double* const*, double*, double*);

// solveSquareOfKind<N> at index N - 3, for N = 3 .. Suitsize.
template <int... Sizes>
constexpr std::array<SquareSolver, sizeof...(Sizes)> squareSolvers(
    std::integer_sequence<int, Sizes...>) {
    return {solveSquareOfKind<Sizes + 3>...};
}
constexpr auto fastSquares = squareSolvers(std::make_integer_sequence<int, Suitsize - 2>());

}  // namespace

double solveMatrixGame(int na, int nb, const double* const* matrix, double* rowStrategy,
                       double* colStrategy) {
    check(na > 0 && nb > 0, ShapeNotEmpty);
    if (veryVerbose) printMatrix(na, nb, matrix);
    if (na == nb && na >= 3 && na <= Suitsize)
        return fastSquares[(size_t)(na - 3)](matrix, rowStrategy, colStrategy);
    return solveByShape(na, nb, matrix, rowStrategy, colStrategy);
}

}  // namespace tarn
