// standings: every player against the whole field, best first.
#include "tarnleague/ratings/standings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn {

namespace {

// One game pair: the two players (indexes) and both games' final scores from the first's side.
struct PlayedPair {
    int a, b;
    GameScore first, second;
};

League leagueOf(const std::vector<std::string>& players, const std::vector<PlayedPair>& played) {
    League league;
    EXPECT_EQ(startLeague(league, players, 13), LeagueStatus::Ok);
    for (const PlayedPair& p : played)
        EXPECT_EQ(addGamePair(league, p.a, p.b, p.first, p.second, false), LeagueStatus::Ok);
    return league;
}

// Player a's league against b and c over four start states each: at every even place a wins
// a game 50-40 and ties the other (3 half points of 4, a difference of 10), at every odd one
// it ties both (2 half points, 0). Against c it plays the same places (alike), the other
// pattern at them (opposed), four places of its own (apart), or the same without the places
// being kept (unkept: tallies alone, as the units of every start state keep them). b and c
// tie every game.
enum class Places { Alike, Opposed, Apart, Unkept };

League correlatedLeague(Places places) {
    League league;
    EXPECT_EQ(startLeague(league, {"a", "b", "c"}, 13), LeagueStatus::Ok);
    const GameScore win{50, 40}, tie{45, 45};
    for (long long k = 0; k < 4; k++) {
        bool even = k % 2 == 0, other = places == Places::Opposed ? !even : even;
        long long atC = places == Places::Apart ? k + 4 : k;
        if (places == Places::Unkept) {
            bool flipped = false;
            addTally(findPair(league, 0, 1, flipped)->tally, gamePairTally(even ? win : tie, tie));
            addTally(findPair(league, 0, 2, flipped)->tally, gamePairTally(even ? win : tie, tie));
            addTally(findPair(league, 1, 2, flipped)->tally, gamePairTally(tie, tie));
            continue;
        }
        EXPECT_EQ(addGamePair(league, 0, 1, even ? win : tie, tie, false, k), LeagueStatus::Ok);
        EXPECT_EQ(addGamePair(league, 0, 2, other ? win : tie, tie, false, atC), LeagueStatus::Ok);
        EXPECT_EQ(addGamePair(league, 2, 1, tie, tie, false, k), LeagueStatus::Ok);
    }
    return league;
}

}  // namespace

// Equal scores per game stand by name, whatever the totals; players without games come last.
// zed and amy win a game each (1 point each of 2 games); zed and cat take 1 point of each of
// their 2 pairs: zed 3 of 6, cat 2 of 4, amy 1 of 2 games, all 50 %. bob and dan play nothing.
TEST(Standings, StandingsOrderIsScorePerGameThenName) {
    League league = leagueOf(
        {"zed", "dan", "amy", "cat", "bob"},
        {{0, 2, {50, 40}, {40, 50}}, {0, 3, {45, 45}, {45, 45}}, {3, 0, {60, 30}, {30, 60}}});
    std::vector<std::string> names;
    for (const Standing& s : leagueStandings(league)) names.push_back(league.players[s.player]);
    EXPECT_EQ(names, (std::vector<std::string>{"amy", "cat", "zed", "bob", "dan"}));
    // Higher score per game stands above a larger total.
    ASSERT_EQ(addGamePair(league, 1, 4, {50, 40}, {45, 45}, false), LeagueStatus::Ok);
    names.clear();
    for (const Standing& s : leagueStandings(league)) names.push_back(league.players[s.player]);
    EXPECT_EQ(names, (std::vector<std::string>{"dan", "amy", "cat", "zed", "bob"}));
}

// a's field: 8 game pairs of score x = 3/4 or 1/2 (mean 0.625) and difference 10 or 0 (mean
// 5). As independent samples: variances 0.125^2 = 0.015625 and 5^2 = 25. From start states
// played alike by both pairs, each state's residuals add up (+-0.25 and +-10): 4 x 0.0625 / 8
// = 0.03125 and 4 x 100 / 8 = 50, twice as much. Opposed, they cancel to 0; a state of its own
// for every game pair, or no places kept, gives the game pairs' own. b, seen from its own side
// (x = 1/4 or 1/2 against a, 1/2 against c at a's places 0 to 3: mean 0.4375), has residuals
// -0.1875 or 0.0625 against a and 0.0625 against c: 0.09375 / 8 = 0.01171875 as independent
// samples, while its states sum to -+0.125, 4 x 0.015625 / 8 = 0.0078125, wherever its places
// are kept.
TEST(Standings, TheFieldsSpreadTakesTheStartStatesAsSamplesWhereTheyAreKept) {
    struct Case {
        const char* name;
        Places places;
        double scoreVariance, diffVariance;  // a's
        double otherScoreVariance;           // b's
    };
    const std::vector<Case> cases = {
        {"alike", Places::Alike, 0.03125, 50, 0.0078125},
        {"opposed", Places::Opposed, 0, 0, 0.0078125},
        {"apart", Places::Apart, 0.015625, 25, 0.0078125},
        {"unkept", Places::Unkept, 0.015625, 25, 0.01171875},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        League league = correlatedLeague(c.places);
        std::vector<Standing> order = leagueStandings(league);
        ASSERT_EQ(order[0].player, 0);
        Spread a = fieldSpread(league, order[0]), alone = tallySpread(order[0].tally);
        EXPECT_EQ(a.score.pairs, 8);
        EXPECT_DOUBLE_EQ(a.score.mean, 0.625);
        EXPECT_DOUBLE_EQ(a.diffMean, 5);
        EXPECT_DOUBLE_EQ(alone.score.variance, 0.015625);
        EXPECT_DOUBLE_EQ(alone.diffVariance, 25);
        EXPECT_NEAR(a.score.variance, c.scoreVariance, 1e-15);
        EXPECT_NEAR(a.diffVariance, c.diffVariance, 1e-12);
        const Standing& b = order[1].player == 1 ? order[1] : order[2];
        EXPECT_NEAR(fieldSpread(league, b).score.variance, c.otherScoreVariance, 1e-15);
    }
}

}  // namespace tarn
