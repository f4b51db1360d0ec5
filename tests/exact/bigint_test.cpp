#include "exact/bigint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tarn {

namespace {

// A random integer of up to limbs x 32 bits, either sign.
BigInt randomBig(std::mt19937& gen, int limbs) {
    BigInt x = bigFromInt(0);
    const int count = 1 + static_cast<int>(gen() % static_cast<unsigned>(limbs));
    for (int i = 0; i < count; ++i)
        x = bigAdd(bigMultiply(x, bigFromScaled(1, 32)), bigFromInt(gen()));
    return gen() % 2 ? bigSubtract(bigFromInt(0), x) : x;
}

}  // namespace

// Small cases worked out by hand, through the signs and the limb boundaries.
TEST(BigInt, ArithmeticOnKnownValues) {
    const BigInt two64 = bigFromScaled(1, 64);
    EXPECT_EQ(bigCompare(bigMultiply(bigFromScaled(1, 32), bigFromScaled(1, 32)), two64), 0);
    EXPECT_EQ(bigCompare(bigSubtract(two64, bigFromInt(1)),
                         bigAdd(bigFromScaled(0xFFFFFFFF, 32), bigFromInt(0xFFFFFFFF))),
              0);
    EXPECT_EQ(bigCompare(bigFromScaled(-3, 70), bigMultiply(bigFromInt(-3), bigFromScaled(1, 70))),
              0);
    EXPECT_EQ(bigSign(bigSubtract(bigFromInt(5), bigFromInt(5))), 0);
    EXPECT_EQ(bigSign(bigFromInt(-7)), -1);
    EXPECT_LT(bigCompare(bigFromInt(-8), bigFromInt(-7)), 0);
    EXPECT_GT(bigCompare(bigFromInt(1), bigFromScaled(-1, 90)), 0);
    EXPECT_EQ(bigCompare(bigDivideExact(bigFromInt(-91), bigFromInt(7)), bigFromInt(-13)), 0);
    EXPECT_EQ(bigCompare(bigDivideExact(bigFromScaled(3, 100), bigFromScaled(-3, 36)),
                         bigFromScaled(-1, 64)),
              0);
    EXPECT_EQ(bigRatio(bigFromInt(1), bigFromInt(3)), 1.0 / 3);
    EXPECT_EQ(bigRatio(bigFromScaled(-5, 2000), bigFromScaled(4, 1998)), -5.0);
    EXPECT_EQ(bigRatio(bigFromInt(0), bigFromInt(-9)), 0);
}

// Products divided back by either factor, odd or even, give the other; a sum less one term
// gives the other; quotients as doubles are near the long double quotient of the tops.
TEST(BigInt, RandomProductsDivideBackExactly) {
    std::mt19937 gen(3);
    for (int round = 0; round < 2000; ++round) {
        const BigInt a = randomBig(gen, 12), b = randomBig(gen, 12);
        if (bigSign(b) == 0) continue;
        const BigInt product = bigMultiply(a, b);
        EXPECT_EQ(bigCompare(bigDivideExact(product, b), a), 0) << round;
        const BigInt shifted = bigMultiply(b, bigFromScaled(1, static_cast<int>(gen() % 70)));
        EXPECT_EQ(bigCompare(bigDivideExact(bigMultiply(a, shifted), shifted), a), 0) << round;
        EXPECT_EQ(bigCompare(bigSubtract(bigAdd(a, b), b), a), 0) << round;
    }
    for (int round = 0; round < 2000; ++round) {
        const std::int64_t x = static_cast<std::int64_t>(gen()) << 20 | gen() % 1000;
        const std::int64_t y = 1 + gen();
        const double expected = static_cast<double>(x) / static_cast<double>(y);
        const double got = bigRatio(bigFromInt(x), bigFromInt(-y));
        EXPECT_NEAR(-got, expected, 4e-16 * std::fabs(expected)) << x << " / " << y;
    }
}

}  // namespace tarn
