// elo: Elo, intervals and likelihood of superiority over game pairs, checked against figures
// worked out by hand.
#include "tarnleague/ratings/elo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarn {

namespace {

// Four game pairs of one player: 1/2, 1, 3/2 and 2 points (half points 1, 2, 3, 4).
// Fractions x = 1/4, 1/2, 3/4, 1: mean m = 2.5/4 = 0.625; variance
// v = (0.375^2 + 0.125^2 + 0.125^2 + 0.375^2) / 4 = 0.3125 / 4 = 0.078125.
const long long fourPairs[PairOutcomes] = {0, 1, 1, 1, 1};

// The same pairs from the other side: counts reversed.
const long long fourPairsOther[PairOutcomes] = {1, 1, 1, 1, 0};

}  // namespace

TEST(Rating, EloOfAScoreIsTheLogisticInverseClampedAQuarterGameFromASweep) {
    struct Case {
        double score;
        long long games;
        double elo;
    };
    // 0.75: -400 log10(1/3) = 190.8485; a sweep of 10 games is clamped to 1 - 1/40 = 0.975:
    // -400 log10(1/39) = 636.4258; 0.99 lies beyond the clamp as well; no games: 0.
    const std::vector<Case> cases = {
        {0.5, 10, 0},         {0.75, 10, 190.8485}, {0.25, 10, -190.8485}, {1.0, 10, 636.4258},
        {0.0, 10, -636.4258}, {0.99, 10, 636.4258}, {0.7, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(scoreToElo(c.score, c.games), c.elo, 1e-4) << c.score << " " << c.games;
        if (c.games > 0 && std::fabs(c.elo) < 600) {
            EXPECT_NEAR(eloToScore(c.elo), c.score, 1e-6) << c.elo;
        }
    }
    // 50 Elo: 1 / (1 + 10^(-1/8)) = 0.5714631.
    EXPECT_NEAR(eloToScore(50), 0.5714631, 1e-7);
    EXPECT_NEAR(normalCdf(0), 0.5, 1e-12);
    EXPECT_NEAR(normalCdf(1.96), 0.9750021, 1e-7);
    EXPECT_NEAR(normalCdf(-1), 0.1586553, 1e-7);
}

TEST(Rating, MomentsEloIntervalAndLosOfPentanomialCounts) {
    PairMoments m = pairMoments(fourPairs);
    EXPECT_EQ(m.pairs, 4);
    EXPECT_DOUBLE_EQ(m.mean, 0.625);
    EXPECT_DOUBLE_EQ(m.variance, 0.078125);
    // Elo: -400 log10(1/0.625 - 1) = -400 log10(0.6) = 88.7395.
    EXPECT_NEAR(pairElo(fourPairs), 88.7395, 1e-4);
    // se = sqrt(0.078125 / 4) = 0.1397542; 0.625 -+ 1.96 se = 0.3510817 .. 0.8989183, whose
    // Elo are -106.7128 and 379.6191 (8 games clamp at 1/32, not reached).
    Bounds s = scoreBounds(m);
    EXPECT_NEAR(s.low, 0.3510817, 1e-7);
    EXPECT_NEAR(s.high, 0.8989183, 1e-7);
    Bounds elo = pairEloBounds(fourPairs);
    EXPECT_NEAR(elo.low, -106.7128, 1e-4);
    EXPECT_NEAR(elo.high, 379.6191, 1e-4);
    // LOS: Phi(0.125 / 0.1397542) = Phi(0.8944272) = 0.8144533; the other side's is 1 - it.
    EXPECT_NEAR(pairLos(fourPairs), 0.8144533, 1e-7);
    EXPECT_NEAR(pairLos(fourPairsOther), 1 - 0.8144533, 1e-7);
    EXPECT_NEAR(pairElo(fourPairsOther), -88.7395, 1e-4);
}

TEST(Rating, EdgesOfTheCountsKeepEveryFigureFinite) {
    struct Case {
        long long counts[PairOutcomes];
        double mean, los, elo;
    };
    // No pairs: an even score. Three clean sweeps of 6 games: clamped at 1 - 1/24, Elo
    // 400 log10(23) = 544.6911; zero variance makes the LOS certain either way, or even.
    const std::vector<Case> cases = {
        {{0, 0, 0, 0, 0}, 0.5, 0.5, 0},
        {{0, 0, 0, 0, 3}, 1, 1, 544.6911},
        {{3, 0, 0, 0, 0}, 0, 0, -544.6911},
        {{0, 0, 5, 0, 0}, 0.5, 0.5, 0},
    };
    for (const Case& c : cases) {
        PairMoments m = pairMoments(c.counts);
        EXPECT_DOUBLE_EQ(m.mean, c.mean);
        EXPECT_DOUBLE_EQ(m.variance, 0);
        EXPECT_DOUBLE_EQ(pairLos(c.counts), c.los);
        EXPECT_NEAR(pairElo(c.counts), c.elo, 1e-4);
        Bounds b = pairEloBounds(c.counts);
        EXPECT_TRUE(std::isfinite(b.low) && std::isfinite(b.high));
        EXPECT_LE(b.low, b.high);
    }
}

}  // namespace tarn
