// resampling: the bootstrap of a league's game pairs over start states, the draws kept
// together across pairs, reproducible from the seed, and its spread that of the sample.
#include "tarnleague/ratings/resampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarn {

namespace {

// Three players whose pairs all play places 0 .. places-1: a-b and a-c alike at every place
// (a scores 50 + s % 7 against 45 in its first game, 45 against 45 in its second), b-c the
// other way round.
League alikeLeague(int places) {
    League league;
    EXPECT_EQ(startLeague(league, {"a", "b", "c"}, 13), LeagueStatus::Ok);
    for (int s = 0; s < places; s++) {
        GameScore first = {50 + s % 7, 45}, second = {45, 45 + s % 3};
        EXPECT_EQ(addGamePair(league, 0, 1, first, second, false), LeagueStatus::Ok);
        EXPECT_EQ(addGamePair(league, 0, 2, first, second, false), LeagueStatus::Ok);
        EXPECT_EQ(addGamePair(league, 2, 1, first, second, false), LeagueStatus::Ok);
    }
    return league;
}

}  // namespace

// Every resample draws the same start states for every pair, as many as were played: a-b and
// a-c get the same sums, b-c their negatives; the resamples are not all alike, the same seed
// gives the same ones and another seed others.
TEST(Resampling, EveryPairTakesTheStartStatesDrawnTogether) {
    League league = alikeLeague(30);
    Resampled r = resampleLeague(league, 200, 7);
    ASSERT_EQ(r.resamples.size(), 200u);
    bool differ = false;
    for (const std::vector<PairSums>& sums : r.resamples) {
        ASSERT_EQ(sums.size(), 3u);
        for (const PairSums& s : sums) EXPECT_EQ(s.pairs, 30);
        EXPECT_EQ(sums[1].diff, sums[0].diff);
        EXPECT_EQ(sums[1].winsOverLosses, sums[0].winsOverLosses);
        EXPECT_EQ(sums[2].diff, -sums[0].diff);
        EXPECT_EQ(sums[2].winsOverLosses, -sums[0].winsOverLosses);
        differ = differ || sums[0].diff != r.resamples[0][0].diff;
        std::vector<double> points = resampledPointsTable(league, sums);
        EXPECT_DOUBLE_EQ(points[0 * 3 + 1], (double)sums[0].diff / 60);
        EXPECT_DOUBLE_EQ(points[1 * 3 + 0], -(double)sums[0].diff / 60);
        std::vector<double> score = resampledScoreTable(league, sums);
        EXPECT_DOUBLE_EQ(score[2 * 3 + 1], 50 * (double)sums[0].winsOverLosses / 60);  // c over b
    }
    EXPECT_TRUE(differ);
    Resampled again = resampleLeague(league, 200, 7), other = resampleLeague(league, 200, 8);
    bool same = true, otherSame = true;
    for (size_t b = 0; b < 200; b++) {
        same = same && again.resamples[b][0].diff == r.resamples[b][0].diff;
        otherSame = otherSame && other.resamples[b][0].diff == r.resamples[b][0].diff;
    }
    EXPECT_TRUE(same);
    EXPECT_FALSE(otherSame);
}

// Over many resamples the mean of a pair's resampled mean difference is its own, and its
// spread is the standard error of the mean over game pairs: 400 game pairs of differences
// -30, 0, +30 and +60 in turn have mean 15 and variance 1125, so the resampled mean per pair
// has standard deviation sqrt(1125 / 400) = 1.677 (within a tenth, with 2000 resamples).
TEST(Resampling, TheSpreadOfAResampledMeanIsItsStandardError) {
    League league;
    ASSERT_EQ(startLeague(league, {"a", "b"}, 13), LeagueStatus::Ok);
    const GameScore firsts[] = {{30, 60}, {45, 45}, {60, 30}, {75, 15}};
    for (int s = 0; s < 400; s++)
        ASSERT_EQ(addGamePair(league, 0, 1, firsts[s % 4], {45, 45}, false), LeagueStatus::Ok);
    Resampled r = resampleLeague(league, Resamples, 1);
    double sum = 0, squares = 0;
    std::vector<double> means;
    for (const std::vector<PairSums>& sums : r.resamples) {
        double mean = (double)sums[0].diff / 400;
        means.push_back(mean);
        sum += mean;
        squares += mean * mean;
    }
    double n = (double)r.resamples.size(), mean = sum / n;
    EXPECT_NEAR(mean, 15, 0.15);
    EXPECT_NEAR(std::sqrt(squares / n - mean * mean), std::sqrt(1125.0 / 400), 0.17);
    Bounds b = middle95(means);
    EXPECT_NEAR(b.low, 15 - 1.96 * 1.677, 0.4);
    EXPECT_NEAR(b.high, 15 + 1.96 * 1.677, 0.4);
}

// A league whose game pairs are not all known by their start state (a place given twice, as
// two shards of the same start states would) has nothing to resample; nor has one without
// games.
TEST(Resampling, NothingIsResampledWithoutEveryGamePairByItsStartState) {
    League league = alikeLeague(5), twice = league;
    ASSERT_EQ(mergeLeague(twice, league), LeagueStatus::Ok);
    EXPECT_FALSE(outcomesRecorded(twice));
    EXPECT_TRUE(resampleLeague(twice, 10, 1).resamples.empty());
    League empty;
    ASSERT_EQ(startLeague(empty, {"a", "b"}, 13), LeagueStatus::Ok);
    EXPECT_TRUE(resampleLeague(empty, 10, 1).resamples.empty());
}

// The middle 95%: the values a fortieth of their count from either end, sorted.
TEST(Resampling, TheMiddle95PercentCutsAFortiethFromEitherEnd) {
    std::vector<double> values;
    for (int v = 2000; v >= 1; v--) values.push_back(v);
    EXPECT_EQ(middle95(values).low, 51);
    EXPECT_EQ(middle95(values).high, 1950);
    EXPECT_EQ(middle95({3, 1, 2}).low, 1);
    EXPECT_EQ(middle95({3, 1, 2}).high, 3);
    EXPECT_EQ(middle95({}).low, 0);
}

}  // namespace tarn
