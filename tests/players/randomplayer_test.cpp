#include "players/randomplayer.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/random.h"

namespace tarn {

TEST(RandomPlayer, PlaysTheCardAtTheDrawnFifthOfTheStates) {
    // The draw moves the state to (seed * 8121 + 28411) mod 2^32 mod 134456, and the card
    // played is the one at index floor(5 * state / 134456) of the five.
    RandomStrategy player;
    const int hand[] = {2, 4, 6, 8, 10};
    const int other[] = {1, 1, 1, 1, 1};
    const int deck[] = {9, 9, 9, 9, 9};
    struct Case {
        std::uint32_t seed, state;
        int card;
    } cases[] = {
        {22381, 0, 2},           // the first state
        {128512, 26891, 2},      // 5 * 26891 = 134455: the last state of the first fifth
        {1225, 26892, 4},        // 5 * 26892 = 134460: the first of the second
        {107356, 53783, 6},      // 5 * 53783 = 268915, just past 2 * 134456
        {7, 85258, 8},           // 5 * 85258 = 426290, between 3 and 4 times 134456
        {15212, 134455, 10},     // the last state
        {4294967295u, 20290, 2}  // (-8121 + 28411) mod 2^32: a seed above the states
    };
    for (const Case& c : cases) {
        setRandomSeed(c.seed);
        EXPECT_EQ(player.chooseCard(5, hand, other, deck), c.card) << c.seed;
        EXPECT_EQ(getRandomSeed(), c.state) << "exactly one draw from " << c.seed;
    }
}

TEST(RandomPlayer, DrawsOnceEvenForItsLastCard) {
    RandomStrategy player;
    const int hand[] = {7};
    setRandomSeed(42);
    EXPECT_EQ(player.chooseCard(1, hand, hand, hand), 7);
    EXPECT_EQ(getRandomSeed(), 100581u);  // 42 * 8121 + 28411 = 369493, less 2 * 134456
}

TEST(RandomPlayer, ReachesEveryIndexAndNoMore) {
    RandomStrategy player;
    const int hand[] = {1, 2, 3, 4};
    bool seen[5] = {false};
    setRandomSeed(3);
    for (int i = 0; i < 2000; i++) {
        int card = player.chooseCard(4, hand, hand, hand);
        ASSERT_GE(card, 1);
        ASSERT_LE(card, 4);
        seen[card] = true;
    }
    EXPECT_TRUE(seen[1] && seen[2] && seen[3] && seen[4]);
}

TEST(RandomFactory, MakesThePlayerForItsNameAndPrintsItsHelp) {
    std::unique_ptr<Strategy> made(randomFactory.create("Random"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "random");
    testing::internal::CaptureStderr();
    randomFactory.printHelp(stderr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "random: play randomly\n");
}

}  // namespace tarn
