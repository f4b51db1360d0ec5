/*
 * Tests the named strategy factory and the random player made by it. The factory compares a name
 * with its own and returns a new strategy or null. The player draws from one generator shared by
 * the whole program, so these tests set the seed before playing and can replay or predict the
 * draw.
 */
#include "strategy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "random.h"
#include "randomplayer.h"

TEST(NamedFactory, MatchesTheWholeNameIgnoringAsciiCase) {
    struct Case {
        const char* name;
        bool accepted;
    } cases[] = {{"random", true}, {"RANDOM", true},        {"Random", true},
                 {"rand", false},  {"randoms", false},      {"random ", false},
                 {"", false},      {"r\xc3\xa4ndom", false}};
    for (const Case& c : cases) {
        // create hands over ownership, and the unique_ptr deletes the strategy at the end of each
        // round.
        std::unique_ptr<Strategy> made(randomFactory.create(c.name));
        EXPECT_EQ(made != nullptr, c.accepted) << c.name;
        if (made) {
            EXPECT_EQ(made->name, "random");
        }
    }
}

TEST(NamedFactory, ChecksItsCreatorOnEveryCall) {
    NamedStrategyFactory broken("x", nullptr, "x: nothing\n");
    // "y" is not the factory's name, yet the call must die: the creator is checked before a
    // mismatch can return null.
    EXPECT_DEATH(broken.create("y"),
                 "^Assertion failed: newStrategy != 0, file strategy, line 67\n$");
}

TEST(NamedFactory, PrintsItsHelpTextAsGiven) {
    testing::internal::CaptureStderr();
    randomFactory.printHelp(stderr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "random: play randomly\n");
}

TEST(RandomPlayer, PlaysTheCardAtTheDrawnIndex) {
    RandomStrategy player;
    const int hand[] = {2, 4, 6, 8, 10};
    const int other[] = {1, 1, 1, 1, 1};
    const int deck[] = {9, 9, 9, 9, 9};
    for (std::uint32_t seed : {0u, 7u, 100000u, 134455u}) {
        setRandomSeed(seed);
        double r = uniformRandom();
        std::uint32_t after = getRandomSeed();
        // The seed is put back so the player repeats the draw just measured. An r of 0.5 would
        // pick index (int)(0.5 * 5) = 2, the card 6.
        setRandomSeed(seed);
        EXPECT_EQ(player.chooseCard(5, hand, other, deck), hand[(int)(r * 5)]);
        EXPECT_EQ(getRandomSeed(), after);  // exactly one draw
    }
}

TEST(RandomPlayer, DrawsOnceEvenForItsLastCard) {
    RandomStrategy player;
    const int hand[] = {7};
    setRandomSeed(42);
    EXPECT_EQ(player.chooseCard(1, hand, hand, hand), 7);
    setRandomSeed(42);
    uniformRandom();
    // One step from 42 is (341082 + 28411) % 134456 = 100581. This pins the generator's formula,
    // not the player's draw, whose seed was reset above.
    EXPECT_EQ(getRandomSeed(), (std::uint32_t)((42u * 8121u + 28411u) % 134456u));
}

TEST(RandomPlayer, ReachesEveryIndexAndNoMore) {
    RandomStrategy player;
    const int hand[] = {1, 2, 3, 4};
    // Cards 1 to 4 serve as indexes, so slot 0 stays unused; the ASSERT checks in the loop keep a
    // wrong card from writing outside the array.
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
