// The fast builds of fictitious play on squares (wholeplay for whole numbers, fractionplay for
// fractions) against the reference, through the solver's entry, bit for bit: the value, both
// strategies and the random state after the solve, on matrices of every shape; the -vv print;
// and the internal checks, which must end the program where the reference's do.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/text.h"
#include "game/engine.h"
#include "game/random.h"
#include "players/matrixgame.h"
#include "players/payoff.h"
#include "players/thinkplayer.h"
#include "solversupport.h"
#include "support.h"

namespace tarn {

namespace {

using Solver = double (*)(int, int, const double* const*, double*, double*);

// What a solve leaves behind: its value, both strategies and the random state.
struct Result {
    double value;
    std::vector<double> row, col;
    std::uint32_t state;
};

// Solves the matrix from random state `seed`; the strategies start out full of -1.
Result solveWith(Solver solve, const Rows& m, std::uint32_t seed) {
    std::vector<const double*> rows;
    for (const auto& r : m) rows.push_back(r.data());
    int na = (int)m.size(), nb = (int)m[0].size();
    Result r{0, std::vector<double>((size_t)na, -1), std::vector<double>((size_t)nb, -1), 0};
    setRandomSeed(seed);
    r.value = solve(na, nb, rows.data(), r.row.data(), r.col.data());
    r.state = getRandomSeed();
    return r;
}

bool sameBytes(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(double) * a.size()) == 0;
}

// Byte for byte, so the sign of a zero and the bits of a NaN count as well.
bool sameBytes(const Result& a, const Result& b) {
    return std::memcmp(&a.value, &b.value, sizeof a.value) == 0 && sameBytes(a.row, b.row) &&
           sameBytes(a.col, b.col) && a.state == b.state;
}

std::string describe(const Rows& m, std::uint32_t seed) {
    std::string text = "seed " + std::to_string(seed) + ", matrix";
    for (const auto& r : m) {
        text += "\n ";
        for (double x : r) text += format(" %.17g", x);
    }
    return text;
}

// Solves with both solvers from the same state and expects the same bytes; returns the
// reference's result.
Result expectSameSolve(const Rows& m, std::uint32_t seed) {
    Result reference = solveWith(solveMatrixGameReference, m, seed);
    Result fast = solveWith(solveMatrixGame, m, seed);
    EXPECT_TRUE(sameBytes(fast, reference)) << describe(m, seed);
    return reference;
}

// The number of draws that lead the random source from `from` to `to`.
int drawsBetween(std::uint32_t from, std::uint32_t to) {
    int count = 0;
    for (std::uint32_t s = from; s != to && count <= 134456; count++) s = randomStateAfter(s);
    return count;
}

// The iterations that the work limit allows an na x nb game.
int iterationLimit(int na, int nb) {
    return (5200 + na + nb - 1) / (na + nb);
}

// True when both strategies are counts out of `n` plays, as after n iterations.
bool countsOutOf(int n, const Result& r) {
    for (const auto* s : {&r.row, &r.col})
        for (double x : *s)
            if (std::round(x * n) / n != x) return false;
    return true;
}

enum Kind { SmallIntegers, AllEqual, RepeatedLines, Wide, Large, MixedScales, KindCount };
const char* const kindNames[] = {"small integers", "all equal", "repeated lines",
                                 "wide",           "large",     "mixed scales"};

// A random na x nb matrix of one kind. Small integers, equal entries and repeated rows or
// columns make totals tie over and over; wide entries keep the bounds apart until the work
// limit; large and mixed-scale entries round in every sum.
Rows randomMatrix(std::mt19937& g, int na, int nb, Kind kind) {
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<>(lo, hi)(g);
    };
    auto integer = [&](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(g); };
    Rows m((size_t)na, std::vector<double>((size_t)nb));
    double common = integer(-3, 3) * 0.75;
    for (auto& r : m)
        for (double& x : r) {
            if (kind == SmallIntegers) x = integer(-2, 2);
            if (kind == AllEqual) x = common;
            if (kind == RepeatedLines) x = integer(-1, 1);
            if (kind == Wide) x = uniform(-1000, 1000);
            if (kind == Large) x = uniform(1e12, 1e15) * (integer(0, 1) ? 1 : -1);
            if (kind == MixedScales) x = std::ldexp(uniform(-1, 1), integer(-40, 40));
        }
    if (kind == RepeatedLines) {
        bool byRows = integer(0, 1) == 1;  // each row (or column) past the first two copies one
        for (int line = 2; line < (byRows ? na : nb); line++) {
            size_t to = (size_t)line, from = (size_t)integer(0, 1);
            for (size_t k = 0; k < (size_t)(byRows ? nb : na); k++)
                (byRows ? m[to][k] : m[k][to]) = byRows ? m[from][k] : m[k][from];
        }
    }
    return m;
}

// A random state: below 134456 as after any draw, or any 32-bit value as a seed taken from
// the calendar time, whose first step wraps.
std::uint32_t randomState(std::mt19937& g) {
    return g() % 2 ? (std::uint32_t)(g() % 134456u) : (std::uint32_t)g();
}

}  // namespace

// The tie draw compares the integer state instead of the quotient: for every state the
// generator can produce and every tie count a 13 x 13 game can reach, the two agree.
TEST(SolveMatrixGameFast, TieDrawOnTheStateEqualsTheQuotient) {
    int disagreements = 0;
    for (std::uint32_t s = 0; s < 134456u; s++)
        for (std::uint32_t k = 2; k <= 13; k++)
            disagreements += (s / 134456.0 < 1.0 / k) != (s * k < 134456u);
    EXPECT_EQ(disagreements, 0);
    // The step the solver takes on its copy of the state is uniformRandom's.
    for (std::uint32_t seed : {0u, 1u, 134455u, 134456u, 1700000000u, 4294967295u}) {
        setRandomSeed(seed);
        double u = uniformRandom();
        EXPECT_EQ(getRandomSeed(), randomStateAfter(seed)) << seed;
        EXPECT_EQ(u, randomStateAfter(seed) / 134456.0) << seed;
    }
}

// Where the draw is exactly 1 / k (k = 2, 4, 7, 8 divide 134456) it does not replace the
// choice. In an all-equal N x N game the row step's draw for row i has k = i + 1; the seed
// is chosen so that the draw for row k - 1 is exactly 1 / k. Entries of 2.5 take the scans
// that step the state; whole entries the draws worked out by jump-ahead.
TEST(SolveMatrixGameFast, TieDrawOfExactlyOneInK) {
    for (std::uint32_t k : {2u, 4u, 7u, 8u}) {
        std::uint32_t seed = 0;  // k - 1 steps before the state 134456 / k
        for (std::uint32_t s = 0; s < 134456u; s++) {
            std::uint32_t t = s;
            for (std::uint32_t step = 1; step < k; step++) t = randomStateAfter(t);
            if (t == 134456u / k) seed = s;
        }
        ASSERT_EQ(drawsBetween(seed, 134456u / k), (int)k - 1);
        for (int n = std::max(3, (int)k); n <= 13; n++)
            for (double entry : {2.5, 2.0}) {
                SCOPED_TRACE("k " + std::to_string(k) + ", " + std::to_string(n) + " x " +
                             std::to_string(n) + " of " + format("%g", entry));
                Rows equal((size_t)n, std::vector<double>((size_t)n, entry));
                Result r = expectSameSolve(equal, seed);
                EXPECT_EQ(r.row[k - 1], 0);
            }
    }
}

// Every shape from 1 x 1 to 13 x 13, each kind of matrix, random states.
TEST(SolveMatrixGameFast, SameBytesAsTheReferenceOnRandomMatrices) {
    std::mt19937 g(20261222);
    int drawsBySize[14] = {}, limitRunsBySize[14] = {}, wrappedSeedDraws = 0;
    for (int na = 1; na <= 13; na++)
        for (int nb = 1; nb <= 13; nb++)
            for (int kind = 0; kind < KindCount; kind++)
                for (int trial = 0; trial < 3; trial++) {
                    SCOPED_TRACE(std::to_string(na) + " x " + std::to_string(nb) + ", " +
                                 kindNames[kind]);
                    Rows m = randomMatrix(g, na, nb, (Kind)kind);
                    std::uint32_t seed = randomState(g);
                    Result r = expectSameSolve(m, seed);
                    if (na != nb) continue;
                    int draws = drawsBetween(seed, r.state);
                    drawsBySize[na] += draws;
                    if (seed >= 134456u && draws > 0) wrappedSeedDraws++;
                    if (kind == Wide && countsOutOf(iterationLimit(na, nb), r))
                        limitRunsBySize[na]++;
                }
    // The sample reaches what it is meant to: ties on every fast size, runs that stop at the
    // work limit, and draws that start from a state of 134456 or more.
    for (int n = 3; n <= 13; n++) {
        EXPECT_GT(drawsBySize[n], 10) << n;
        EXPECT_GT(limitRunsBySize[n], 0) << n;
    }
    EXPECT_GT(wrappedSeedDraws, 10);
}

// Whole numbers, whose iterations the fast solver takes many at a time: few values, so
// that totals tie and tied lines are identical or not, some as large as 2^20 (and now and
// then one beyond, or a line of fractions, which it must not foresee), from every kind of
// state.
TEST(SolveMatrixGameFast, SameBytesAsTheReferenceOnWholeNumbers) {
    std::mt19937 g(2026);
    auto integer = [&](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(g); };
    int draws = 0;
    for (int n = 3; n <= 13; n++)
        for (int trial = 0; trial < 40; trial++) {
            int scale = trial % 4 == 3 ? 1 << 19 : 1;
            Rows m((size_t)n, std::vector<double>((size_t)n));
            for (auto& r : m)
                for (double& x : r) x = integer(-2, 2) * scale;
            if (trial % 8 == 7) m[(size_t)integer(0, n - 1)][0] = (1 << 20) + 1;
            // One row or one column of tenths, which round in every sum, among whole lines.
            size_t fractional = (size_t)integer(0, n - 1);
            for (size_t k = 0; k < (size_t)n && trial % 8 >= 5; k++)
                (trial % 8 == 5 ? m[fractional][k] : m[k][fractional]) += 0.1 * integer(1, 9);
            for (int copies = integer(0, 2); copies > 0; copies--) {  // identical lines
                size_t from = (size_t)integer(0, n - 1), to = (size_t)integer(0, n - 1);
                for (size_t k = 0; k < (size_t)n; k++)
                    if (trial % 2)
                        m[to][k] = m[from][k];
                    else
                        m[k][to] = m[k][from];
            }
            SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(n) + ", trial " +
                         std::to_string(trial));
            std::uint32_t seed = randomState(g);
            draws += drawsBetween(seed, expectSameSolve(m, seed).state);
        }
    EXPECT_GT(draws, 5000);
}

// Games the payoff-matrix players solve: every variant's matrix in dealt positions of 2 to 13
// cards (hands drawn from 1..13, stakes a shuffled suit, now and then a tie carried over),
// and in openings, where both hands are 1..13.
TEST(SolveMatrixGameFast, SameBytesAsTheReferenceOnPayoffMatrices) {
    std::mt19937 g(77);
    int draws = 0;
    for (int size = 2; size <= 13; size++)
        for (int trial = 0; trial < 12; trial++) {
            bool opening = size == 13 && trial % 2 == 0;
            std::vector<int> mine = dealtHand(g, size), other = dealtHand(g, size);
            if (opening) std::iota(mine.begin(), mine.end(), 1), other = mine;
            std::vector<int> deck = dealtHand(g, size);
            std::shuffle(deck.begin(), deck.end(), g);
            if (!opening && trial % 3 == 0) deck[(size_t)size - 1] += deck[0];  // a carried tie
            for (int k = 0; k < thinkVariantCount; k++) {
                const ThinkVariant& v = thinkVariants[k].variant;
                SCOPED_TRACE(std::to_string(size) + " cards, " + thinkVariants[k].name);
                Rows m((size_t)size, std::vector<double>((size_t)size));
                std::vector<double*> rows;
                for (auto& r : m) rows.push_back(r.data());
                buildPayoffMatrix(size, mine.data(), other.data(), deck.data(), v, rows.data());
                std::uint32_t seed = randomState(g);
                draws += drawsBetween(seed, expectSameSolve(m, seed).state);
            }
        }
    EXPECT_GT(draws, 1000);
}

namespace {
// Plays as a payoff-matrix player without look-ahead and, at each turn of two cards or
// more, first solves that turn's matrix with both solvers from the turn's random state.
class ComparingStrategy : public Strategy {
  public:
    explicit ComparingStrategy(const char* name)
        : Strategy(name), player(thinkFactory.create(name)) {}
    int chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                   const int* deck) override {
        if (cardsLeft > 1) {
            const ThinkVariant& v = static_cast<ThinkStrategy*>(player.get())->variant;
            Rows m((size_t)cardsLeft, std::vector<double>((size_t)cardsLeft));
            std::vector<double*> rows;
            for (auto& r : m) rows.push_back(r.data());
            buildPayoffMatrix(cardsLeft, myHand, otherHand, deck, v, rows.data());
            std::uint32_t seed = getRandomSeed();
            draws += drawsBetween(seed, expectSameSolve(m, seed).state);
            setRandomSeed(seed);
            solves++;
        }
        return player->chooseCard(cardsLeft, myHand, otherHand, deck);
    }
    std::unique_ptr<Strategy> player;
    int solves = 0, draws = 0;
};
}  // namespace

// Every matrix that whole games of the players without look-ahead solve, 13 cards down to
// 2, each from the random state of its turn, as tarn plays them from a log's seed.
TEST(SolveMatrixGameFast, SameBytesAsTheReferenceInRecordedGames) {
    for (const char* name : {"t000", "t001", "t010"}) {
        SCOPED_TRACE(name);
        ComparingStrategy a(name), b(name);
        Game game;
        setRandomSeed(12345);
        for (int g = 0; g < 12; g++) playGame(game, &a, &b, nullptr);
        EXPECT_EQ(a.solves + b.solves, 12 * 2 * 12);
        EXPECT_GT(a.draws + b.draws, 20);
    }
}

namespace {
// The matrix print of -vv from one solve, and the solve's result.
std::string printedBy(Solver solve, const Rows& m, Result* result) {
    verbose = veryVerbose = true;
    testing::internal::CaptureStdout();
    *result = solveWith(solve, m, 12345);
    std::string printed = testing::internal::GetCapturedStdout();
    verbose = veryVerbose = false;
    return printed;
}
}  // namespace

// With -vv both solvers print the same text for every shape, the fast squares included.
TEST(SolveMatrixGameFast, VeryVerbosePrintIsTheReferences) {
    std::mt19937 g(5);
    for (int na = 1; na <= 13; na++)
        for (int nb : {na, 14 - na}) {
            SCOPED_TRACE(std::to_string(na) + " x " + std::to_string(nb));
            Rows m = randomMatrix(g, na, nb, Wide);
            m[0][0] = -1234.5;  // a field one wider than its seven places
            Result fast{}, reference{};
            std::string fromFast = printedBy(solveMatrixGame, m, &fast);
            std::string fromReference = printedBy(solveMatrixGameReference, m, &reference);
            EXPECT_EQ(fromFast, fromReference);
            EXPECT_EQ(fromFast.size(), (size_t)(2 + na + 7 * na * nb + 1));  // every row shown
            EXPECT_TRUE(sameBytes(fast, reference));
        }
}

namespace {
// How a solve ended when run in a child process: its exit status (or 128 + the signal) and
// what it wrote to standard error, followed by the bytes of its result if it returned.
struct Ending {
    int status;
    std::string bytes;
};

Ending endingOf(Solver solve, int na, int nb, const Rows& m, std::uint32_t seed) {
    int channel[2];
    if (pipe(channel) != 0) return {-1, "no pipe"};
    pid_t child = fork();
    if (child == 0) {
        dup2(channel[1], 2);
        close(channel[0]);
        std::vector<const double*> rows;
        for (const auto& r : m) rows.push_back(r.data());
        std::vector<double> out(2 * 13 + 1);
        setRandomSeed(seed);
        out[0] = solve(na, nb, rows.data(), out.data() + 1, out.data() + 1 + 13);
        std::uint32_t state = getRandomSeed();
        bool written = write(2, out.data(), sizeof(double) * out.size()) > 0 &&
                       write(2, &state, sizeof state) > 0;
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    Ending e{-1, ""};
    char buffer[512];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        e.bytes.append(buffer, (size_t)got);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    e.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return e;
}

// Matrices that end in a failed check or get close to one. Kind 0: small integers with a few
// infinite, NaN or huge entries, which mostly still return; 1 and 2: entries of -1e308 and
// -5e307 (or their negatives), whose sums overflow to infinities that tie, until both
// bounds are infinite after a few iterations; 3: column 0, where play starts, all NaN.
Rows specialMatrix(std::mt19937& g, int na, int nb, int kind) {
    const double specials[] = {HUGE_VAL, -HUGE_VAL, NAN, 1e308, -1e308};
    auto integer = [&](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(g); };
    Rows m((size_t)na, std::vector<double>((size_t)nb));
    for (auto& r : m)
        for (double& x : r) {
            x = integer(-3, 3);
            if (kind == 1 || kind == 2) x = (kind == 1 ? -1 : 1) * (integer(0, 1) ? 1e308 : 5e307);
        }
    for (int k = kind == 0 ? integer(1, 3) : 0; k > 0; k--)
        m[g() % (size_t)na][g() % (size_t)nb] = specials[integer(0, 4)];
    if (kind == 3)
        for (auto& r : m) r[0] = NAN;
    return m;
}
}  // namespace

// Fractions among infinities and NaN, as the fast fractional scans meet them: a first total
// equal to the scan's starting bound (row 0 all -infinity for the row step, column 0 all
// +infinity for the column step), which ties with it and draws, and NaN or infinite totals
// inside the pairs that a scan passes over on one comparison. The solve ends as the
// reference's does, with the same bytes or by the same check.
TEST(SolveMatrixGameFast, FractionsAmongInfinitiesEndAsTheReferencesDo) {
    std::mt19937 g(4);
    auto integer = [&](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(g); };
    const double specials[] = {HUGE_VAL, -HUGE_VAL, NAN};
    int boundTies = 0, otherDraws = 0;
    for (int n = 3; n <= 13; n++)
        for (int trial = 0; trial < 8; trial++) {
            Rows m((size_t)n, std::vector<double>((size_t)n));
            for (auto& r : m)
                for (double& x : r) x = integer(-20, 20) / 10.0;
            m[0][0] = 0.5;  // row 0 holds a fraction: the fractional kind solves it
            if (trial % 4 == 0)
                for (double& x : m[0]) x = -HUGE_VAL;
            if (trial % 4 == 1)
                for (auto& r : m) r[0] = HUGE_VAL;
            for (int k = trial % 4 >= 2 ? integer(1, 3) : 0; k > 0; k--)
                m[(size_t)integer(1, n - 1)][(size_t)integer(1, n - 1)] = specials[integer(0, 2)];
            SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(n) + ", trial " +
                         std::to_string(trial));
            std::uint32_t seed = randomState(g);
            Ending fast = endingOf(solveMatrixGame, n, n, m, seed);
            Ending reference = endingOf(solveMatrixGameReference, n, n, m, seed);
            EXPECT_EQ(fast.status, reference.status) << describe(m, seed);
            EXPECT_EQ(fast.bytes, reference.bytes) << describe(m, seed);
            std::uint32_t after = seed;
            if (reference.status == 0 && reference.bytes.size() >= sizeof after)
                std::memcpy(&after, reference.bytes.data() + reference.bytes.size() - sizeof after,
                            sizeof after);
            (trial % 4 < 2 ? boundTies : otherDraws) += after != seed;
        }
    // Both kinds of sample returned and drew for ties.
    EXPECT_GT(boundTies, 10);
    EXPECT_GT(otherDraws, 10);
}

// The internal checks: whatever the matrix, the fast solver ends as the reference does, with
// the same report of the same check, or returns the same bytes.
TEST(SolveMatrixGameFast, InternalChecksFailWhereTheReferencesDo) {
    std::mt19937 g(31);
    const std::string vala = "Assertion failed: vala - valb > -1e-9, file solvei, line 196\n";
    const std::string shape = "Assertion failed: na > 0 && nb > 0, file solvei, line 60\n";
    const std::string infinite = "Assertion failed: fabs(m) < HUGE_VAL, file solvei, line 266\n";
    int failedAt196 = 0, failedAt266 = 0, returned = 0;
    auto compare = [&](int na, int nb, const Rows& m) {
        std::uint32_t seed = randomState(g);
        Ending fast = endingOf(solveMatrixGame, na, nb, m, seed);
        Ending reference = endingOf(solveMatrixGameReference, na, nb, m, seed);
        EXPECT_EQ(fast.status, reference.status) << describe(m, seed);
        EXPECT_EQ(fast.bytes, reference.bytes) << describe(m, seed);
        failedAt196 += reference.status == 128 + SIGABRT && reference.bytes == vala;
        failedAt266 += reference.status == 128 + SIGABRT && reference.bytes == infinite;
        returned += reference.status == 0;
    };
    for (int n = 3; n <= 13; n++)
        for (int kind = 0; kind < 4; kind++)
            for (int trial = 0; trial < (kind == 0 ? 4 : 1); trial++)
                compare(n, n, specialMatrix(g, n, n, kind));
    for (auto s : {std::pair<int, int>{1, 4}, {4, 1}, {2, 2}, {2, 5}, {6, 3}})
        for (int kind = 0; kind < 4; kind++)
            compare(s.first, s.second, specialMatrix(g, s.first, s.second, kind));
    const Rows one{{1}};
    Ending fast = endingOf(solveMatrixGame, 0, 1, one, 1);
    EXPECT_EQ(fast.status, 128 + SIGABRT);
    EXPECT_EQ(fast.bytes, shape);
    EXPECT_EQ(fast.bytes, endingOf(solveMatrixGameReference, 0, 1, one, 1).bytes);
    // Both endings occur in the sample, so the comparison covers each.
    EXPECT_GT(failedAt196, 5);
    EXPECT_GT(failedAt266, 0);
    EXPECT_GT(returned, 5);
}

}  // namespace tarn
