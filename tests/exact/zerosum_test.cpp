#include "exact/zerosum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "exactreference.h"

namespace tarn {

namespace {

using Matrix = std::vector<std::vector<double>>;

struct Solved {
    ZeroSumStatus status;
    std::vector<double> row, col;
    double value;
};

Solved solve(const Matrix& m) {
    const int rows = static_cast<int>(m.size()), cols = static_cast<int>(m[0].size());
    std::vector<double> flat;
    for (const auto& line : m) flat.insert(flat.end(), line.begin(), line.end());
    Solved s{ZeroSumStatus::BadShape, std::vector<double>(rows), std::vector<double>(cols), 0};
    s.status =
        solveZeroSumGame(rows, cols, flat.data(), cols, s.row.data(), s.col.data(), &s.value);
    return s;
}

// What the row strategy guarantees (its worst column) and what the column strategy concedes
// (the row player's best row), worked out here from the matrix.
double guaranteed(const Matrix& m, const std::vector<double>& row) {
    double worst = HUGE_VAL;
    for (size_t j = 0; j < m[0].size(); ++j) {
        double sum = 0;
        for (size_t i = 0; i < m.size(); ++i) sum += row[i] * m[i][j];
        worst = std::min(worst, sum);
    }
    return worst;
}
double conceded(const Matrix& m, const std::vector<double>& col) {
    double best = -HUGE_VAL;
    for (size_t i = 0; i < m.size(); ++i) {
        double sum = 0;
        for (size_t j = 0; j < m[0].size(); ++j) sum += m[i][j] * col[j];
        best = std::max(best, sum);
    }
    return best;
}

void expectDistribution(const std::vector<double>& p) {
    double sum = 0;
    for (double x : p) {
        EXPECT_GE(x, 0);
        sum += x;
    }
    EXPECT_NEAR(sum, 1, 1e-12);
}

}  // namespace

// Games solved by hand, each with its unique optimal strategies.
TEST(ZeroSum, HandWorkedGames) {
    struct Case {
        const char* what;
        Matrix m;
        std::vector<double> row, col;
        double value;
    };
    const double third = 1.0 / 3;
    const std::vector<Case> cases = {
        {"1 x 1", {{-2.5}}, {1}, {1}, -2.5},
        {"one row: its smallest entry", {{3, 1, 4, 2}}, {1}, {0, 1, 0, 0}, 1},
        {"one column: its largest entry", {{1}, {5}, {2}}, {0, 1, 0}, {1}, 5},
        {"saddle point", {{2, 5}, {1, 3}}, {1, 0}, {1, 0}, 2},
        {"matching pennies", {{1, -1}, {-1, 1}}, {0.5, 0.5}, {0.5, 0.5}, 0},
        // p = 8/13 makes both columns pay -37/13; q = 10/13 both rows.
        {"2 x 2 mixed",
         {{-4, 1}, {-1, -9}},
         {8.0 / 13, 5.0 / 13},
         {10.0 / 13, 3.0 / 13},
         -37.0 / 13},
        {"rock, paper, scissors",
         {{0, -1, 1}, {1, 0, -1}, {-1, 1, 0}},
         {third, third, third},
         {third, third, third},
         0},
        // Columns 0 and 1 cross at p = 0.6 with value 1; column 2 pays 1.6 there.
        {"2 x 3, one column unused", {{3, -1, 2}, {-2, 4, 1}}, {0.6, 0.4}, {0.5, 0.5, 0}, 1},
        // The transpose with signs turned: the roles swap.
        {"3 x 2, one row unused", {{-3, 2}, {1, -4}, {-2, -1}}, {0.5, 0.5, 0}, {0.6, 0.4}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Solved s = solve(c.m);
        ASSERT_EQ(s.status, ZeroSumStatus::Solved);
        EXPECT_NEAR(s.value, c.value, 1e-12);
        for (size_t i = 0; i < c.row.size(); ++i) EXPECT_NEAR(s.row[i], c.row[i], 1e-12);
        for (size_t j = 0; j < c.col.size(); ++j) EXPECT_NEAR(s.col[j], c.col[j], 1e-12);
    }
}

// Random games of every shape up to the largest, with entries drawn from a few integers (so
// ties, degenerate pivots and saddle points are common) or spread widely: each solution's
// strategies are distributions, guarantee the value to within the tolerance from both
// sides, and the reported gap is what the strategies show.
TEST(ZeroSum, RandomGamesHaveOptimalStrategies) {
    std::mt19937 gen(21);
    for (int round = 0; round < 600; ++round) {
        const int rows = 1 + static_cast<int>(gen() % ZeroSumMaxLines);
        const int cols = 1 + static_cast<int>(gen() % ZeroSumMaxLines);
        const int spread = round % 3 == 0 ? 1 : round % 3 == 1 ? 4 : 90;
        Matrix m(rows, std::vector<double>(cols));
        for (auto& line : m)
            for (double& x : line) x = static_cast<int>(gen() % (2 * spread + 1)) - spread;
        SCOPED_TRACE(::testing::Message() << rows << " x " << cols << " spread " << spread);
        const Solved s = solve(m);
        ASSERT_EQ(s.status, ZeroSumStatus::Solved);
        expectDistribution(s.row);
        expectDistribution(s.col);
        const double tolerance = ZeroSumTolerance * (1 + spread);
        EXPECT_GE(guaranteed(m, s.row), s.value - tolerance);
        EXPECT_LE(conceded(m, s.col), s.value + tolerance);
    }
}

// A skew-symmetric game (each side's payoff the other's loss with the roles swapped) has
// value 0, as the league's matrices of results between players do.
TEST(ZeroSum, SkewSymmetricGamesHaveValueZero) {
    std::mt19937 gen(7);
    for (int round = 0; round < 200; ++round) {
        const int n = 2 + static_cast<int>(gen() % (ZeroSumMaxLines - 1));
        Matrix m(n, std::vector<double>(n, 0));
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                m[i][j] = (static_cast<int>(gen() % 201) - 100) / 100.0;
                m[j][i] = -m[i][j];
            }
        const Solved s = solve(m);
        ASSERT_EQ(s.status, ZeroSumStatus::Solved);
        EXPECT_NEAR(s.value, 0, 1e-9);
    }
}

TEST(ZeroSum, GapOfAPairOfStrategies) {
    const double m[] = {1, -1, -1, 1};
    const double half[] = {0.5, 0.5}, first[] = {1, 0};
    EXPECT_DOUBLE_EQ(zeroSumGap(2, 2, m, 2, half, half), 0);
    // Row plays row 0 always, column plays column 0: the best row earns 1, the best column
    // concedes -1.
    EXPECT_DOUBLE_EQ(zeroSumGap(2, 2, m, 2, first, first), 2);
}

TEST(ZeroSum, RefusesBadShapes) {
    double m[(ZeroSumMaxLines + 1) * 2] = {};
    double row[ZeroSumMaxLines + 1], col[ZeroSumMaxLines + 1], value;
    EXPECT_EQ(solveZeroSumGame(0, 2, m, 2, row, col, &value), ZeroSumStatus::BadShape);
    EXPECT_EQ(solveZeroSumGame(2, 0, m, 2, row, col, &value), ZeroSumStatus::BadShape);
    EXPECT_EQ(solveZeroSumGame(ZeroSumMaxLines + 1, 2, m, 2, row, col, &value),
              ZeroSumStatus::BadShape);
    m[3] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(solveZeroSumGame(2, 2, m, 2, row, col, &value), ZeroSumStatus::BadShape);
    m[3] = HUGE_VAL;
    EXPECT_EQ(solveZeroSumGame(2, 2, m, 2, row, col, &value), ZeroSumStatus::BadShape);
}

// Games met among a dealt game's states whose lines differ only in the sixth digit or
// beyond: a tiny pivot or a ratio tie taken loosely once left these far off optimal.
TEST(ZeroSum, NearDegenerateGamesMeetTheTolerance) {
    const std::vector<Matrix> games = {
        {{-5, -4.8181818181818201, -2.6791317818249745},
         {-1, -4.8182282358948196, -2.7023514509100188},
         {-1, -4.8182127659574459, -4.8182282358948196},
         {-21, -19.005602240896359, -19.003752345215759}},
        {{5, 5.0137931034482754, 5.0155616682241, 5.1853946597874216},
         {11, 5.0137930488418032, 5.0153783865117259, 5.1830536818528721},
         {11, 5.0137930816056357, 5.0137930488418032, 5.0246910450598889},
         {-5, -4.8000020571687187, -4.8000007643079829, -8.3815706634311429},
         {-12.709465368300995, -8.7287184284377926, -8.7091605034306472, -4.8000007643079829}},
    };
    for (const Matrix& m : games) {
        const Solved s = solve(m);
        ASSERT_EQ(s.status, ZeroSumStatus::Solved);
        EXPECT_GE(guaranteed(m, s.row), s.value - 1e-9);
        EXPECT_LE(conceded(m, s.col), s.value + 1e-9);
    }
}

// Games from the states of 12-card deals played to win, whose lines differ in the sixteenth
// digit (0.98333333333333317 against ...339): both floating-point programs end far off
// optimal (gaps up to 5e-3), and the exact fallback solves them.
TEST(ZeroSum, GamesTooCloseForExtendedPrecisionAreSolvedExactly) {
    const std::vector<Matrix> games = {
        {{1, 0.9684933141691876, 0.98333333333333317, 0.99132947976878616, 1, 1},
         {1, 1, 0.98329853862212935, 0.99098730028676774, 1, 1},
         {1, 1, 0.98333333333333339, 0.98329853862212935, 1, 1},
         {1, 1, 1, 1, 0.96536385210615827, 1},
         {0.80706542863801545, 0.80756267612813071, 0.91489361702127647, 0.95334786376369518, 1,
          0.96536385210615849},
         {0.63590417706918845, 0.63629667457377148, 0.80255840017212465, 0.84908053412946094,
          0.93613624268227769, 0.96564258327939045},
         {0.38438178450449478, 0.39143257674846232, 0.72309992747799345, 0.77863610770111302,
          0.91342853979851668, 1}},
        {{0.98619080187623021, 0.98248997679921923, 0.98790135293214276, 0.98790137299853487, 1, 1,
          1, 1},
         {1, 1, 0.98225696609775892, 0.98227199966629675, 1, 1, 1, 1},
         {1, 1, 1, 0.97137485699566017, 0.98674202492184038, 0.99164358488205373,
          0.99178629327799483, 1},
         {1, 1, 1, 1, 0.9865937974718515, 0.99136378865927455, 0.99151096731907784, 1},
         {1, 1, 1, 1, 0.9867420249218406, 0.9865937974718515, 0.98700858393172575, 1},
         {0.83276887009805689, 0.83709925639726679, 0.87422961932246634, 0.90020164375443823, 1, 1,
          0.95546912184251176, 0.97400894683561035},
         {0.48994282924033472, 0.49572184388423501, 0.54469285079662333, 0.57348796968769822,
          0.83194295370921489, 0.90164753053075675, 0.91879773710188495, 0.95546912184251176},
         {0.09911975137025486, 0.14067773171291509, 0.21580453676261024, 0.26498504032599968,
          0.75325267499863324, 0.84136055206976756, 0.87250323819975373, 1}},
        {{0.93566767106579984, 0.95308798669504191, 0.97518276482811705, 1, 1},
         {1, 0.93874882949408645, 0.96385515923227683, 1, 1},
         {1, 0.93874882949408667, 0.93874882949408645, 1, 1},
         {1, 1, 1, 0.88243165181491179, 1},
         {1, 1, 1, 0.88246036143111151, 0.88243165181491179},
         {0.64753977789870731, 0.73123075450442232, 0.77077348232195986, 1, 1}},
    };
    for (const Matrix& m : games) {
        SCOPED_TRACE(::testing::Message() << m.size() << " x " << m[0].size());
        const Solved s = solve(m);
        ASSERT_EQ(s.status, ZeroSumStatus::Solved);
        expectDistribution(s.row);
        expectDistribution(s.col);
        EXPECT_LE(conceded(m, s.col) - guaranteed(m, s.row), 1e-15);
        EXPECT_NEAR(s.value, referenceZeroSum(m).value, 1e-15);
    }
}

// The exact solve alone against the independent rational one, on random games whose
// entries are fractions of many digits or a few small integers (ties and degenerate
// pivots), scaled from 1e-12 to 1e12: the same value, and strategies optimal to rounding.
TEST(ZeroSum, ExactSolveAgreesWithRationalReference) {
    std::mt19937 gen(5);
    for (int round = 0; round < 120; ++round) {
        const int rows = 1 + static_cast<int>(gen() % 9), cols = 1 + static_cast<int>(gen() % 9);
        const double scale = std::pow(10.0, static_cast<int>(gen() % 25) - 12);
        Matrix m(rows, std::vector<double>(cols));
        for (auto& line : m)
            for (double& x : line)
                x = scale * (round % 2 ? static_cast<int>(gen() % 5) - 2.0
                                       : std::uniform_real_distribution<double>(-1, 1)(gen));
        SCOPED_TRACE(::testing::Message() << rows << " x " << cols << " scale " << scale);
        std::vector<double> flat, row(rows), col(cols);
        for (const auto& line : m) flat.insert(flat.end(), line.begin(), line.end());
        double value = 0;
        ASSERT_EQ(
            solveZeroSumGameExactly(rows, cols, flat.data(), cols, row.data(), col.data(), &value),
            ZeroSumStatus::Solved);
        expectDistribution(row);
        expectDistribution(col);
        EXPECT_NEAR(value, referenceZeroSum(m).value, 1e-15 * scale);
        EXPECT_LE(zeroSumGap(rows, cols, flat.data(), cols, row.data(), col.data()), 1e-15 * scale);
    }
}

}  // namespace tarn
