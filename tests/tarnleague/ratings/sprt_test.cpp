// sprt: the sequential test over game pairs, checked against figures worked out by hand.
#include "tarnleague/ratings/sprt.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarn {

TEST(Rating, SprtWeighsTheNormalApproximationOfThePairScoreAgainstItsBounds) {
    struct Case {
        std::vector<long long> counts;
        double alpha, beta;
        double llr, lower, upper;
        SprtVerdict verdict;
    };
    // elo0 = 0, elo1 = 50: s0 = 0.5, s1 = 0.5714631. For fourPairs (m = 0.625, v = 0.078125)
    // LLR = 4 (0.0714631) (1.25 - 1.0714631) / (2 * 0.078125) = 0.3266253; a hundred times as
    // many pairs: 32.6625 (H1); from the other side, m = 0.375, 400 (0.0714631) (0.75 -
    // 1.0714631) / 0.15625 = -58.8103 (H0). Bounds for 0.05/0.05: -+ ln 19 = -+2.9444389;
    // for 0.05/0.10: ln(0.1/0.95) = -2.2512918 and ln(0.9/0.05) = 2.8903718. One pair weighs
    // nothing; no spread is weighed with the variance floor s (1 - s) / 32, s = (s0 + s1) / 2 =
    // 0.53573155: v = 0.0077726017, so 40 pairs at m = 0.5 give 40 (0.0714631) (1 -
    // 1.0714631) / (2 v) = -13.140972 (H0).
    const SprtVerdict go = SprtVerdict::Continue;
    const std::vector<Case> cases = {
        {{0, 1, 1, 1, 1}, 0.05, 0.05, 0.3266253, -2.9444390, 2.9444390, go},
        {{0, 100, 100, 100, 100},
         0.05,
         0.05,
         32.662534,
         -2.9444390,
         2.9444390,
         SprtVerdict::AcceptH1},
        {{100, 100, 100, 100, 0},
         0.05,
         0.10,
         -58.810257,
         -2.2512918,
         2.8903718,
         SprtVerdict::AcceptH0},
        {{0, 0, 0, 0, 1}, 0.05, 0.05, 0, -2.9444390, 2.9444390, go},
        {{0, 0, 40, 0, 0}, 0.05, 0.05, -13.140972, -2.9444390, 2.9444390, SprtVerdict::AcceptH0},
    };
    for (const Case& c : cases) {
        SprtResult r = sprt(c.counts.data(), 0, 50, c.alpha, c.beta);
        EXPECT_NEAR(r.llr, c.llr, 1e-6) << c.counts[0] << " " << c.counts[4];
        EXPECT_NEAR(r.lower, c.lower, 1e-7);
        EXPECT_NEAR(r.upper, c.upper, 1e-7);
        EXPECT_EQ(r.verdict, c.verdict) << c.llr;
    }
}

// Bounds symmetric about 0 put the hypotheses' midpoint at an even score: game pairs that
// average even (all even, or wins and losses alike) leave the LLR at 0 however many there are,
// so such a test of players that play alike never decides.
TEST(Rating, SprtWithBoundsSymmetricAboutZeroNeverDecidesForAnEvenScore) {
    for (long long n : {10LL, 1000LL, 134456LL}) {
        for (const std::vector<long long>& counts :
             {std::vector<long long>{0, 0, n, 0, 0}, std::vector<long long>{n, 0, 0, 0, n}}) {
            SprtResult r = sprt(counts.data(), -10, 10, 0.05, 0.05);
            EXPECT_NEAR(r.llr, 0, 1e-9) << n;
            EXPECT_EQ(r.verdict, SprtVerdict::Continue) << n;
        }
    }
}

}  // namespace tarn
