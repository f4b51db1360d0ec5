/*
 * Pins down how the stake-matching player is made from a name and how it picks a card. The factory
 * test reads the offset off the made player, and the play helper sets one stake against a fixed
 * hand. Seeds are set before a choice and, in several tests, compared after it, because the number
 * of draws is part of the behaviour: one for an exact tie, none otherwise.
 */
#include "players/matchplayer.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/random.h"

namespace tarn {

// The offset is the character after p or m minus '0': 'A' gives 65 - 48 = 17 and ':' gives 10.
// Byte 0xff counts as unsigned, hence 255 - 48 = 207.
TEST(MatchFactory, AcceptsMatchAndItsOffsetForms) {
    struct Case {
        const char* name;
        bool accepted;
        int delta;
    } cases[] = {
        {"match", true, 0},     {"MATCH", true, 0},        {"Match", true, 0},
        {"matchp3", true, 3},   {"MATCHP3", true, 3},      {"matchm3", true, -3},
        {"matchM3", true, -3},  {"matchp0", true, 0},      {"matchpA", true, 17},
        {"matchm:", true, -10}, {"matchp\xff", true, 207}, {"matchp", false, 0},
        {"matchp10", false, 0}, {"mat", false, 0},         {"matchx3", false, 0},
        {"", false, 0},         {"matches", false, 0},     {"xmatch", false, 0},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Strategy> made(matchFactory.create(c.name));
        ASSERT_EQ(made != nullptr, c.accepted) << c.name;
        if (!made) continue;
        EXPECT_EQ(made->name, c.name);
        EXPECT_EQ(static_cast<MatchStrategy*>(made.get())->delta, c.delta) << c.name;
    }
}

TEST(MatchFactory, PrintsThreeHelpLines) {
    testing::internal::CaptureStderr();
    matchFactory.printHelp(stderr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "match: Match the stake as closely as possible\n"
              "matchpN: Match the stake + N\n"
              "matchmN: Match the stake - N\n");
}

// Plays the stake (placed at deck[cardsLeft-1]) against the hand 2, 5, 9.
static int play(int delta, int stake) {
    MatchStrategy player("m", delta);
    const int hand[] = {2, 5, 9};
    const int deck[] = {1, 1, stake};
    return player.chooseCard(3, hand, hand, deck);
}

// The target is stake plus delta: 6 + 2 = 8 picks 9, and a target below the hand, such as 1 - 9 =
// -8, picks its lowest card.
TEST(MatchPlayer, PlaysTheCardNearestToTheTarget) {
    struct Case {
        int delta, stake, card;
    } cases[] = {{0, 5, 5},  {0, 6, 5},  {0, 12, 9}, {-3, 4, 2}, {2, 6, 9},
                 {-9, 1, 2}, {9, 20, 9}, {0, 3, 2},  {0, 8, 9}};
    for (const auto& c : cases) {
        setRandomSeed(77);
        EXPECT_EQ(play(c.delta, c.stake), c.card) << c.delta << " " << c.stake;
        EXPECT_EQ(getRandomSeed(), 77u) << "no draw without a tie";
    }
}

TEST(MatchPlayer, BreaksAnExactTieWithOneDraw) {
    // Stake 7 lies 2 above 5 and 2 below 9: above 0.5 plays the lower card.
    for (std::uint32_t seed = 0; seed < 50; seed++) {
        setRandomSeed(seed);
        // Takes the draw in advance to predict the card and the state after it; the seed is then
        // reset so that play gets the same draw.
        double r = uniformRandom();
        std::uint32_t after = getRandomSeed();
        setRandomSeed(seed);
        EXPECT_EQ(play(0, 7), r > 0.5 ? 5 : 9);
        EXPECT_EQ(getRandomSeed(), after);
    }
}

TEST(MatchPlayer, ADrawOfExactlyOneHalfPlaysTheUpperCard) {
    // A state of 67228 draws exactly 0.5; find the state that leads to it.
    std::uint32_t before = 0;
    // States are remainders modulo 134456, so the loop covers them all. 67228 / 134456 is 0.5,
    // which is not above 0.5 and so plays 9.
    for (; before < 134456; before++) {
        if ((before * 8121u + 28411u) % 134456u == 67228u) break;
    }
    ASSERT_LT(before, 134456u);
    setRandomSeed(before);
    EXPECT_EQ(play(0, 7), 9);
}

TEST(MatchPlayer, ReturnsItsLastCardWithoutDrawing) {
    MatchStrategy player("match", 0);
    const int hand[] = {4};
    const int deck[] = {7};
    setRandomSeed(5);
    EXPECT_EQ(player.chooseCard(1, hand, hand, deck), 4);
    EXPECT_EQ(getRandomSeed(), 5u);
}

}  // namespace tarn
