#include "players/fractionplay.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#else
#include "players/wholeplay.h"
#endif

#include "base/base.h"
#include "game/random.h"
#include "players/fictitiousplay.h"
#include "players/squareplay.h"

// Fictitious play on squares of fractions, 3 x 3 to Suitsize x Suitsize, with SSE2: the
// reference's results (fictitiousplay.h) bit for bit, with every total in an SSE2 register.
// What both fast builds share is in squareplay.h. A matrix of fractions (t000's: a first
// row that holds a fraction) gains nothing from the foreseen iterations of wholeplay, so its
// loop is only the two scans, iteration by iteration.
//
// - A side's totals go in pairs (totals 2p and 2p + 1), one addpd a pair; of an odd size,
//   the last row total and the last column total share a register, each step adding 0 to
//   the other's. The row step adds a column, read from a copy of the matrix taken by
//   columns once per solve (the matrix itself is read by rows); the column step adds the
//   row in place.
// - A scan compares its first total with the starting bound alone and its second one with
//   the best; from then on a pair whose two totals both lose to the best (or are NaN), the
//   usual case, is passed over on one packed comparison (cmplepd against the best held in
//   both lanes). Only a pair that may hold a new best or a tie is taken total by total, low
//   lane first, as the reference's step does it: the low total is then known to be at least
//   the best, so one comparison tells a new best from a tie, and the high one is compared
//   with the best as it then stands. The choice and its tie count travel in one integer;
//   the counts are integers, divided at the end into the same doubles.
// - Against the unrolled scans of wholeplay, which fractions take on targets without SSE2:
//   no total goes through memory (the Release build kept the row totals there), and a
//   quarter fewer instructions an iteration, which is what counts: those scans already ran
//   at about 6 instructions a cycle, bound by that rate rather than by mispredictions (each
//   opening solved twice in a row, the second time on branches just learnt, took twice as
//   long).
// - Also built and measured, and left out: two pairs on one branch (the packed comparisons
//   of four totals merged: as fast); the first pairs scanned total by total (where new bests
//   are frequent: slower); a row copy for aligned loads (slower: the copy costs what it
//   saves); the copy by columns made lazily, a column when first played (slower: the scans
//   then load what was just stored); a SIMD starting column (max trees and packed equality:
//   as fast, the first loads of the matrix wait on L2 either way); branch-free scans whose
//   choice is checked against the one before (twice as slow: a change of choice is then
//   found late); VEX encodings of the same code (slower); AVX2, four totals a register,
//   chosen at run time: 14.5 us for the 64 openings against 16.3 with SSE2, but used for
//   10 x 10 to 12 x 12 as well, it made the recorded t000 games about 30% slower, the SSE2
//   solves of the other sizes included (unexplained; not for 13 x 13 or 8 x 8 alone).
// - Skipping scans while every gap stays wider than the rounding the additions still to
//   come can make (the additions then done one by one) was built, passed the property
//   tests, and came out slower: 67.6 us against 25.6 us for t000's 64 openings, since a run
//   averaged 2.2 iterations in the openings and 6.6 in whole games, and taking a scan apart
//   costs about what the scans it saves do (the branch predictor already runs the scans
//   that repeat).
// - GCC's partial redundancy elimination (on at -O3) slows these scans as it does
//   wholeplay's (3% more instructions for t000's games): this file too is built with
//   -fno-tree-partial-pre (CMakeLists.txt).

namespace tarn {

#if defined(__SSE2__)

namespace {

// Both lanes of v set to its low lane, or to its high lane.
inline __m128d lowLanes(__m128d v) {
    return _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(v), 0x44));
}
inline __m128d highLanes(__m128d v) {
    return _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(v), 0xee));
}

// A scan's choice so far in the low 8 bits, and above them its count of tied totals less
// one (the k of the reference's step, minus 1): a new best resets both at once.
using Pick = unsigned;

// The scan's step for total i, the low lane of v, against the best so far, in both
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

// The scan of the reference's step over N totals held as the pairs T[0 .. N/2 - 1] and, for odd N,
// the last total in the shared pair S: its low lane for the row totals (Max), its high lane for the
// column totals. The first total is compared with the starting bound alone; from the second pair
// on, a pair whose two totals are both worse than the best (or NaN) is passed over on one packed
// comparison; in a pair that is not, the low total is compared first and the high one with the best
// as it then stands. Returns the choice and sets *bestOut to its total, in both lanes.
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

// Fictitious play on an N x N matrix, as playFictitiously does it, the totals in SSE2 pairs
// (scanPairs): the row totals in R[p], the column totals in C[p] and, for odd N, the last
// of each in S, the last row total low and the last column total high; each step adds 0 to
// the other side's, which leaves it as it is (a total is never -0). The row step adds a
// column, read from a copy of the matrix taken by columns (column c at cols[c], in pairs,
// the last entry of an odd column in the low lane of a pair with 0), the column step a row,
// read in place. The counts are integers, divided by n at the end as the reference's
// doubles are. A failed check ends the program, so what it leaves behind is never seen.
// The copy by columns, the loop and the division of the counts share the totals' registers,
// so they stay in one function; the scans stand apart (scanPairs).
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
        // Bounds BoundsClose apart or more pass the check: it is made where play stops on them.
        if (__builtin_expect(!(vala - valb >= BoundsClose), 0)) {
            check(vala - valb > -BoundsSlack, BoundsOrdered);
            break;  // then |vala - valb| < BoundsClose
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

template <int... Sizes>
constexpr SquareTable<SquareSolver> fractionSolvers(std::integer_sequence<int, Sizes...>) {
    return {solveFractional<Sizes + 3>...};
}

}  // namespace

const SquareTable<SquareSolver> fractionSquares = fractionSolvers(SquareSizes());

#else

// Without SSE2 the fractions take wholeplay's unrolled scans.
const SquareTable<SquareSolver> fractionSquares = scannedSquares;

#endif

}  // namespace tarn
