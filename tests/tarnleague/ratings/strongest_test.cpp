// strongest: the verdict's figures on points and on score, of leagues whose answer is known:
// exact leagues, and samples whose game pairs are all alike within each pair (so every
// resample gives the same figures) or close enough that no resample can tell.
#include "tarnleague/ratings/strongest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarnleague/ratings/resampling.h"

namespace tarn {

namespace {

// A pair's game pair, played the same from every start state: the first player wins its
// first game by the margin (45 + margin to 45) and ties the second (45 all), so it scores
// 75% and margin/2 points a game (a margin of 0: two ties).
struct Alike {
    int a, b, margin;
};

// The league of the pairs, each playing places 0 .. places-1, in the enumeration when exact
// (then 16807 copies of 8 places make every start state).
League alikeLeague(const std::vector<std::string>& players, const std::vector<Alike>& pairs,
                   int places, bool exact = false) {
    League league;
    EXPECT_EQ(startLeague(league, players, 13), LeagueStatus::Ok);
    for (int s = 0; s < (exact ? 8 : places); s++)
        for (const Alike& p : pairs)
            EXPECT_EQ(addGamePair(league, p.a, p.b, {45 + p.margin, 45}, {45, 45}, exact),
                      LeagueStatus::Ok);
    if (!exact) return league;
    League all = league;
    for (int k = 1; k < 16807; k++) EXPECT_EQ(mergeLeague(all, league), LeagueStatus::Ok);
    EXPECT_TRUE(leagueIsExact(all));
    return all;
}

LeagueVerdict verdictOf(const League& league) {
    return leagueVerdict(league, leagueRankings(league, leagueStandings(league), -1));
}

}  // namespace

// a beats b by 5 points a game and c by 2, b beats c by 1, every game pair alike: on points a
// alone is optimal and c (at -2) is the best of the rest; on score every winner takes 75%, so
// b and c are both 25 behind (b first by name). Every resample says the same: a is the
// strongest in all, its lead's interval is the lead itself.
TEST(Strongest, APlayerAheadInEveryResampleIsNamedWithItsLead) {
    League league = alikeLeague({"a", "b", "c"}, {{0, 1, 10}, {0, 2, 4}, {1, 2, 2}}, 50);
    LeagueVerdict v = verdictOf(league);
    EXPECT_FALSE(v.exact);
    EXPECT_EQ(v.resamples, Resamples);
    struct Case {
        const AimVerdict& aim;
        int over;
        double lead;
    };
    for (const Case& c : {Case{v.points, 2, 2}, Case{v.score, 1, 25}}) {
        EXPECT_TRUE(c.aim.named());
        EXPECT_EQ(c.aim.top, 0);
        EXPECT_TRUE(c.aim.partners.empty());
        EXPECT_EQ(c.aim.over, c.over);
        EXPECT_DOUBLE_EQ(c.aim.lead.value, c.lead);
        EXPECT_DOUBLE_EQ(c.aim.lead.bounds.low, c.lead);
        EXPECT_DOUBLE_EQ(c.aim.lead.bounds.high, c.lead);
        EXPECT_EQ(c.aim.share[0], 1);
        EXPECT_EQ(c.aim.share[1], 0);
    }
    EXPECT_DOUBLE_EQ(v.points.results[1].low, -5);
    EXPECT_DOUBLE_EQ(v.points.results[2].high, -2);
}

// An exact cycle, a > b by 1 point a game, b > c by 2, c > a by 3, and d beaten by everyone
// by 2: on points the mixture (2, 3, 1)/6 has b first, a and c its partners, and d 2 behind;
// on score the cycle is even (75% each way), so a, b and c are level, 25 ahead of d.
TEST(Strongest, AnExactLeagueNamesTheFirstOfItsMixtureOrWhoIsLevel) {
    League league =
        alikeLeague({"a", "b", "c", "d"},
                    {{0, 1, 2}, {1, 2, 4}, {2, 0, 6}, {0, 3, 4}, {1, 3, 4}, {2, 3, 4}}, 0, true);
    LeagueVerdict v = verdictOf(league);
    EXPECT_TRUE(v.exact);
    EXPECT_EQ(v.resamples, 0);
    EXPECT_TRUE(v.points.named());
    EXPECT_EQ(v.points.top, 1);
    EXPECT_EQ(v.points.partners, (std::vector<int>{0, 2}));
    EXPECT_EQ(v.points.over, 3);
    EXPECT_NEAR(v.points.lead.value, 2, 1e-9);
    EXPECT_FALSE(v.score.named());
    EXPECT_EQ(v.score.level, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(v.score.over, 3);
    EXPECT_NEAR(v.score.lead.value, 25, 1e-9);
    // Every game tied: everyone is level, and nobody is behind.
    LeagueVerdict tied =
        verdictOf(alikeLeague({"a", "b", "c"}, {{0, 1, 0}, {0, 2, 0}, {1, 2, 0}}, 0, true));
    EXPECT_EQ(tied.points.level, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(tied.points.over, -1);
    EXPECT_EQ(tied.score.level, (std::vector<int>{0, 1, 2}));
}

// Two players a hair apart: a wins by 10 and loses by 8 in turn, over 40 start states (a mean
// of 1 point a game pair): the resamples cannot tell them apart, and both are named so.
// Copies (a2 plays as a, against everyone, and ties a) can never be told apart: each is the
// strongest in every resample.
TEST(Strongest, PlayersTheResamplesCannotTellApartAreNamedTogether) {
    League close;
    ASSERT_EQ(startLeague(close, {"a", "b"}, 13), LeagueStatus::Ok);
    for (int s = 0; s < 40; s++)
        ASSERT_EQ(addGamePair(close, 0, 1, s % 2 == 0 ? GameScore{50, 40} : GameScore{41, 49},
                              {45, 45}, false),
                  LeagueStatus::Ok);
    LeagueVerdict v = verdictOf(close);
    EXPECT_FALSE(v.points.named());
    EXPECT_EQ(v.points.level, (std::vector<int>{0, 1}));
    EXPECT_GT(v.points.share[1], 0.05);
    EXPECT_NEAR(v.points.share[0] + v.points.share[1], 1, 0.01);
    EXPECT_LT(v.points.lead.bounds.low, 0);
    EXPECT_GT(v.points.lead.bounds.high, 0);

    League copies = alikeLeague({"a", "a2", "b"}, {{0, 1, 0}, {0, 2, 6}, {1, 2, 6}}, 20);
    LeagueVerdict c = verdictOf(copies);
    for (const AimVerdict* aim : {&c.points, &c.score}) {
        EXPECT_FALSE(aim->named());
        EXPECT_EQ(aim->level, (std::vector<int>{0, 1}));
        EXPECT_EQ(aim->share[0], 1);
        EXPECT_EQ(aim->share[1], 1);
        EXPECT_EQ(aim->over, 2);
    }
}

// A gauntlet: challenger a beats b by 3 points a game every time, loses to c by 2, and is
// level with d (wins by 10, loses by 8 in turn): its leads and their intervals say so, and
// overall it is (3 - 2 + 0.5) / 3 = 0.5 points a game ahead.
TEST(Strongest, AChallengersLeadOverEachOpponentHasItsInterval) {
    League league;
    ASSERT_EQ(startLeague(league, {"a", "b", "c", "d"}, 13), LeagueStatus::Ok);
    bool flipped = false;
    for (auto [x, y] : {std::make_pair(1, 2), {1, 3}, {2, 3}})
        findPair(league, x, y, flipped)->scheduled = false;
    for (int s = 0; s < 40; s++) {
        ASSERT_EQ(addGamePair(league, 0, 1, {51, 45}, {45, 45}, false), LeagueStatus::Ok);
        ASSERT_EQ(addGamePair(league, 0, 2, {41, 45}, {45, 45}, false), LeagueStatus::Ok);
        ASSERT_EQ(addGamePair(league, 0, 3, s % 2 == 0 ? GameScore{50, 40} : GameScore{41, 49},
                              {45, 45}, false),
                  LeagueStatus::Ok);
    }
    LeagueVerdict v = verdictOf(league);
    const ChallengerVerdict& p = v.challengerPoints;
    EXPECT_DOUBLE_EQ(p.against[1].value, 3);
    EXPECT_DOUBLE_EQ(p.against[1].bounds.low, 3);
    EXPECT_DOUBLE_EQ(p.against[2].bounds.high, -2);
    EXPECT_LT(p.against[3].bounds.low, 0);
    EXPECT_GT(p.against[3].bounds.high, 0);
    EXPECT_DOUBLE_EQ(p.overall.value, 0.5);
    EXPECT_DOUBLE_EQ(v.challengerScore.against[1].value, 25);
    EXPECT_DOUBLE_EQ(v.challengerScore.against[2].value, -25);
}

}  // namespace tarn
