#include "players/exactplayer.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/random.h"
#include "players/registry.h"

namespace tarn {

namespace {

// A seed whose next draw lies in [low, high).
std::uint32_t seedDrawing(double low, double high) {
    for (std::uint32_t s = 0;; ++s)
        if (randomStateAfter(s) / 134456.0 >= low && randomStateAfter(s) / 134456.0 < high)
            return s;
}

}  // namespace

// The players are the league's: tarn's own lookup and listing do not know them.
TEST(ExactPlayer, OfferedByTheLeagueRegistryOnly) {
    for (const char* name : {"exact", "EXACT", "exactwin", "ExactWin"}) {
        std::unique_ptr<Strategy> found;
        EXPECT_EQ(findStrategy(name, found), Lookup::Unknown) << name;
        ASSERT_EQ(findLeagueStrategy(name, found), Lookup::Found) << name;
        EXPECT_FALSE(found->isInteractive());
    }
    for (const char* name : {"exac", "exacts", "exactw"}) {
        std::unique_ptr<Strategy> found;
        EXPECT_EQ(findLeagueStrategy(name, found), Lookup::Unknown) << name;
    }
    std::unique_ptr<Strategy> found;
    ASSERT_EQ(findLeagueStrategy("t000", found), Lookup::Found);
}

// Stakes 4 then 5, hands 1, 3 against 2, 3: the equilibrium plays 1 with 8/13 and 3 with
// 5/13, one draw a turn; the position with one card left still takes one draw.
TEST(ExactPlayer, DrawsItsCardFromTheEquilibriumMix) {
    const int mine[] = {1, 3}, other[] = {2, 3}, deck[] = {5, 4};
    struct Case {
        double low, high;
        int card;
    } cases[] = {{0, 8.0 / 13 - 1e-6, 1}, {8.0 / 13 + 1e-6, 1, 3}};
    for (const Case& c : cases) {
        std::unique_ptr<Strategy> exact(exactFactory.create("exact"));
        setRandomSeed(seedDrawing(c.low, c.high));
        const std::uint32_t after = randomStateAfter(getRandomSeed());
        EXPECT_EQ(exact->chooseCard(2, mine, other, deck), c.card);
        EXPECT_EQ(getRandomSeed(), after);
    }
    std::unique_ptr<Strategy> exact(exactFactory.create("exact"));
    const int last[] = {7}, theirs[] = {2}, stake[] = {3};
    const std::uint32_t after = randomStateAfter(getRandomSeed());
    EXPECT_EQ(exact->chooseCard(1, last, theirs, stake), 7);
    EXPECT_EQ(getRandomSeed(), after);
}

// Stakes 3, 1, 6 with 1, 4, 5 against 2, 3, 5: 4 first whatever the draw; then, the other
// side having played 3, the state 1, 5 against 2, 5 with stakes 1, 6 is [[-1, 5], [-5, -7]]
// (rows 1, 5, columns 2, 5): a saddle at 1 against 2.
TEST(ExactPlayer, FollowsTheGameThroughItsTable) {
    std::unique_ptr<Strategy> exact(exactFactory.create("exact"));
    const int mine[] = {1, 4, 5}, other[] = {2, 3, 5}, deck[] = {6, 1, 3};
    for (double r : {0.01, 0.99}) {
        setRandomSeed(seedDrawing(r, r + 0.01));
        EXPECT_EQ(exact->chooseCard(3, mine, other, deck), 4);
    }
    exact->observeRound(4, 3, 3, 0);
    const int mine2[] = {1, 5}, other2[] = {2, 5}, deck2[] = {6, 1};
    EXPECT_EQ(exact->chooseCard(2, mine2, other2, deck2), 1);
    EXPECT_TRUE(exact->gameOver(2, 6));
}

// To win with stakes 4 and 5 left and 1, 3 against 2, 3: level, 1 is a sure loss as well as
// 3 ([[-1, 1], [-1, -1]], a saddle at 1 against 2); ahead by 4 the game is [[0, 1], [1, -1]],
// which plays 1 with 2/3 and 3 with 1/3.
TEST(ExactPlayer, ExactWinPlaysForTheWinFromTheScore) {
    const int mine[] = {1, 3}, other[] = {2, 3}, deck[] = {5, 4};
    const std::uint32_t seed = seedDrawing(0.70, 0.72);
    std::unique_ptr<Strategy> level(exactWinFactory.create("exactwin"));
    setRandomSeed(seed);
    EXPECT_EQ(level->chooseCard(2, mine, other, deck), 1);
    std::unique_ptr<Strategy> ahead(exactWinFactory.create("exactwin"));
    ahead->observeRound(9, 5, 4, 0);  // the lead of 4 as an earlier turn reports it
    setRandomSeed(seed);
    EXPECT_EQ(ahead->chooseCard(2, mine, other, deck), 3);
}

}  // namespace tarn
