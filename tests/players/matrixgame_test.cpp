// The matrix game solver through its entry: the exact small shapes, fictitious play's draws
// and work limit, the properties of random games, the -vv print and the internal checks.
#include "players/matrixgame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/base.h"
#include "game/random.h"
#include "solversupport.h"
#include "support.h"

namespace tarn {

namespace {

// The closed form's solutions worked out by hand: L = 1 / D, each numerator times L, the
// value the row strategy's payoff against column 0, each product rounded to a double.
// [[-4, 1], [-1, -9]]: D = -13, row (-8 L, -5 L), column (-10 L, -3 L), value -37/13.
const Solution example{{0.6153846153846154, 0.38461538461538464},
                       {0.7692307692307693, 0.23076923076923078},
                       -2.8461538461538463};
// [[-7, 5], [-5, -7]]: D = -14, row (1/7, 6/7), column (6/7, 1/7), value -37/7.
const Solution subGame{{0.14285714285714285, 0.8571428571428571},
                       {0.8571428571428571, 0.14285714285714285},
                       -5.285714285714286};
// [[-5, -2], [2, -5]]: D = -10 and L = -0.1 rounded, so row 0 is 7 L = 0.7000000000000001,
// not 0.7, and the value -3.5000000000000004 + 0.6000000000000001 rounds to -2.9000000000000004.
const Solution rounded{{0.7000000000000001, 0.30000000000000004},
                       {0.30000000000000004, 0.7000000000000001},
                       -2.9000000000000004};

struct ExactCase {
    const char* what;
    Rows matrix;
    std::vector<double> row, col;
    double value;
};

}  // namespace

// Shapes solved without a random draw, each with its exact strategies and value.
TEST(SolveMatrixGame, ExactCasesDrawNothing) {
    const std::vector<ExactCase> cases = {
        {"1 x 1", {{-2.5}}, {1}, {1}, -2.5},
        {"one row, first of two minima", {{3, 1, 1, 2}}, {1}, {0, 1, 0, 0}, 1},
        {"one column, first of two maxima", {{1}, {5}, {5}}, {0, 1, 0}, {1}, 5},
        {"2 x 2 mixed", {{-4, 1}, {-1, -9}}, example.row, example.col, example.value},
        {"2 x 2 mixed, second", {{-7, 5}, {-5, -7}}, subGame.row, subGame.col, subGame.value},
        // Here multiplying by L rounds differently from dividing by D: 0.7 is 7 x (1 / 10).
        {"2 x 2 mixed, rounded", {{-5, -2}, {2, -5}}, rounded.row, rounded.col, rounded.value},
        {"saddle point", {{2, 5}, {1, 3}}, {1, 0}, {1, 0}, 2},
        {"pure row 0, column answers", {{4, 2}, {0, 1}}, {1, 0}, {0, 1}, 2},
        {"pure row 1, column answers", {{0, 1}, {4, 2}}, {0, 1}, {0, 1}, 2},
        {"pure column 0, row answers", {{1, 5}, {3, 4}}, {0, 1}, {1, 0}, 3},
        {"pure column 1, row answers", {{5, 1}, {4, 3}}, {0, 1}, {0, 1}, 3},
        {"all four equal", {{7, 7}, {7, 7}}, {1, 0}, {1, 0}, 7},
        {"identical rows, column 0 smaller", {{1, 3}, {1, 3}}, {1, 0}, {1, 0}, 1},
        {"identical rows, column 1 smaller", {{3, 1}, {3, 1}}, {1, 0}, {0, 1}, 1},
        {"identical columns, row 1 larger", {{2, 2}, {5, 5}}, {0, 1}, {1, 0}, 5},
        {"identical columns, row 0 larger", {{5, 5}, {2, 2}}, {1, 0}, {1, 0}, 5},
        // Start at column 1 (row 1 holds the largest of column 0); three iterations close
        // the bounds to 4/3 and 2/3, with counts rows (2, 0, 1) and columns (0, 1, 2).
        {"3 x 3 trace",
         {{1, 2, 0}, {4, -2, -1}, {2, -2, 3}},
         {2.0 / 3, 0.0 / 3, 1.0 / 3},
         {0.0 / 3, 1.0 / 3, 2.0 / 3},
         (4 * (1.0 / 3) + 2 * (1.0 / 3)) * 0.5},
        // Start at column 1; row totals (0, 2) then (3, 2), column totals (0, 2, 1) then
        // (3, 2, 2.5): bounds 3/2 and 2/2 after two iterations.
        {"2 x 3 iterates",
         {{3, 0, 1.5}, {0, 2, 1}},
         {1.0 / 2, 1.0 / 2},
         {1.0 / 2, 1.0 / 2, 0.0 / 2},
         (3 * (1.0 / 2) + 2 * (1.0 / 2)) * 0.5},
        // Start at column 1; rows 2, 2, 2, 0, 0 against column 0 throughout; the bounds
        // 7 x (1 / 5) and 4 x (1 / 5) close after five iterations. Here the rounding shows
        // the bounds multiplied by 1 / n and the counts divided by n.
        {"3 x 2 iterates",
         {{2, -1}, {0, -3}, {0, 4}},
         {2.0 / 5, 0.0 / 5, 3.0 / 5},
         {5.0 / 5, 0.0 / 5},
         (7 * (1.0 / 5) + 4 * (1.0 / 5)) * 0.5},
        // Start at column 1 (row 2 holds the largest of column 0); row totals (-4, -1, -4),
        // (-7, -5, -3), (-11, -6, -7); column totals (-4, -1), (-3, -5), (-7, -6). The
        // midpoint shows the lower bound multiplied by 1 / 3 rather than divided by 3.
        {"3 x 2, bounds times 1 / n",
         {{-3, -4}, {-4, -1}, {1, -4}},
         {0.0 / 3, 2.0 / 3, 1.0 / 3},
         {2.0 / 3, 1.0 / 3},
         (-6 * (1.0 / 3) + -7 * (1.0 / 3)) * 0.5},
        // Start at column 2; row 0 answers every time: row totals (3, -4, -3), (4, 0, -6),
        // (5, 4, -9); column totals (1, 4, 3), (2, 8, 6), (3, 12, 9). The midpoint shows the
        // upper bound multiplied by 1 / 3.
        {"3 x 3, upper bound times 1 / n",
         {{1, 4, 3}, {4, 3, -4}, {-3, -4, -3}},
         {3.0 / 3, 0.0 / 3, 0.0 / 3},
         {3.0 / 3, 0.0 / 3, 0.0 / 3},
         (5 * (1.0 / 3) + 3 * (1.0 / 3)) * 0.5},
        // Column 0 holds -1 twice: the first, row 0, picks the starting column 1. Row totals
        // (-4, -2), (-5, -6); column totals (-1, -2, -4), (-2, -6, -5).
        {"2 x 3, first maximum starts",
         {{-1, -4, -1}, {-1, -2, -4}},
         {1.0 / 2, 1.0 / 2},
         {0.0 / 2, 1.0 / 2, 1.0 / 2},
         (-5 * (1.0 / 2) + -6 * (1.0 / 2)) * 0.5},
        // Row 0 holds its smallest entry -2 twice: the first, column 1, starts. Row totals
        // (-2, 1), (-2, -1), (-2, -3); column totals (-2, 1, 3), (-4, 2, 6), (-4, 0, 4).
        {"2 x 3, first minimum starts",
         {{0, -2, -2}, {-2, 1, 3}},
         {1.0 / 3, 2.0 / 3},
         {3.0 / 3, 0.0 / 3, 0.0 / 3},
         (-2 * (1.0 / 3) + -4 * (1.0 / 3)) * 0.5},
    };
    EXPECT_NEAR(example.value, -37.0 / 13, 1e-15);
    EXPECT_NEAR(example.row[0], 8.0 / 13, 1e-15);
    EXPECT_NEAR(example.col[0], 10.0 / 13, 1e-15);
    EXPECT_NE(rounded.row[0], 7.0 / 10);
    EXPECT_NE(3.0 / 5, 3 * (1.0 / 5));
    EXPECT_NE(7.0 / 5, 7 * (1.0 / 5));
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(c.what);
        setRandomSeed(4321);
        Solution s = solve(c.matrix);
        EXPECT_EQ(s.row, c.row);
        EXPECT_EQ(s.col, c.col);
        EXPECT_EQ(s.value, c.value);
        EXPECT_EQ(getRandomSeed(), 4321u);
    }
}

// All nine totals tie in the first iteration: two draws for rows 1 and 2 (k = 2, 3), then
// two for columns 1 and 2; the bounds meet at once.
TEST(SolveMatrixGame, AllEqualThreeByThreeDrawsFourNumbers) {
    std::set<int> rowsSeen, colsSeen;
    for (std::uint32_t seed = 100; seed < 160; seed++) {
        std::uint32_t s = seed;
        double u[4];
        for (double& x : u) x = (s = nextState(s)) / 134456.0;
        int r = 0, c = 0;
        if (u[0] < 1.0 / 2) r = 1;
        if (u[1] < 1.0 / 3) r = 2;
        if (u[2] < 1.0 / 2) c = 1;
        if (u[3] < 1.0 / 3) c = 2;
        rowsSeen.insert(r);
        colsSeen.insert(c);
        std::vector<double> row(3, 0), col(3, 0);
        row[(size_t)r] = col[(size_t)c] = 1;

        setRandomSeed(seed);
        Solution got = solve({{5, 5, 5}, {5, 5, 5}, {5, 5, 5}});
        EXPECT_EQ(got.row, row) << seed;
        EXPECT_EQ(got.col, col) << seed;
        EXPECT_EQ(got.value, 5);
        EXPECT_EQ(getRandomSeed(), s);
    }
    EXPECT_EQ(rowsSeen.size(), 3u);
    EXPECT_EQ(colsSeen.size(), 3u);
}

// A 13 x 13 game that is diag(p, q) with dominated padding: p + q = 1213000 with 1213 prime,
// so no history of at most 200 plays matches the optimal mix, and the lower bound stays at
// least 1000 p / (p + q) / 200 > 2.4 below the value while the upper bound stays above it.
// Fictitious play therefore runs exactly ceil(5200 / 26) = 200 iterations, without a tie.
TEST(SolveMatrixGame, ThirteenByThirteenStopsAtWorkLimit) {
    const double p = 600000, q = 613000, low = -1e9, high = 1e9;
    Rows m(13, std::vector<double>(13, 0));
    for (int i = 0; i < 13; i++)
        for (int j = 0; j < 13; j++) {
            if (i >= 2 && j < 2) m[i][j] = low;
            if (i < 2 && j >= 2) m[i][j] = high;
        }
    m[0][0] = p;
    m[1][1] = q;
    setRandomSeed(777);
    Solution s = solve(m);
    EXPECT_EQ(getRandomSeed(), 777u);
    for (int k = 2; k < 13; k++) {
        EXPECT_EQ(s.row[k], 0);
        EXPECT_EQ(s.col[k], 0);
    }
    // Frequencies out of 200 plays: whole counts, and neither count 0 (so not 199 or 201).
    double rows0 = std::round(s.row[0] * 200), cols0 = std::round(s.col[0] * 200);
    EXPECT_GT(rows0, 0);
    EXPECT_LT(rows0, 200);
    EXPECT_GT(cols0, 0);
    EXPECT_LT(cols0, 200);
    EXPECT_EQ(s.row[0], rows0 / 200);
    EXPECT_EQ(s.row[1], (200 - rows0) / 200);
    EXPECT_EQ(s.col[0], cols0 / 200);
    EXPECT_EQ(s.col[1], (200 - cols0) / 200);
    // The last bounds: valb from the row counts; vala from the row totals, which hold the
    // starting column 1 and the columns of iterations 1 to 199 (all but the last, which is
    // the column with the smaller total).
    double b0 = rows0, b1 = 200 - b0;
    double valb = std::min(p * b0, q * b1) * (1.0 / 200);
    double a0 = cols0, a1 = 200 - a0 + 1;
    if (p * b0 < q * b1)
        a0 -= 1;
    else
        a1 -= 1;
    double vala = std::max(p * a0, q * a1) * (1.0 / 200);
    EXPECT_GT(vala - valb, 0.7);
    EXPECT_EQ(s.value, (vala + valb) * 0.5);
}

namespace {
bool isDistribution(const std::vector<double>& x) {
    double sum = 0;
    for (double v : x) {
        if (!(v >= 0 && v <= 1)) return false;
        sum += v;
    }
    return std::fabs(sum - 1) < 1e-9;
}

// The fewest plays n for which every frequency of both strategies is a whole count of n.
int fewestPlays(const Solution& s, int limit) {
    for (int n = 1; n <= limit; n++) {
        bool whole = true;
        for (const auto* x : {&s.row, &s.col})
            for (double v : *x) whole = whole && std::fabs(v * n - std::round(v * n)) < 1e-7;
        if (whole) return n;
    }
    return -1;
}
}  // namespace

// Random small integer games of every shape up to 13 x 13.
TEST(SolveMatrixGame, PropertiesOfRandomGames) {
    std::mt19937 generator(2024);
    std::uniform_int_distribution<int> entry(-9, 9);
    setRandomSeed(99);
    for (int na = 1; na <= 13; na++)
        for (int nb = 1; nb <= 13; nb++)
            for (int trial = 0; trial < 6; trial++) {
                Rows m((size_t)na, std::vector<double>((size_t)nb));
                for (auto& r : m)
                    for (double& v : r) v = entry(generator);
                Rows copy = m;
                SCOPED_TRACE(std::to_string(na) + " x " + std::to_string(nb));
                Solution s = solve(m);
                EXPECT_EQ(m, copy);
                ASSERT_TRUE(isDistribution(s.row));
                ASSERT_TRUE(isDistribution(s.col));
                if (na == 1 || nb == 1) continue;
                // Row strategy against column j, and row i against the column strategy.
                std::vector<double> against((size_t)nb, 0), earns((size_t)na, 0);
                double lo = m[0][0], hi = m[0][0];
                for (int i = 0; i < na; i++)
                    for (int j = 0; j < nb; j++) {
                        against[j] += s.row[i] * m[i][j];
                        earns[i] += m[i][j] * s.col[j];
                        lo = std::min(lo, m[i][j]);
                        hi = std::max(hi, m[i][j]);
                    }
                if (na == 2 && nb == 2) {
                    if (s.row[0] > 0 && s.row[0] < 1) {
                        EXPECT_NEAR(against[0], s.value, 1e-9);
                        EXPECT_NEAR(against[1], s.value, 1e-9);
                    }
                    continue;
                }
                int n = fewestPlays(s, (5200 + na + nb - 1) / (na + nb));
                ASSERT_GT(n, 0);
                double worst = *std::min_element(against.begin(), against.end());
                double best = *std::max_element(earns.begin(), earns.end());
                EXPECT_LE(worst, s.value + 1e-9);
                EXPECT_LE(s.value, best + (hi - lo) / n + 1e-9);
            }
}

// With -vv each solve shows its matrix first: a newline before every row, "%7.2f" fields,
// and one more newline after the last row.
TEST(SolveMatrixGame, VeryVerbosePrintsEveryMatrix) {
    const std::vector<std::pair<Rows, std::string>> cases = {
        {{{-4, 1}, {-1, -9}}, "\n  -4.00   1.00\n  -1.00  -9.00\n\n"},
        {{{3, 1, 1, 2}}, "\n   3.00   1.00   1.00   2.00\n\n"},
        {{{1}, {5}, {-16.0 / 7}}, "\n   1.00\n   5.00\n  -2.29\n\n"},
        {{{1, 2, 0}, {4, -2, -1}, {2, -2, 1234.5}},
         "\n   1.00   2.00   0.00\n   4.00  -2.00  -1.00\n   2.00  -2.001234.50\n\n"},
    };
    for (const auto& c : cases) {
        verbose = veryVerbose = true;
        testing::internal::CaptureStdout();
        solve(c.first);
        std::string printed = testing::internal::GetCapturedStdout();
        verbose = veryVerbose = false;
        EXPECT_EQ(printed, c.second);
    }
    verbose = true;
    testing::internal::CaptureStdout();
    solve({{-4, 1}, {-1, -9}});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    verbose = false;
}

TEST(SolveMatrixGameDeathTest, InternalChecks) {
    double row[3] = {0, 0, 0}, col[3] = {0, 0, 0};
    const double inf = HUGE_VAL;
    const double infinite[3] = {inf, inf, inf}, negative[1] = {-inf};
    const double* oneRow[1] = {infinite};
    const double* oneColumn[3] = {negative, negative, negative};
    const double* allInfinite[3] = {infinite, infinite, infinite};
    const auto aborts = testing::KilledBySignal(SIGABRT);
    EXPECT_EXIT(solveMatrixGame(0, 2, oneRow, row, col), aborts,
                testing::Eq(checkReport("na > 0 && nb > 0", "solvei", 60)));
    EXPECT_EXIT(solveMatrixGame(1, 0, oneRow, row, col), aborts,
                testing::Eq(checkReport("na > 0 && nb > 0", "solvei", 60)));
    EXPECT_EXIT(solveMatrixGame(1, 3, oneRow, row, col), aborts,
                testing::Eq(checkReport("fabs(m) < HUGE_VAL", "solvei", 266)));
    EXPECT_EXIT(solveMatrixGame(3, 1, oneColumn, row, col), aborts,
                testing::Eq(checkReport("fabs(m) < HUGE_VAL", "solvei", 266)));
    EXPECT_EXIT(solveMatrixGame(3, 3, allInfinite, row, col), aborts,
                testing::Eq(checkReport("vala - valb > -1e-9", "solvei", 196)));
}

}  // namespace tarn
