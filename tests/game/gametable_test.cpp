// The table of games by start state: each state's game found again whatever order the states
// come back in, before and after the places of out-of-turn finds are made.
#include "game/gametable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace tarn {

namespace {

// A game whose fields are all told apart by its start state.
KeptGame gameFrom(std::uint32_t start) {
    KeptGame g = {};
    g.start = start;
    g.end = (start * 7 + 3) % RandomStates;
    g.scoreA = (std::int32_t)start % 91;
    g.scoreB = -(std::int32_t)(start % 89);
    g.recordEnd = start * 2;
    for (int k = 0; k < Suitsize; k++) {
        g.cardA[k] = (std::int8_t)((start + k) % 127);
        g.cardB[k] = (std::int8_t)(-(int)((start * 3 + k) % 128));
    }
    return g;
}

void expectGameFrom(const KeptGame* found, std::uint32_t start) {
    ASSERT_NE(found, nullptr) << start;
    KeptGame want = gameFrom(start);
    EXPECT_EQ(std::memcmp(found, &want, sizeof want), 0) << start;
}

TEST(GameTable, FindsEachGameInTurnAndOutOfTurn) {
    auto table = std::make_unique<GameTable>();
    const std::uint32_t states[] = {5, 0, RandomStates - 1, 64, 63, 1000, 77};
    EXPECT_EQ(table->find(5), nullptr);
    for (std::uint32_t s : states) EXPECT_TRUE(table->keep(gameFrom(s)));
    EXPECT_EQ(table->size(), 7u);
    // In the order kept, then from the middle, in turn and out of it, and once more after
    // a game kept later (the places are made by now).
    for (std::uint32_t s : states) expectGameFrom(table->find(s), s);
    for (std::uint32_t s : {64u, 63u, 1000u, 5u, 77u, 0u, 77u}) expectGameFrom(table->find(s), s);
    EXPECT_TRUE(table->keep(gameFrom(9)));
    for (std::uint32_t s : {9u, 1000u, 9u, 5u}) expectGameFrom(table->find(s), s);
    for (std::uint32_t s : {1u, 6u, 62u, 65u, RandomStates - 2, RandomStates, 0xffffffffu})
        EXPECT_EQ(table->find(s), nullptr) << s;
}

TEST(GameTable, KeepsAStateOnceAndOnlyStatesOfTheGenerator) {
    auto table = std::make_unique<GameTable>();
    EXPECT_TRUE(table->keep(gameFrom(12)));
    KeptGame again = gameFrom(12);
    again.scoreA = 1;
    EXPECT_FALSE(table->keep(again));
    for (std::uint32_t s : {RandomStates, RandomStates + 1, 0xffffffffu}) {
        KeptGame g = gameFrom(0);
        g.start = s;
        EXPECT_FALSE(table->keep(g)) << s;
    }
    EXPECT_EQ(table->size(), 1u);
    expectGameFrom(table->find(12), 12);
}

}  // namespace

}  // namespace tarn
