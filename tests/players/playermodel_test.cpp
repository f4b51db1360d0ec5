#include "players/playermodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "game/random.h"
#include "players/registry.h"

namespace tarn {

namespace {

struct Known {
    std::unique_ptr<Strategy> player;
    PlayerModel model;
};

Known known(const char* name) {
    Known k;
    EXPECT_EQ(findLeagueStrategy(name, k.player), Lookup::Found) << name;
    k.model = modelOf(k.player.get());
    return k;
}

DealPosition deal(const std::vector<int>& stakes) {
    DealPosition p;
    p.cards = static_cast<int>(stakes.size());
    for (int i = 0; i < p.cards; ++i) {
        p.stakes[i] = stakes[i];
        p.first[i] = p.second[i] = i + 1;
    }
    return p;
}

// Every computer player of the league registry.
const char* const players[] = {"random", "match", "matchp1", "matchm2", "t000",  "t001",
                               "t010",   "t100",  "t101",    "t200",    "exact", "exactwin"};

}  // namespace

// Stakes 2 then 1, 1 and 2 each, against random: 2 first wins 2 and loses 1 against its 1,
// ties against its 2 (the carried 3 then lost in the last tie): 1/2. 1 first: -1/2.
TEST(PlayerModel, BestResponseToRandomByHand) {
    Known r = known("random");
    double value, cards[2];
    ASSERT_EQ(bestResponse(deal({2, 1}), *r.model.policy, &value, cards), DealStatus::Solved);
    EXPECT_DOUBLE_EQ(value, 0.5);
    EXPECT_DOUBLE_EQ(cards[0], -0.5);
    EXPECT_DOUBLE_EQ(cards[1], 0.5);
    EXPECT_FALSE(r.model.estimate);
}

// The matcher's equal-distance tie (2, 5, 9 against the stake 7) is its lower card when the
// draw is above one half: 67227 of the generator's 134456 states; the model leaves the
// generator as it was.
TEST(PlayerModel, MatchersTieAsTheGeneratorsStatesFall) {
    Known m = known("match");
    const int own[] = {2, 5, 9}, other[] = {1, 2, 3}, deck[] = {1, 1, 7};
    setRandomSeed(4242);
    double p[3];
    m.model.policy->mix(3, own, other, deck, 0, p);
    EXPECT_EQ(getRandomSeed(), 4242u);
    EXPECT_EQ(p[0], 0);
    EXPECT_DOUBLE_EQ(p[1], 67227.0 / 134456);
    EXPECT_DOUBLE_EQ(p[2], 67229.0 / 134456);
    Known t = known("t000");
    EXPECT_TRUE(t.model.estimate);
    t.model.policy->mix(3, own, other, deck, 0, p);
    EXPECT_EQ(getRandomSeed(), 4242u);
    EXPECT_NEAR(p[0] + p[1] + p[2], 1, 1e-12);
}

// Over every deal of five cards and sampled deals of seven: exact's expected points against
// every player are never below 0, never above what a best response to that player gains,
// and the best response to exact itself gains nothing.
TEST(PlayerModel, ExactNeverLosesPointsInExpectation) {
    std::vector<std::vector<int>> decks;
    std::vector<int> five = {1, 2, 3, 4, 5};
    do decks.push_back(five);
    while (std::next_permutation(five.begin(), five.end()));
    std::mt19937 gen(7);
    std::vector<int> seven = {1, 2, 3, 4, 5, 6, 7};
    for (int i = 0; i < 6; ++i) {
        std::shuffle(seven.begin(), seven.end(), gen);
        decks.push_back(seven);
    }
    Known exact = known("exact");
    for (const char* name : players) {
        Known other = known(name);
        double least = 1e9;
        for (const auto& d : decks) {
            const DealPosition p = deal(d);
            double gained, exploit;
            ASSERT_EQ(expectedPoints(p, *exact.model.policy, *other.model.policy, &gained),
                      DealStatus::Solved);
            ASSERT_EQ(bestResponse(p, *other.model.policy, &exploit, nullptr), DealStatus::Solved);
            EXPECT_LE(gained, exploit + 1e-9) << name;
            least = std::min(least, gained);
            if (std::string(name) == "exact") {
                EXPECT_NEAR(exploit, 0, 1e-9);
            }
        }
        EXPECT_GE(least, -1e-9) << name;
    }
}

// A player that cannot play the deal (its solution failed) has no best response, and no
// expected points against another: never the value of responding to a player that gave up.
TEST(PlayerModel, APlayerThatCannotPlayItsDealIsRespondedToByAnError) {
    class GivesUp : public DealPolicy {
      public:
        bool readsValues() const override { return false; }
        bool startDeal(const DealPosition&) override { return false; }
        void mix(int n, const int*, const int*, const int*, int, double* p) override {
            for (int i = 0; i < n; ++i) p[i] = i == 0;
        }
    } givesUp;
    Known r = known("random");
    double value = 0, cards[3];
    EXPECT_EQ(bestResponse(deal({2, 1, 3}), givesUp, &value, cards), DealStatus::Unsolvable);
    EXPECT_EQ(expectedPoints(deal({2, 1, 3}), *r.model.policy, givesUp, &value),
              DealStatus::Unsolvable);
    EXPECT_EQ(expectedPoints(deal({2, 1, 3}), givesUp, *r.model.policy, &value),
              DealStatus::Unsolvable);
}

}  // namespace tarn
