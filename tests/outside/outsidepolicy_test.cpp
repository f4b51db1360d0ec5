#include "outside/outsidepolicy.h"

#include <gtest/gtest.h>

#include <memory>

#include "players/playermodel.h"
#include "players/registry.h"

namespace tarn {

namespace {

EngineDefinition fake(const char* mode) {
    EngineDefinition d;
    d.name = "fake";
    d.program = FAKEPLAYER_BINARY;
    d.args = {mode};
    return d;
}

}  // namespace

// The best response to an outside player that plays random's rule and says so in mix is the
// best response to the built-in random player, whether its mix is asked once per interleaving
// of the hands or at every state; one that does not answer mix is not modelled.
TEST(OutsidePolicy, TheBestResponseToRandomsRuleIsTheBuiltInPlayers) {
    DealPosition p;
    p.cards = 6;
    const int stakes[] = {3, 6, 1, 5, 2, 4}, first[] = {1, 2, 4, 5, 6, 9},
              second[] = {1, 3, 4, 5, 7, 8};
    for (int i = 0; i < 6; i++)
        p.stakes[i] = stakes[i], p.first[i] = first[i], p.second[i] = second[i];
    p.carry = 2;
    std::unique_ptr<Strategy> random;
    findLeagueStrategy("random", random);
    PlayerModel model = modelOf(random.get());
    double expected = 0, expectedCards[Suitsize] = {};
    ASSERT_EQ(bestResponse(p, *model.policy, &expected, expectedCards), DealStatus::Solved);
    for (const char* mode : {"random", "values"}) {
        OutsidePlayer player(fake(mode), ErrorFile());
        StartFailure failure;
        ASSERT_TRUE(player.start(failure));
        OutsidePolicy policy(player);
        EXPECT_EQ(policy.readsValues(), std::string(mode) == "values");
        double value = 0, cards[Suitsize] = {};
        ASSERT_EQ(bestResponse(p, policy, &value, cards), DealStatus::Solved);
        EXPECT_TRUE(policy.answered());
        EXPECT_NEAR(value, expected, 1e-12) << mode;
        for (int i = 0; i < 6; i++) EXPECT_NEAR(cards[i], expectedCards[i], 1e-12) << mode << i;
    }
    OutsidePlayer silent(fake("nomix"), ErrorFile());
    OutsidePolicy policy(silent);
    double value = 0, cards[Suitsize] = {};
    bestResponse(p, policy, &value, cards);
    EXPECT_FALSE(policy.answered());
}

}  // namespace tarn
