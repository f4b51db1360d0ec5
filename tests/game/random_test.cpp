// The random source: the recurrence, its wrap modulo 2^32, and its range.
#include "game/random.h"

#include <gtest/gtest.h>

namespace tarn {

// Values worked out by hand from state = ((state * 8121 + 28411) mod 2^32) mod 134456.
TEST(RandomSource, FollowsTheRecurrenceFromASmallSeed) {
    setRandomSeed(1);
    EXPECT_EQ(uniformRandom(), 36532 / 134456.0);
    EXPECT_EQ(uniformRandom(), 94847 / 134456.0);
    EXPECT_EQ(uniformRandom(), 116930 / 134456.0);
    EXPECT_EQ(getRandomSeed(), 116930u);
}

TEST(RandomSource, WrapsModulo2To32BeforeTheFirstReduction) {
    // 1000000 * 8121 + 28411 = 8121028411, minus 2^32 = 3826061115, mod 134456 = 115635
    // (without the wrap it would be 20467).
    setRandomSeed(1000000);
    EXPECT_EQ(uniformRandom(), 115635 / 134456.0);
    // 4294967295 is -1 modulo 2^32: -8121 + 28411 = 20290.
    setRandomSeed(4294967295u);
    uniformRandom();
    EXPECT_EQ(getRandomSeed(), 20290u);
}

TEST(RandomSource, StaysBelowOne) {
    setRandomSeed(0);
    for (int i = 0; i < 200000; i++) ASSERT_LT(uniformRandom(), 1.0);
}

}  // namespace tarn
