#include "players/wholeplay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/base.h"
#include "game/random.h"
#include "players/fictitiousplay.h"
#include "players/squareplay.h"

// Fictitious play on squares of whole numbers, 3 x 3 to Suitsize x Suitsize: the scans of
// the reference's steps unrolled, every tie's draw worked out by jump-ahead, and the
// iterations that can be foreseen taken at once (every t010 matrix is whole). What both fast
// builds share, and how they keep to the reference bit for bit, is in squareplay.h.
//
// - Many whole-number solves end after their first iteration (30 of t010's 64 openings),
//   which reads only the starting column and the row chosen, so the rest of the matrix is
//   copied only when a second iteration follows. A foreseen run's state is not zeroed before
//   it is filled.
// - Every draw of the solve, scanned or foreseen, comes from one base state by jump-ahead,
//   from a table of 8121^d and its sums modulo 134456 for d up to MostDraws, more than any
//   solve draws. So a draw waits only for the count of draws before it, not for the state
//   the one before left. The table holds both scaled by C = ceil(2^64 / 134456), wrapped to
//   64 bits: then factor[d] * b + term[d] is 2^64 s_d / 134456 plus less than 2^35, for the
//   d-th state s_d, and the tie's test s_d * k < 134456 is that fraction below
//   ceil(2^64 / k) (the error is far below the least gap 2^64 / (134456 k)): one
//   multiplication and one comparison, no remainder. The state after the solve is the top
//   of the fraction times 134456. The base b is the seed, or for a seed not yet drawn from
//   (134456 or more) the state before its first draw on the generator's cycle (8121 is
//   invertible modulo 134456, its inverse 7169), so one code path serves both (JumpTable,
//   drawBase).
// - Foreseen iterations, while every line added to the totals is whole: a matrix whose
//   first row holds a fraction goes to fractionplay; otherwise play marks each line it adds
//   to the totals, and the lines marked are tested when a run is to start, each once, two
//   entries at a time with SSE2 (adding and taking away 1.5 * 2^52 leaves a whole number as
//   it is), so the totals are whole numbers, added exactly. After an iteration that chose
//   the same row and column as the one before, the scans just made are taken apart again:
//   for every total, the best it was compared with and the side of it that it was on; the
//   tied totals and the draws made before the best. While the chosen row and column stay
//   the same line of the matrix (tied lines must be identical, or the other side's
//   additions would depend on the draw), each total grows by the same whole number each
//   iteration, so every comparison keeps its outcome for (gap - 1) / closing more
//   iterations, and the scans to come, with their draws, are known. The row scan is taken
//   apart first, and the column scan only when the row scan's horizon leaves a run of two
//   iterations or more (two thirds of the attempts that fail in the recorded t010 games end
//   at the row scan). Those iterations are taken in one loop that makes only what the
//   reference's would end with: the tie draws among the tied lines, the counts, the bounds,
//   the check and the stop test; the totals are added at the end, exactly, as s times the
//   increments (playForeseen). In the recorded t010 games 84% of the iterations are taken
//   this way.
// - In nearly every run (every one of t010's openings, 583 of 602 in its recorded games) no
//   line ties with the best on either side, so no draw decides anything, and the run's end
//   is worked out at once. The chosen row is identical to r and the chosen column to c, so
//   both best totals rise by the same entry and the bounds stay gap / n apart (gap = the
//   best row total less the best column total, a whole number of at least 1). Their
//   rounding moves that difference by less than 2^-29 (totals of at most n 2^20), and
//   gap / n misses 0.7 by at least 1 / 10 n unless 10 gap = 7 n; so the stop test first
//   passes at the least n with 7 n > 10 gap, or one iteration before where 7 n = 10 gap and
//   the rounded bounds pass it there (the one place where the bounds are computed to
//   decide), unless the work limit or the horizon comes first.
// - GCC's partial redundancy elimination (on at -O3) turns the unrolled scans of tie-heavy
//   t010 solves into code at half speed: this file is built with -fno-tree-partial-pre
//   (CMakeLists.txt).

namespace tarn {

namespace {

// The reference's fictitiousStep on N totals, unrolled: adds a line of the matrix (entries
// line[0], line[Stride], ...: the column played, for the row step (Max); the row played,
// for the column step) to the totals and scans them in index order; a total worse than the
// best, or NaN, is passed over with one comparison. Returns the choice and sets *best to its
// total, bit for bit: a tie's total equals the best, and totals start at +0 and so are never
// -0. When every total is NaN the choice stays `current` and *best stays infinite, and the
// reference's bound is NaN: either way the check after the iteration fails.
// Always inlined: its totals must stay in registers, and with the foreseeing code beside it
// GCC's limits on the growth of a file left it out of line (the scans of fractions, which it
// served then, a third slower in the dev build).
// Draws: the source of the tie draws, called with k for a draw below 1 / k (SerialDraws or
// JumpedDraws below).
template <int N, int Stride, bool Max, class Draws>
inline __attribute__((always_inline)) int addAndScan(double* totals, const double* line,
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

// addAndScan's tie draws made one after the other on the random state itself.
struct SerialDraws {
    std::uint32_t state;
    bool operator()(std::uint32_t k) { return drawBelowOneIn(&state, k); }
};

// addAndScan's tie draws worked out from the solve's base state by jump-ahead: the solve's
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

// What a scan meets, and for how many further scans it meets the same: the
// lines tied at the best (members[0] the one that set it, the rest each drawn for), the
// draws made before it (for ties that a later, better line ends), and the horizon.
template <int N>
struct ScanShape {
    int members[N], size, drawsBefore;
    long horizon;
};

// Recomputes the shape of the scan just made over totals (entries as in addAndScan) and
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
// (or none is foreseen) and scanning resumes. Longer than most: its two ways to the end of a
// run, worked out at once when no draw decides anything and iteration by iteration
// otherwise, share the run's state held in locals.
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
        static_assert(BoundsClose == 0.7, "the stop test below is 7 m > 10 gap");
        double rise = column[top * N];  // = row[bottom]
        auto bounds = [&](long more, double* upper, double* lower) {
            *upper = (rowBest + (double)more * rise) * inverses.of[n + more];
            *lower = (colBest + (double)more * rise) * inverses.of[n + more];
        };
        long gap = (long)(rowBest - colBest), closes = 10 * gap / 7 - n + 1;
        if (10 * gap % 7 == 0 && closes > 1 && closes - 1 <= steps) {
            bounds(closes - 1, &vala, &valb);
            if (std::fabs(vala - valb) < BoundsClose) closes--;
        }
        long end = std::min(closes, left);
        stopped = end <= steps;
        s = stopped ? end : steps;
        bounds(s, &vala, &valb);
        check(vala - valb > -BoundsSlack, BoundsOrdered);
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
        check(vala - valb > -BoundsSlack, BoundsOrdered);
        stopped = std::fabs(vala - valb) < BoundsClose || work >= workLimit;
    }
    for (int i = 0; i < N; i++) {
        p.rowTotals[i] += (double)s * column[i * N];
        p.colTotals[i] += (double)s * row[i];
    }
    p.drawn += s * perIteration;
    p.r = r, p.c = c, p.n = n, p.work = work, p.vala = vala, p.valb = valb;
    return stopped;
}

// Fictitious play on an N x N matrix, as playFictitiously does it, on a copy of the matrix
// in one block (row r at cells + r N, column c at cells + c with stride N) and on a copy of
// the random state, stored back before the return. On a matrix of whole numbers (Foresee),
// the draws are made by jump-ahead from the solve's base state (JumpedDraws), and
// after an iteration that chose the same row and column as the one before, the iterations
// that can be foreseen are taken at once (playForeseen). A failed check ends the program,
// so the state it leaves behind is never seen. Its length is the loop and the copies of the
// state it keeps in registers, in and out; the steps and the foreseen runs stand apart.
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
            r = addAndScan<N, N, true>(rowTotals, cells + c, r, &rowBest, jumped);
            if (n == 0) std::memcpy(cells + r * N, matrix[r], sizeof(double) * N);
            rowCounts[r] = rowCounts[r] + 1;
            c = addAndScan<N, 1, false>(colTotals, cells + r * N, c, &colBest, jumped);
        } else {
            r = addAndScan<N, N, true>(rowTotals, cells + c, r, &rowBest, serial);
            rowCounts[r] = rowCounts[r] + 1;
            c = addAndScan<N, 1, false>(colTotals, cells + r * N, c, &colBest, serial);
        }
        colCounts[c] = colCounts[c] + 1;
        n = n + 1;
        vala = rowBest * inverses.of[n];
        valb = colBest * inverses.of[n];
        work = work + N + N;
        check(vala - valb > -BoundsSlack, BoundsOrdered);
        if (std::fabs(vala - valb) < BoundsClose || work >= workLimit) break;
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

// The whole-number squares by size: solveSquare<N, true> when the first row is whole.
template <int N>
bool playWholeOfSize(const double* const* matrix, double* rowStrategy, double* colStrategy,
                     double* value) {
    if (!wholeLine<N, 1>(matrix[0])) return false;
    *value = solveSquare<N, true>(matrix, rowStrategy, colStrategy);
    return true;
}
template <int... Sizes>
constexpr SquareTable<WholeSquareSolver> wholeSolvers(std::integer_sequence<int, Sizes...>) {
    return {playWholeOfSize<Sizes + 3>...};
}

#if !defined(__SSE2__)
template <int... Sizes>
constexpr SquareTable<SquareSolver> scannedSolvers(std::integer_sequence<int, Sizes...>) {
    return {solveSquare<Sizes + 3, false>...};
}
#endif

}  // namespace

const SquareTable<WholeSquareSolver> wholeSquares = wholeSolvers(SquareSizes());

#if !defined(__SSE2__)
const SquareTable<SquareSolver> scannedSquares = scannedSolvers(SquareSizes());
#endif

}  // namespace tarn
