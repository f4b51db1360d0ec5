// verdict: the lines that open the report, in the cases whose wording matters: every game
// tied, the two aims apart, a copy of an optimal player, a sample that cannot tell, a
// gauntlet and two players.
#include "tarnleague/report/verdict.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/table.h"
#include "base/text.h"

namespace tarn {

namespace {

// A pair's game pair, the same from every start state: the first player's two games against
// the second, from its side.
struct Alike {
    int a, b;
    GameScore first, second;
};

// The league of the pairs, each playing places 0 .. places-1 of a sample, or (exact) every
// start state: 16807 copies of 8 places in the enumeration.
League alikeLeague(const std::vector<std::string>& players, const std::vector<Alike>& pairs,
                   int places, bool exact = false) {
    League league;
    EXPECT_EQ(startLeague(league, players, 13), LeagueStatus::Ok);
    for (int s = 0; s < (exact ? 8 : places); s++)
        for (const Alike& p : pairs)
            EXPECT_EQ(addGamePair(league, p.a, p.b, p.first, p.second, exact), LeagueStatus::Ok);
    if (!exact) return league;
    League all = league;
    for (int k = 1; k < 16807; k++) EXPECT_EQ(mergeLeague(all, league), LeagueStatus::Ok);
    return all;
}

LeagueVerdict figuresOf(const League& league) {
    return leagueVerdict(league, leagueRankings(league, leagueStandings(league), -1));
}

// The verdict block as the report prints it, of the league's figures or of others given.
std::string verdictOf(const League& league, const LeagueVerdict* given = nullptr) {
    std::vector<Standing> order = leagueStandings(league);
    Rankings r = leagueRankings(league, order, -1);
    LeagueVerdict v = given != nullptr ? *given : leagueVerdict(league, r);
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return "(no temporary file)";
    printVerdict(league, order, r, v, file);
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text += (char)c;
    std::fclose(file);
    return text;
}

const std::string exactLine = "The figures are exact: every pair played all 134456 start states.\n";
const GameScore tie = {45, 45};

}  // namespace

// Every game tied: nobody is strongest, on either aim; all four are level (listed by name, as
// the equilibrium's even weights leave them), and nothing else is said of them.
TEST(Verdict, EveryGameTiedLeavesEveryoneLevel) {
    std::vector<Alike> pairs;
    for (int a = 0; a < 4; a++)
        for (int b = a + 1; b < 4; b++) pairs.push_back({a, b, tie, tie});
    EXPECT_EQ(verdictOf(alikeLeague({"random", "match", "t000", "exact"}, pairs, 0, true)),
              "Strongest on points: none alone: exact, match, random and t000 are level.\n"
              "Strongest on score, the chance of winning: none alone: exact, match, random and "
              "t000 are level.\n" +
                  exactLine + "\n");
}

// The aims apart: a wins a game by 30 and loses three by 2 against b, in every two start
// states (+6 points a game, but a score of 25%); both beat c by a point in every game. On
// points a is strongest, c the best of the rest a point a game behind; on score b, with a 25
// percentage points behind (50 (1 - 3) / 4). The verdict says which table answers which.
TEST(Verdict, TheTwoAimsEachNameTheirOwnStrongest) {
    std::vector<Alike> pairs = {{0, 2, {46, 45}, {46, 45}}, {1, 2, {46, 45}, {46, 45}}};
    League league;
    ASSERT_EQ(startLeague(league, {"a", "b", "c"}, 13), LeagueStatus::Ok);
    for (int s = 0; s < 8; s++) {
        for (const Alike& p : pairs)
            ASSERT_EQ(addGamePair(league, p.a, p.b, p.first, p.second, true), LeagueStatus::Ok);
        GameScore first = s % 2 == 0 ? GameScore{75, 45} : GameScore{45, 47};
        ASSERT_EQ(addGamePair(league, 0, 1, first, {45, 47}, true), LeagueStatus::Ok);
    }
    League all = league;
    for (int k = 1; k < 16807; k++) ASSERT_EQ(mergeLeague(all, league), LeagueStatus::Ok);
    EXPECT_EQ(verdictOf(all),
              "Strongest on points: a, whom nobody beats; 1.00 points a game ahead of c.\n"
              "Strongest on score, the chance of winning: b, whom nobody beats; 25.0 percentage "
              "points of score ahead of a.\n"
              "Points and score part ways: the first equilibrium table below answers on points; "
              "the second, and the standings' Elo and score %, on score.\n" +
                  exactLine + "\n");
}

// Every mixture of a and b is optimal (they tie; a beats c by 1 point a game and d by 3, b
// beats c by 3 and d by 1): the even one leaves c and d level, 2 points a game behind. A copy
// of a (a2: as a against everyone, tying a) joins a's share instead of pulling the mixture:
// c and d stay level, 2 behind, and the copy is level with a and b at the top. Every
// resample of these game pairs is alike, so each of the strongest is so in all of them.
TEST(Verdict, ACopyOfAnOptimalPlayerMovesNobody) {
    auto ahead = [](int margin) { return GameScore{45 + 2 * margin, 45}; };
    std::vector<Alike> pairs = {{0, 1, tie, tie},      {0, 2, ahead(1), tie}, {0, 3, ahead(3), tie},
                                {1, 2, ahead(3), tie}, {1, 3, ahead(1), tie}, {2, 3, tie, tie}};
    std::vector<Alike> copied = pairs;
    for (Alike p : pairs)
        if (p.a == 0) copied.push_back({4, p.b, p.first, p.second});
    copied.push_back({0, 4, tie, tie});
    auto lines = [](const std::string& top, const std::string& shares, int all) {
        std::string both =
            "cannot tell " + top + " apart (the strongest in " + shares + " of 2000 resamples).\n";
        return "Strongest on points: " + both +
               "Strongest on score, the chance of winning: " + both +
               format(
                   "The figures rest on a sample: 20 game pairs per pair, %d game pairs in "
                   "all, of the 134456 start states.\n\n",
                   all);
    };
    League plain = alikeLeague({"a", "b", "c", "d"}, pairs, 20);
    League withCopy = alikeLeague({"a", "b", "c", "d", "a2"}, copied, 20);
    EXPECT_EQ(verdictOf(plain), lines("a and b", "100.0% and 100.0%", 120));
    EXPECT_EQ(verdictOf(withCopy), lines("a, a2 and b", "100.0%, 100.0% and 100.0%", 200));
    LeagueVerdict before = figuresOf(plain), after = figuresOf(withCopy);
    for (int p : {2, 3}) {
        EXPECT_DOUBLE_EQ(after.points.results[p].low, -2);
        EXPECT_DOUBLE_EQ(after.points.results[p].low, before.points.results[p].low);
        EXPECT_DOUBLE_EQ(after.score.results[p].high, before.score.results[p].high);
    }
}

// A sample that shows its answer in every resample names it, with the share and the lead's
// interval (here the lead itself: every game pair of a pair alike). One whose resamples
// disagree names the players it cannot tell apart with their shares; a gauntlet's challenger
// gets its lead over all its opponents with the interval, and whom it beats by the intervals.
TEST(Verdict, ASampleSaysHowSureItIs) {
    auto ahead = [](int margin) { return GameScore{45 + 2 * margin, 45}; };
    League named = alikeLeague(
        {"a", "b", "c"}, {{0, 1, ahead(5), tie}, {0, 2, ahead(2), tie}, {1, 2, ahead(1), tie}}, 30);
    EXPECT_EQ(verdictOf(named),
              "Strongest on points: a, in 100.0% of 2000 resamples; 2.00 (2.00 to 2.00) points a "
              "game ahead of c.\nStrongest on score, the chance of winning: a, in 100.0% of 2000 "
              "resamples; 25.0 (25.0 to 25.0) percentage points of score ahead of b.\nThe "
              "figures rest on a sample: 30 game pairs per pair, 90 game pairs in all, of the "
              "134456 start states.\n\n");

    League close;
    ASSERT_EQ(startLeague(close, {"a", "b"}, 13), LeagueStatus::Ok);
    for (int s = 0; s < 40; s++)
        ASSERT_EQ(addGamePair(close, 0, 1, s % 2 == 0 ? GameScore{50, 40} : GameScore{41, 49}, tie,
                              false),
                  LeagueStatus::Ok);
    LeagueVerdict v = figuresOf(close);
    auto untold = [&](const AimVerdict& aim) {
        return "cannot tell a and b apart (the stronger in " + fixed(100 * aim.share[0], 1) +
               "% and " + fixed(100 * aim.share[1], 1) + "% of 2000 resamples).\n";
    };
    EXPECT_EQ(verdictOf(close), "Stronger on points: " + untold(v.points) +
                                    "Stronger on score, the chance of winning: " + untold(v.score) +
                                    "The figures rest on a sample: 40 game pairs of the 134456 "
                                    "start states.\n\n");

    League gauntlet;
    ASSERT_EQ(startLeague(gauntlet, {"a", "b", "c", "d"}, 13), LeagueStatus::Ok);
    bool flipped = false;
    for (auto [x, y] : {std::make_pair(1, 2), {1, 3}, {2, 3}})
        findPair(gauntlet, x, y, flipped)->scheduled = false;
    for (int s = 0; s < 40; s++) {
        ASSERT_EQ(addGamePair(gauntlet, 0, 1, ahead(3), tie, false), LeagueStatus::Ok);
        ASSERT_EQ(addGamePair(gauntlet, 0, 2, {41, 45}, tie, false), LeagueStatus::Ok);
        ASSERT_EQ(addGamePair(gauntlet, 0, 3, s % 2 == 0 ? GameScore{50, 40} : GameScore{41, 49},
                              tie, false),
                  LeagueStatus::Ok);
    }
    LeagueVerdict g = figuresOf(gauntlet);
    auto interval = [](const Lead& lead, double shift, int decimals) {
        return fixed(lead.value + shift, decimals) + " (" +
               fixed(lead.bounds.low + shift, decimals) + " to " +
               fixed(lead.bounds.high + shift, decimals) + ")";
    };
    std::string text = verdictOf(gauntlet);
    EXPECT_EQ(text.substr(0, text.find("The figures")),
              "Challenger a on points: " + interval(g.challengerPoints.overall, 0, 2) +
                  " points a game against 3 opponents; it beats b, loses to c and is level with "
                  "d, by the 95% intervals of 2000 resamples.\nChallenger a on score, the chance "
                  "of winning: " +
                  interval(g.challengerScore.overall, 50, 1) +
                  "% against 3 opponents; it beats b, loses to c and is level with d, by the 95% "
                  "intervals of 2000 resamples.\n");
}

// When the first is the strongest in nearly every resample and only its lead over the best
// of the rest reaches 0 (that player joins the mixture in some resamples), the line says so
// rather than give shares alone. The figures are set by hand, on a league of three players.
TEST(Verdict, AFirstWithoutAMarginIsSaidToBeSo) {
    League league;
    ASSERT_EQ(startLeague(league, {"exact", "t000", "random"}, 13), LeagueStatus::Ok);
    for (int s = 0; s < 4; s++)
        for (auto [a, b] : {std::make_pair(0, 1), {0, 2}, {1, 2}})
            ASSERT_EQ(addGamePair(league, a, b, {50, 40}, {45, 45}, false), LeagueStatus::Ok);
    LeagueVerdict v = figuresOf(league);
    for (AimVerdict* aim : {&v.points, &v.score}) {
        aim->level = {0, 1};
        aim->share = {1, 0, 0};
        aim->over = 1;
        aim->lead = {0.06, {0, 2.19}, 0.9};
    }
    std::string text = verdictOf(league, &v);
    EXPECT_EQ(text.substr(0, text.find("The figures")),
              "Strongest on points: cannot tell exact and t000 apart: exact is the strongest in "
              "100.0% of 2000 resamples, but only 0.06 (0.00 to 2.19) points a game ahead of "
              "t000.\nStrongest on score, the chance of winning: cannot tell exact and t000 apart: "
              "exact is the strongest in 100.0% of 2000 resamples, but only 0.1 (0.0 to 2.2) "
              "percentage points of score ahead of t000.\n");
}

// A sample whose game pairs are not all known by start state (here the same start states
// counted twice, as results of an older tarnleague would leave it knowing none) is not
// resampled: its lines say so and give the figures of its games, and the basis says why.
TEST(Verdict, ASampleThatCannotBeResampledSaysSo) {
    League league = alikeLeague({"a", "b"}, {{0, 1, {50, 40}, tie}}, 10), twice = league;
    ASSERT_EQ(mergeLeague(twice, league), LeagueStatus::Ok);
    EXPECT_EQ(verdictOf(twice),
              "Stronger on points, without intervals: a, 5.00 points a game ahead of b.\n"
              "Stronger on score, the chance of winning, without intervals: a, 25.0 percentage "
              "points of score ahead of b.\n"
              "The figures rest on a sample: 20 game pairs of the 134456 start states. They are "
              "not resampled: these results do not keep each game pair (a league of every start "
              "state, or results of an older tarnleague).\n\n");
}

// Part of a league of every start state (its other units not yet played or merged) is the
// enumeration's first states in order: its basis says so and never calls it a sample.
TEST(Verdict, PartOfTheEnumerationIsNoSample) {
    League part;
    ASSERT_EQ(startLeague(part, {"a", "b", "c"}, 13), LeagueStatus::Ok);
    for (int s = 0; s < 8; s++)
        for (auto [a, b] : {std::make_pair(0, 1), {0, 2}, {1, 2}})
            ASSERT_EQ(addGamePair(part, a, b, {50, 40}, tie, true), LeagueStatus::Ok);
    const std::string text = verdictOf(part);
    EXPECT_NE(text.find("\nThe figures rest on part of the enumeration: 8 game pairs per pair, 24 "
                        "game pairs in all, of the 134456 start states, taken in order, not at "
                        "random.\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("a sample"), std::string::npos) << text;
}

}  // namespace tarn
