// equilibrium: the maximum-entropy optimal mixture of a league's table and each player's
// result against it, on tables solved by hand, and on the 13-card league of every player
// with players added and taken away.
#include "tarnleague/ratings/equilibrium.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace tarn {

namespace {

// An antisymmetric table from the entries above its diagonal, row by row.
std::vector<double> antisymmetric(int n, const std::vector<double>& upper) {
    std::vector<double> t((size_t)(n * n), 0);
    size_t at = 0;
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++) {
            t[i * n + j] = upper[at++];
            t[j * n + i] = -t[i * n + j];
        }
    return t;
}

struct HandCase {
    const char* name;
    int n;
    std::vector<double> upper;
    std::vector<double> weights, results;
    std::vector<int> ranks;
};

// Solves each case's table: weights and results within the tolerance, ranks exactly.
void expectSolved(const std::vector<HandCase>& cases, double tolerance) {
    for (const HandCase& c : cases) {
        SCOPED_TRACE(c.name);
        Equilibrium eq;
        ASSERT_EQ(leagueEquilibrium(c.n, antisymmetric(c.n, c.upper), eq), EquilibriumStatus::Ok);
        for (int i = 0; i < c.n; i++) {
            EXPECT_NEAR(eq.weights[i], c.weights[i], tolerance) << "player " << i;
            EXPECT_NEAR(eq.results[i], c.results[i], tolerance) << "player " << i;
            EXPECT_EQ(eq.ranks[i], c.ranks[i]) << "player " << i;
        }
    }
}

}  // namespace

// A cycle a > b by 1, b > c by 2, c > a by 3: the weights (2, 3, 1)/6 leave every player at
// 0 (a: 1 * 3/6 - 3 * 1/6). A player everyone beats (by 1, 2, 4) gets no weight and scores
// -(1 * 2 + 2 * 3 + 4 * 1)/6 = -2. A copy of b shares b's 3/6 equally (any split is
// optimal; the even one has the greatest entropy). A transitive table is won by its top
// player alone, the others at their results against it. x ties y and beats z by 1, y loses
// to z by 1: the optimal mixtures are (a, 1 - a, 0) with a >= 1/2, whose greatest entropy
// is at the edge a = 1/2, where z scores 0 as well.
TEST(Equilibrium, TablesSolvedByHand) {
    const double s = 1.0 / 6;
    const std::vector<HandCase> cases = {
        {"cycle", 3, {1, -3, 2}, {2 * s, 3 * s, s}, {0, 0, 0}, {1, 1, 1}},
        {"cycle and a beaten player",
         4,
         {1, -3, 1, 2, 2, 4},
         {2 * s, 3 * s, s, 0},
         {0, 0, 0, -2},
         {1, 1, 1, 4}},
        {"cycle with b twice",
         4,
         {1, -3, 1, 2, 0, -2},
         {2 * s, 1.5 * s, s, 1.5 * s},
         {0, 0, 0, 0},
         {1, 1, 1, 1}},
        {"transitive", 3, {1, 2, 1}, {1, 0, 0}, {0, -1, -2}, {1, 2, 3}},
        {"an edge of the optimal set", 3, {0, 1, -1}, {0.5, 0.5, 0}, {0, 0, 0}, {1, 1, 1}},
        {"all equal", 2, {0}, {0.5, 0.5}, {0, 0}, {1, 1}},
    };
    expectSolved(cases, 1e-8);
}

// Where the optimal mixtures are many, the maximum-entropy one sits on a constraint that it
// meets exactly, or just inside one: a, b and c tie, all beat d by 1; e loses to a by 1 and
// beats b by 1 (by 1 - 4e-5 in the second table), so the optimal mixtures are those of a, b
// and c with a's weight at least b's (at least (1 - 4e-5) times b's). Both maxima are a third
// each: in the first e scores exactly 0 and shares the first rank, in the second it is 4e-5/3
// = 1.33e-5 behind and ranked below the three.
TEST(Equilibrium, ConstraintsMetExactlyOrNearlyAreToldApart) {
    const double third = 1.0 / 3, e = 4e-5;
    const std::vector<HandCase> cases = {
        {"met exactly",
         5,
         {0, 0, 1, 1, 0, 1, -1, 1, 0, -1},
         {third, third, third, 0, 0},
         {0, 0, 0, -1, 0},
         {1, 1, 1, 5, 1}},
        {"just inside",
         5,
         {0, 0, 1, 1, 0, 1, -(1 - e), 1, 0, -1},
         {third, third, third, 0, 0},
         {0, 0, 0, -1, -e / 3},
         {1, 1, 1, 5, 4}},
    };
    expectSolved(cases, 1e-12);
}

// Where the optimal mixtures are many, a copy of a player must not pull the one chosen:
// a and b tie, a beats c by 1 and d by 3, b beats c by 3 and d by 1, c ties d. Every mixture
// of a and b is optimal; the even one leaves c and d at -2 each. With a copy of a (a2), the
// copies stand as one player and share its half: c and d stay at -2 (the greatest entropy
// over three separate players would put a and a2 at 1/3 each, c at -5/3 and d at -7/3).
TEST(Equilibrium, ACopyOfAnOptimalPlayerMovesNobody) {
    const std::vector<HandCase> cases = {
        {"a and b", 4, {0, 1, 3, 3, 1, 0}, {0.5, 0.5, 0, 0}, {0, 0, -2, -2}, {1, 1, 3, 3}},
        {"a, its copy a2, and b",
         5,
         {0, 0, 1, 3, 0, 1, 3, 3, 1, 0},
         {0.25, 0.25, 0.5, 0, 0},
         {0, 0, 0, -2, -2},
         {1, 1, 1, 4, 4}},
    };
    expectSolved(cases, 1e-12);
}

TEST(Equilibrium, RefusesTablesThatAreNoSymmetricGame) {
    Equilibrium eq;
    EXPECT_EQ(leagueEquilibrium(2, {0, 1, 1, 0}, eq), EquilibriumStatus::BadTable);
    EXPECT_EQ(leagueEquilibrium(2, {0, 1, -1}, eq), EquilibriumStatus::BadTable);
    EXPECT_EQ(leagueEquilibrium(0, {}, eq), EquilibriumStatus::BadTable);
    int big = equilibriumMaxPlayers() + 1;
    EXPECT_EQ(leagueEquilibrium(big, std::vector<double>((size_t)(big * big), 0), eq),
              EquilibriumStatus::BadTable);
}

namespace {

// The mean point difference per game of the 13-card league of every player over all start
// states (the README's table), row minus column, above the diagonal.
const std::vector<std::string> everyPlayer = {"match", "t101", "t001",    "matchm1", "t100",
                                              "t000",  "t200", "matchp1", "t010",    "random"};
const std::vector<double> everyPlayerUpper = {
    -2.45,  -2.45, 61.44, -3.92,  -4.04, -4.04, -4.57, -4.08, 29.20,  // match
    0.16,   -4.27, 2.60,  2.84,   2.84,  6.37,  4.62,  12.40,         // t101
    -4.69,  2.43,  2.73,  2.73,   6.35,  4.51,  12.38,                // t001
    3.83,   4.19,  4.19,  -34.27, 4.46,  26.79,                       // matchm1
    0.33,   0.33,  11.79, -2.15,  12.55,                              // t100
    0.00,   12.15, -2.77, 12.46,                                      // t000
    12.15,  -2.77, 12.46,                                             // t200
    -13.37, 23.23,                                                    // matchp1
    12.95,                                                            // t010
};

// The score % minus 50 of the same league (the README's other cross table).
const std::vector<double> everyPlayerScoreUpper = {
    -1.3,  -1.2,  45.2, -3.8,  -3.9, -3.9, -7.7, -0.1, 44.8,  // match
    0.4,   -12.2, 4.1,  4.6,   4.6,  7.3,  10.3, 23.0,        // t101
    -13.2, 3.7,   4.3,  4.3,   7.3,  10.1, 23.0,              // t001
    10.6,  11.4,  11.4, -41.3, 13.1, 42.6,                    // matchm1
    0.3,   0.3,   14.3, 1.3,   23.4,                          // t100
    0.0,   14.5,  0.9,  23.2,                                 // t000
    14.5,  0.9,   23.2,                                       // t200
    -13.4, 40.2,                                              // matchp1
    24.5,                                                     // t010
};

// The table of a subset of the players, in the order given, a name repeated for a copy.
std::vector<double> tableOf(const std::vector<std::string>& names,
                            const std::vector<double>& upper = everyPlayerUpper) {
    int all = (int)everyPlayer.size(), n = (int)names.size();
    std::vector<double> full = antisymmetric(all, upper), t((size_t)(n * n));
    auto index = [&](const std::string& name) {
        return (int)(std::find(everyPlayer.begin(), everyPlayer.end(), name) - everyPlayer.begin());
    };
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) t[i * n + j] = full[index(names[i]) * all + index(names[j])];
    return t;
}

}  // namespace

// Nash averaging does not care who else is in the league, as long as the newcomer is a copy
// of a player or one everyone beats: every player's result, and so the order of the
// players, stays where it was. The README's league holds t200, a copy of t000, and random,
// whom everyone beats; taking either away or adding another copy moves nobody.
TEST(Equilibrium, CopiesAndBeatenPlayersMoveNobody) {
    for (const std::vector<double>* upper : {&everyPlayerUpper, &everyPlayerScoreUpper}) {
        SCOPED_TRACE(upper == &everyPlayerUpper ? "points" : "score");
        Equilibrium all;
        ASSERT_EQ(leagueEquilibrium(10, tableOf(everyPlayer, *upper), all), EquilibriumStatus::Ok);
        std::vector<std::string> withoutT200, withoutRandom, withoutBoth;
        for (const std::string& p : everyPlayer) {
            if (p != "t200") withoutT200.push_back(p);
            if (p != "random") withoutRandom.push_back(p);
            if (p != "t200" && p != "random") withoutBoth.push_back(p);
        }
        std::vector<std::string> anotherCopy = everyPlayer;
        anotherCopy.push_back("t101");
        for (const auto& league : {withoutT200, withoutRandom, withoutBoth, anotherCopy}) {
            int n = (int)league.size();
            Equilibrium eq;
            ASSERT_EQ(leagueEquilibrium(n, tableOf(league, *upper), eq), EquilibriumStatus::Ok);
            for (int i = 0; i < n; i++) {
                int k = (int)(std::find(everyPlayer.begin(), everyPlayer.end(), league[i]) -
                              everyPlayer.begin());
                SCOPED_TRACE(league[i] + " among " + std::to_string(n));
                EXPECT_NEAR(eq.results[i], all.results[k], 1e-7);
                for (int j = 0; j < n; j++) {
                    int l = (int)(std::find(everyPlayer.begin(), everyPlayer.end(), league[j]) -
                                  everyPlayer.begin());
                    EXPECT_EQ(eq.ranks[i] < eq.ranks[j], all.ranks[k] < all.ranks[l]) << league[j];
                }
            }
        }
        // random gets no weight, and the copies t000 and t200 the same.
        EXPECT_EQ(all.weights[9], 0);
        EXPECT_NEAR(all.weights[5], all.weights[6], 1e-9);
    }
}

// Tables of every size, of small integer results (many ties: a polytope of optimal mixtures
// that is thin and has many faces), of results with two decimals and of real numbers, some
// with a copy of player 0 as player 1: every one is solved, to a mixture that nobody beats
// and that gives the copies the same weight.
TEST(Equilibrium, EveryKindOfTableIsSolvedToAnOptimalMixture) {
    std::mt19937 rng(1);
    for (int trial = 0; trial < 400; trial++) {
        int n = 2 + (int)(rng() % 31), kind = trial % 4;
        std::vector<double> t((size_t)(n * n), 0);
        for (int i = 0; i < n; i++)
            for (int j = i + 1; j < n; j++) {
                double u = (double)rng() / (double)rng.max();
                double v = kind == 0   ? (double)((int)(rng() % 21) - 10)
                           : kind == 1 ? std::round((u - 0.5) * 2000) / 100
                           : kind == 2 ? (double)((int)(rng() % 3) - 1)
                                       : (u - 0.45) * 30;
                t[i * n + j] = v;
                t[j * n + i] = -v;
            }
        bool copy = trial % 8 == 5 && n > 3;
        if (copy) {
            for (int j = 0; j < n; j++) {
                t[1 * n + j] = t[0 * n + j];
                t[j * n + 1] = -t[1 * n + j];
            }
            t[1 * n + 0] = t[0 * n + 1] = t[1 * n + 1] = 0;
        }
        SCOPED_TRACE("trial " + std::to_string(trial) + ", " + std::to_string(n) + " players");
        Equilibrium eq;
        ASSERT_EQ(leagueEquilibrium(n, t, eq), EquilibriumStatus::Ok);
        double scale = 0, sum = 0;
        for (double v : t) scale = std::max(scale, std::fabs(v));
        for (double w : eq.weights) sum += w;
        EXPECT_NEAR(sum, 1, 1e-9);
        for (int j = 0; j < n; j++) {
            double gain = 0;
            for (int i = 0; i < n; i++) gain += eq.weights[i] * t[i * n + j];
            EXPECT_GE(gain, -1e-7 * scale) << "against " << j;
        }
        if (copy) {
            EXPECT_NEAR(eq.weights[0], eq.weights[1], 1e-6);
        }
    }
}

// Not a law but a fact of this league: the three weakest against the field (t010, matchp1
// and random) hold no weight, and without them the mixture and every result stand.
TEST(Equilibrium, TheLeaguesEquilibriumStandsWithoutItsThreeWeakest) {
    Equilibrium all, seven;
    ASSERT_EQ(leagueEquilibrium(10, tableOf(everyPlayer), all), EquilibriumStatus::Ok);
    const std::vector<std::string> strong(everyPlayer.begin(), everyPlayer.begin() + 7);
    ASSERT_EQ(leagueEquilibrium(7, tableOf(strong), seven), EquilibriumStatus::Ok);
    for (int i = 7; i < 10; i++) EXPECT_EQ(all.weights[i], 0) << everyPlayer[i];
    for (int i = 0; i < 7; i++) {
        EXPECT_NEAR(seven.weights[i], all.weights[i], 1e-7) << strong[i];
        EXPECT_NEAR(seven.results[i], all.results[i], 1e-7) << strong[i];
        EXPECT_EQ(seven.ranks[i], all.ranks[i]) << strong[i];
    }
}

}  // namespace tarn
