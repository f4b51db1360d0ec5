// jointfit: the maximum-likelihood Elo of all players at once and its intervals over game
// pairs, on leagues fitted by hand.
#include "tarnleague/ratings/jointfit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarn {

namespace {

FitPair pairOf(int first, int second, std::vector<long long> counts) {
    FitPair p;
    p.first = first;
    p.second = second;
    for (int k = 0; k < PairOutcomes; k++) p.counts[k] = counts[k];
    return p;
}

}  // namespace

// Scores that the model fits exactly are their own maximum: b scores 3/4 against a (counts
// {2,1,0,1,0} from a's side: 4 half points of 16), c 3/4 against b and 9/10 against a
// ({7,2,1,0,0}: 4 of 40). With a at 0: b at 400 log10 3 = 190.8485, c at 800 log10 3 =
// 381.6970, the score 9/10 of a difference of 381.7. A cycle of equal wins leaves everyone
// equal, and a clean sweep of two game pairs fits as the field Elo does: 3.75 of 4 games,
// 400 log10 15 = 470.4. A player swept by two equals (a quarter game short of 8 against
// each) scores 0.5 of 16 games, E = 1/32: 400 log10(31) = 596.5 below them; a copy that
// ties its original and scores as it does against b stands where the original stands.
TEST(JointFit, RatingsOfLeaguesFittedByHand) {
    struct Case {
        const char* name;
        int players, anchor;
        std::vector<FitPair> pairs;
        std::vector<double> elo;
    };
    const std::vector<long long> quarter = {2, 1, 0, 1, 0}, threeQuarters = {0, 1, 0, 1, 2};
    const std::vector<Case> cases = {
        {"transitive",
         3,
         0,
         {pairOf(0, 1, quarter), pairOf(1, 2, quarter), pairOf(0, 2, {7, 2, 1, 0, 0})},
         {0, 190.8485019, 381.6970038}},
        {"the same, anchored at c",
         3,
         2,
         {pairOf(0, 1, quarter), pairOf(1, 2, quarter), pairOf(2, 0, {0, 0, 1, 2, 7})},
         {-381.6970038, -190.8485019, 0}},
        {"cycle",
         3,
         1,
         {pairOf(0, 1, threeQuarters), pairOf(1, 2, threeQuarters), pairOf(2, 0, threeQuarters)},
         {0, 0, 0}},
        {"sweep", 2, 0, {pairOf(1, 0, {0, 0, 0, 0, 2})}, {0, 470.4365036}},
        {"a beaten player",
         3,
         0,
         {pairOf(0, 1, {0, 0, 4, 0, 0}), pairOf(0, 2, {0, 0, 0, 0, 4}),
          pairOf(1, 2, {0, 0, 0, 0, 4})},
         {0, 0, -596.5446775}},
        {"a copy",
         3,
         0,
         {pairOf(0, 1, {0, 0, 4, 0, 0}), pairOf(0, 2, quarter), pairOf(1, 2, quarter)},
         {0, 0, 190.8485019}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JointFit fit;
        ASSERT_EQ(fitJointElo(c.players, c.pairs, c.anchor, fit), FitStatus::Ok);
        for (int p = 0; p < c.players; p++) EXPECT_NEAR(fit.elo[p], c.elo[p], 1e-6) << p;
        EXPECT_EQ(fit.bounds[c.anchor].low, 0);
        EXPECT_EQ(fit.bounds[c.anchor].high, 0);
    }
}

// Two players, b's game pairs scoring 0, 1/2, 1 and 3/2 of 2 points against a: b's score
// 5/8, Elo 400 log10(5/3) = 88.7395. Information 8 games x 3/8 x 5/8 = 1.875, residuals of
// the game pairs x - 2E = -3/4, -1/4, 1/4, 3/4, their squares summing to 1.25: standard
// error sqrt(1.25) / 1.875 in log units, 103.5853 Elo, interval +- 203.0271. Four game pairs
// of 1 point each (every start state split) leave nothing uncertain; four sweeps each way,
// the same 50% per game, give residuals of +-1: sqrt(4) / 2 = 1, +- 340.4869.
TEST(JointFit, IntervalsTakeTheGamePairsAsSamples) {
    struct Case {
        std::vector<long long> counts;  // from a's side
        double elo, half;
    };
    const std::vector<Case> cases = {
        {{0, 1, 1, 1, 1}, 88.7394998, 203.0271454},
        {{0, 0, 4, 0, 0}, 0, 0},
        {{2, 0, 0, 0, 2}, 0, 340.4869},
    };
    for (const Case& c : cases) {
        JointFit fit;
        ASSERT_EQ(fitJointElo(2, {pairOf(1, 0, c.counts)}, 0, fit), FitStatus::Ok);
        EXPECT_NEAR(fit.elo[1], c.elo, 1e-6);
        EXPECT_NEAR(fit.bounds[1].low, c.elo - c.half, 1e-3);
        EXPECT_NEAR(fit.bounds[1].high, c.elo + c.half, 1e-3);
    }
}

// With the game pairs known by start state, a start state is one sample: b beats a and c
// alike (half points 1, 2, 3, 4 from b's side; a the anchor). Played from the same four start
// states, c's rating (b's less its lead over c) has at every state the same error as b's, so
// the two cancel: c's interval shrinks to nothing, while b's, which rests on a-b alone, stays.
// From four start states each (eight in all), every state holds one game pair, and the
// intervals are those over game pairs. The ratings are the same all three ways.
TEST(JointFit, IntervalsTakeTheStartStatesAsSamplesWhenTheyAreKnown) {
    std::vector<PairOutcome> first, shared, apart;
    for (signed char k = 1; k <= 4; k++) first.push_back({k, 0});
    shared = first;
    apart.resize(4);
    apart.insert(apart.end(), first.begin(), first.end());
    auto fitted = [&](const std::vector<PairOutcome>* one, const std::vector<PairOutcome>* two) {
        std::vector<FitPair> pairs = {pairOf(1, 0, {0, 1, 1, 1, 1}), pairOf(1, 2, {0, 1, 1, 1, 1})};
        pairs[0].outcomes = one;
        pairs[1].outcomes = two;
        JointFit fit;
        EXPECT_EQ(fitJointElo(3, pairs, 0, fit), FitStatus::Ok);
        return fit;
    };
    JointFit alone = fitted(nullptr, nullptr), together = fitted(&first, &shared),
             separate = fitted(&first, &apart);
    for (int p : {1, 2}) {
        EXPECT_NEAR(together.elo[p], alone.elo[p], 1e-9);
        EXPECT_NEAR(separate.bounds[p].low, alone.bounds[p].low, 1e-9);
        EXPECT_NEAR(separate.bounds[p].high, alone.bounds[p].high, 1e-9);
    }
    EXPECT_NEAR(together.bounds[1].low, alone.bounds[1].low, 1e-9);
    EXPECT_GT(alone.bounds[2].high - alone.bounds[2].low, 100);
    EXPECT_NEAR(together.bounds[2].high - together.bounds[2].low, 0, 1e-6);
}

TEST(JointFit, NeedsGamesLinkingEveryPlayerToTheAnchor) {
    JointFit fit;
    EXPECT_EQ(fitJointElo(3, {}, 0, fit), FitStatus::NoGames);
    EXPECT_EQ(
        fitJointElo(4, {pairOf(0, 1, {1, 0, 0, 0, 1}), pairOf(2, 3, {1, 0, 0, 0, 1})}, 0, fit),
        FitStatus::Unconnected);
    EXPECT_EQ(
        fitJointElo(3, {pairOf(0, 1, {1, 0, 0, 0, 1}), pairOf(1, 2, {0, 0, 0, 0, 0})}, 0, fit),
        FitStatus::Unconnected);
}

// Clean sweeps of very different sizes, one of every start state, put the players thousands
// of Elo apart; the fit still converges, to ratings under which every player's expected
// score is its own (each sweep a quarter of a game short).
TEST(JointFit, SweepsOfEverySizeConverge) {
    const std::vector<FitPair> pairs = {pairOf(0, 1, {0, 0, 0, 0, 198}),
                                        pairOf(0, 2, {0, 0, 0, 0, 172}),
                                        pairOf(1, 2, {0, 0, 0, 0, 134456})};
    JointFit fit;
    ASSERT_EQ(fitJointElo(3, pairs, 0, fit), FitStatus::Ok);
    EXPECT_LT(fit.elo[2], -2000);
    const double scores[3] = {396 - 0.25 + 344 - 0.25, 0.25 + 268912 - 0.25, 0.5};
    double expected[3] = {};
    for (const FitPair& p : pairs) {
        double games = 2.0 * (double)p.counts[4];
        double e = 1 / (1 + std::pow(10.0, (fit.elo[p.second] - fit.elo[p.first]) / 400));
        expected[p.first] += games * e;
        expected[p.second] += games * (1 - e);
    }
    for (int i = 0; i < 3; i++) EXPECT_NEAR(expected[i], scores[i], 1e-6 * (1 + scores[i])) << i;
}

}  // namespace tarn
