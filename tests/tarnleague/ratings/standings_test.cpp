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

}  // namespace tarn
