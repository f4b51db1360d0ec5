// A game set against the exact solution of its deal: each turn's parts make up what the turn
// changed, the game's parts its result, and the luck of a turn is nothing on average when both
// sides play optimally.
#include "tarnsolve/gamereview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/engine.h"
#include "game/random.h"
#include "players/registry.h"

namespace tarn {

namespace {

// What the parts of a review may miss by: the sums of a dozen solved values.
constexpr double PartsTolerance = 1e-9;

// Plays one game from a random state between two players of the league registry, noting
// their cards, and gives it as the log would hold it: all its turns, or its first `turns`.
DealtGame playedGame(const char* a, const char* b, int cards, std::uint32_t state, int turns) {
    struct Cards : GameObserver {
        std::vector<int> a, b;
        void moveMade(int x, int y) override { a.push_back(x), b.push_back(y); }
    } logged;
    std::unique_ptr<Strategy> playerA = leagueStrategies.create(a);
    std::unique_ptr<Strategy> playerB = leagueStrategies.create(b);
    setRandomSeed(state);
    Game game;
    game.size = cards;
    playGame(game, playerA.get(), playerB.get(), &logged);
    logged.a.resize((size_t)std::min(turns, cards));
    logged.b.resize((size_t)std::min(turns, cards));
    return dealLoggedGame(cards, state, logged.a, logged.b);
}

// What a turn won for A under the objective: the stake with its carry to the higher card.
int pointsOf(const TurnReview& t) {
    const int stake = t.stake + t.carry;
    return t.cardA > t.cardB ? stake : t.cardB > t.cardA ? -stake : 0;
}

}  // namespace

TEST(GameReview, PartsAddUpOnEveryTurnAndToEveryGamesResult) {
    struct Case {
        const char* a;
        const char* b;
        int cards;
        std::uint32_t state;
        int turns;  // logged; fewer than cards for a game cut short
    };
    const std::vector<Case> cases = {
        {"random", "random", 5, 7, 5},    {"t000", "match", 7, 99, 7},
        {"exact", "random", 6, 1234, 6},  {"matchp1", "exact", 8, 55, 8},
        {"t010", "t100", 9, 31337, 9},    {"random", "matchm2", 13, 4242, 13},
        {"exact", "exact", 10, 8, 10},    {"random", "t001", 7, 600, 3},
        {"match", "random", 13, 777, 11}, {"random", "random", 1, 3, 1},
    };
    for (DealObjective objective : {DealObjective::Points, DealObjective::Win}) {
        for (const Case& c : cases) {
            if (objective == DealObjective::Win && c.cards > 10) continue;  // seconds a deal
            SCOPED_TRACE(std::string(c.a) + " " + c.b + " " + std::to_string(c.cards) + " from " +
                         std::to_string(c.state) +
                         (objective == DealObjective::Win ? ", win" : ", points"));
            const DealtGame game = playedGame(c.a, c.b, c.cards, c.state, c.turns);
            const GameReview r = reviewGame(game, c.cards, objective);
            ASSERT_EQ(r.status, DealStatus::Solved);
            ASSERT_EQ(r.turns.size(), (size_t)c.turns);
            EXPECT_EQ(r.finished, c.turns == c.cards);
            const bool points = objective == DealObjective::Points;
            // Each turn: what it won, and the value of the position after it (the next turn's,
            // or the rest), less the value before it, is -(A gave up) + (B gave up) + luck.
            for (size_t t = 0; t < r.turns.size(); ++t) {
                const TurnReview& turn = r.turns[t];
                const double after = t + 1 < r.turns.size() ? r.turns[t + 1].value : r.rest;
                const double change = (points ? pointsOf(turn) : 0) + after - turn.value;
                EXPECT_NEAR(change, -turn.gaveUpA + turn.gaveUpB + turn.luck, PartsTolerance)
                    << "turn " << t + 1;
                EXPECT_GT(turn.gaveUpA, -PartsTolerance);
                EXPECT_GT(turn.gaveUpB, -PartsTolerance);
            }
            // The game: its result, from the logged score, is the sum of its parts.
            const int lead = r.scoreA - r.scoreB;
            const double result = !r.finished ? (points ? lead : 0) + r.rest
                                  : points    ? lead
                                              : (lead > 0) + 0.5 * (lead == 0);
            EXPECT_NEAR(r.result, result, PartsTolerance);
            EXPECT_NEAR(r.result, r.dealValue - r.gaveUpA + r.gaveUpB + r.luck, PartsTolerance);
            EXPECT_EQ(r.dealValue, r.turns[0].value);
        }
    }
}

// Every pair of first cards of a deal: the luck of the pair, weighted by both optimal mixes,
// is nothing, and so is what each side gives up by playing its optimal cards.
TEST(GameReview, LuckIsNothingOnAverageUnderOptimalPlay) {
    const int cards = 5;
    const DealtGame dealt = playedGame("random", "random", cards, 2718, 1);
    const int* hand = dealt.turns[0].handA;
    std::vector<std::vector<GameReview>> pairs(cards);
    for (int a = 0; a < cards; ++a)
        for (int b = 0; b < cards; ++b)
            pairs[a].push_back(
                reviewGame(dealLoggedGame(cards, 2718, {hand[a]}, {dealt.turns[0].handB[b]}), cards,
                           DealObjective::Points));
    const TurnReview& any = pairs[0][0].turns[0];
    double expected = 0;
    for (int a = 0; a < cards; ++a)
        for (int b = 0; b < cards; ++b) {
            const TurnReview& t = pairs[a][b].turns[0];
            expected += any.mixA[a] * any.mixB[b] * t.luck;
            EXPECT_TRUE(any.mixA[a] <= SupportTolerance || std::fabs(t.gaveUpA) < PartsTolerance);
            EXPECT_TRUE(any.mixB[b] <= SupportTolerance || std::fabs(t.gaveUpB) < PartsTolerance);
        }
    EXPECT_NEAR(expected, 0, PartsTolerance);
}

}  // namespace tarn
