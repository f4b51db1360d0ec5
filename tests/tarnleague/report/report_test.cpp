// report: a league's results, their merging, and the report in its three forms, checked
// on a hand-made league whose figures are worked out below.
#include "tarnleague/report/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/table.h"
#include "support.h"
#include "tarnleague/ratings/standings.h"
#include "tarnleague/ratings/strongest.h"

namespace tarn {

namespace {

// The forfeit and time columns the machine forms end each row with, and their cells in a
// league without forfeits or times.
const std::string forfeitAndTimeColumns =
    ",forfeits,forfeits_timeout,forfeits_hang,forfeits_exit,forfeits_illegal,forfeits_garbage,"
    "forfeits_flood,forfeits_error,moves_timed,cpu_us_per_move,wall_us_per_move";
const std::string noForfeitsNorTimes = ",0,0,0,0,0,0,0,0,,,";

// What a print function wrote, read back from a temporary stream.
template <typename Print>
std::string printed(Print print) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return "(no temporary file)";
    print(file);
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text += (char)c;
    std::fclose(file);
    return text;
}

std::string report(const League& league, ReportForm form) {
    return printed([&](std::FILE* out) { printLeague(league, form, out); });
}

using Rows = std::vector<std::vector<std::string>>;

const std::vector<bool> standingsLeft = {false, true,  false, false, false,
                                         false, false, false, false};
const std::string legend =
    "A game pair is one start state played from both seats; a win scores 1, a tie 1/2.\n";
const std::string sampledLegend =
    "Intervals are 95% over game pairs; LOS %: the likelihood of superiority, from the two "
    "players' own game pairs.\n";
const std::string exactLegend =
    "Every pair played all 134456 start states: the figures are exact for this generator.\n";
const std::string standingsHeading =
    "\nStandings by score: field Elo is against the player's own opponents, LOS % over the "
    "next player below; joint Elo is the maximum-likelihood fit of all games at once, random "
    "at 0:\n";
const std::vector<bool> jointLeft = {false, true,  false, false, false, false,
                                     false, false, false, false, false, false};
const std::string losHeading = "\nLOS % of the row player over the column player:\n";
const std::string countsHeading =
    "\nGame pairs of each pair by the first player's points of the two games, and the share of "
    "games tied:\n";
const std::vector<bool> countsLeft = {true, true, false, false, false, false, false, false};
const std::string scoreHeading = "\nScore % of the row player against the column player:\n";
const std::string diffHeading =
    "\nMean point difference per game, row player minus column player:\n";
const std::string csvNames =
    "rank,player,opponent,games,wins,ties,losses,score,score_pct,elo,elo_low,elo_high,los_pct,"
    "mean_diff,diff_low,diff_high,exact,joint_elo,joint_low,joint_high,eq_rank,eq_weight,"
    "eq_result,eq_low,eq_high,eq_strongest_pct,eq_score_rank,eq_score_weight,eq_score_result,"
    "eq_score_low,eq_score_high,eq_score_strongest_pct,pairs_0,pairs_1,pairs_2,pairs_3,pairs_4,"
    "draw_pct" +
    forfeitAndTimeColumns + "\n";
const std::string verdictNamesLine =
    "# verdict,measure,basis,resamples,strongest,level,mixture,over,lead,lead_low,lead_high,"
    "strongest_pct,challenger,beats,loses_to,level_with\n";

// One game pair of the hand-made league: the two players (indexes) and both games' final
// scores from the first named player's side.
struct PlayedPair {
    int a, b;
    GameScore first, second;
    long long place = -1;  // in the sequence of start states; -1: the pair's next
};

// Players in their given order: random (0), match (1), t000 (2).
//
// t000 against match, from t000's side:  (60,31) (55,36): 2 points     differences 29, 19
//                                        (50,41) (45,45): 3/2          9, 0
//                                        (40,51) (52,39): 1            -11, 13
//                                        (44,44) (38,53): 1/2          0, -15
// t000 against random:                   (70,21) (66,25): 2            49, 41
//                                        (58,33) (61,30): 2            25, 31
//                                        (45,45) (47,44): 3/2          0, 3
// match against random:                  (50,41) (48,43): 2            9, 5
//                                        (45,45) (51,40): 3/2          0, 11
//                                        (30,61) (35,56): 0            -31, -21
//
// Each game pair is played from a start state of its own (its place is its index here), so
// the joint fit's samples, the start states, are the game pairs one by one.
const std::vector<PlayedPair> handMade = {
    {2, 1, {60, 31}, {55, 36}, 0}, {2, 1, {50, 41}, {45, 45}, 1}, {2, 1, {40, 51}, {52, 39}, 2},
    {2, 1, {44, 44}, {38, 53}, 3}, {2, 0, {70, 21}, {66, 25}, 4}, {2, 0, {58, 33}, {61, 30}, 5},
    {2, 0, {45, 45}, {47, 44}, 6}, {1, 0, {50, 41}, {48, 43}, 7}, {1, 0, {45, 45}, {51, 40}, 8},
    {1, 0, {30, 61}, {35, 56}, 9},
};
const std::vector<std::string> handMadePlayers = {"random", "match", "t000"};

League leagueOf(const std::vector<std::string>& players, const std::vector<PlayedPair>& played,
                bool enumerated = false) {
    League league;
    EXPECT_EQ(startLeague(league, players, 13), LeagueStatus::Ok);
    for (const PlayedPair& p : played)
        EXPECT_EQ(addGamePair(league, p.a, p.b, p.first, p.second, enumerated, p.place),
                  LeagueStatus::Ok);
    return league;
}

// The verdict's figures of a league (those the report prints, from its resamples).
LeagueVerdict verdictOf(const League& league) {
    return leagueVerdict(league, leagueRankings(league, leagueStandings(league), -1));
}

std::string pct(double share) {
    return fixed(100 * share, 1);
}

}  // namespace

// The hand-made league's figures, per game pair x = points/2 of the pair:
//
// t000 against the field: pairs (half points) 4,3,2,1 and 4,4,3: counts {0,1,1,2,3}, 7 pairs,
//   14 games, 9 wins 3 ties 2 losses, score 10.5, 75.0 %. Mean x 0.75, variance (0.25 +
//   0.0625 + 0 + 3 * 0.0625) / 7 = 0.5/7, se = sqrt(0.5/49) = 0.1010153, interval 0.5520101
//   .. 0.9479899: Elo -400 log10(1/3) = 190.8, low 36.3, high 504.3.
// match: counts {2,1,1,2,1}, 14 games, 5 wins 3 ties 6 losses, score 6.5, 46.4 %. Mean
//   6.5/14 = 0.4642857, variance 0.1326531, interval 0.1944710 .. 0.7341005: Elo -24.9, low
//   -246.9, high 176.4.
// random: counts {3,2,0,0,1}, 12 games, 2 wins 2 ties 8 losses, score 3.0, 25.0 %. Mean
//   0.25, variance 0.125, interval below 0 (clamped to 1/48: -400 log10(47) = -668.8) ..
//   0.5329016: Elo -190.8, low -668.8, high 22.9.
// LOS t000 over match (4 pairs, 3/2 .. 2 points, m 1.25, v 0.3125): Phi(0.25 / sqrt(0.3125 /
//   4)) = Phi(0.8944272) = 81.4 %; match over random (2, 3/2, 0 points: m 7/6, v 0.7222222):
//   Phi((1/6) / 0.4906533) = Phi(0.3396831) = 63.3 %.
// Score %: t000-match 5/8 = 62.5, t000-random 5.5/6 = 91.7, match-random 3.5/6 = 58.3.
// Mean difference per game: t000-match 44/8 = 5.50, t000-random 149/6 = 24.83, match-random
//   -27/6 = -4.50; per game against the field 193/14 = 13.79, -71/14 = -5.07, -122/12 =
//   -10.17.
// t000 beats both others in points and in score, so each equilibrium is t000 alone and
// every result is the mean difference (score % - 50) against t000: match -5.50 (-12.5),
// random -24.83 (-41.7). No win is beyond its interval, so no cycle.
// The joint fit (worked out apart, by the minorisation-maximisation iteration of the
// Bradley-Terry model and the same sandwich covariance): random 0, match 127.1 (-159.8 ..
// 414.0), t000 269.2 (33.4 .. 505.0).
// Ties: t000-match 2 of 8 games (25.0 %), t000-random 1 of 6 and match-random 1 of 6 (16.7).
//
// Its resamples of four start states (three for the pairs with random) cannot tell t000 from
// match: t000 is the strongest in fewer than 95% of them, on points and on score. The verdict
// names both with their shares, and the equilibrium tables give every result's interval and
// share of the strongest, as the figures of the resamples have them.
TEST(Standings, TheHandMadeLeaguesReportIsItsFiguresInTheHouseLayout) {
    League league = leagueOf(handMadePlayers, handMade);
    LeagueVerdict v = verdictOf(league);
    ASSERT_EQ(v.resamples, 2000);
    for (const AimVerdict* aim : {&v.points, &v.score}) {
        EXPECT_EQ(aim->level, (std::vector<int>{2, 1}));
        EXPECT_LT(aim->share[2], 0.95);
    }
    auto rows = [&](const AimVerdict& aim, const std::vector<std::string>& figures, int decimals) {
        std::vector<std::vector<std::string>> r = {
            {"rank", "player", "weight %", "result", "low", "high", "strongest %"}};
        for (int p : {2, 1, 0}) {
            r.push_back({std::to_string(3 - p), handMadePlayers[p], p == 2 ? "100.0" : "-",
                         figures[(size_t)(2 - p)], fixed(aim.results[p].low, decimals),
                         fixed(aim.results[p].high, decimals), pct(aim.share[p])});
        }
        return table(r, {false, true, false, false, false, false, false});
    };
    std::string expected =
        "Strongest on points: cannot tell t000 and match apart (the strongest in " +
        pct(v.points.share[2]) + "% and " + pct(v.points.share[1]) +
        "% of 2000 resamples).\nStrongest on score, the chance of winning: cannot tell t000 and "
        "match apart (the strongest in " +
        pct(v.score.share[2]) + "% and " + pct(v.score.share[1]) +
        "% of 2000 resamples).\nThe figures rest on a sample: 3 to 4 game pairs per pair, 10 "
        "game pairs in all, of the 134456 start states.\n\n"
        "League of 3 players, 13 cards: 10 game pairs, 20 games\n" +
        legend + sampledLegend +
        "\nThe league's equilibrium on points, the mixture of players that nobody beats in mean "
        "points per game (its support: t000); each player's result is its mean point difference "
        "per game against that mixture, with its 95% interval over 2000 resamples of the start "
        "states and the share of them in which the player is the strongest:\n" +
        rows(v.points, {"0.00", "-5.50", "-24.83"}, 2) +
        "\nThe league's equilibrium on score, the same in score per game (its support: t000); "
        "each player's result is its score % against that mixture, minus 50, with its 95% "
        "interval over 2000 resamples of the start states and the share of them in which the "
        "player is the strongest:\n" +
        rows(v.score, {"0.0", "-12.5", "-41.7"}, 1) + standingsHeading +
        table({{"rank", "player", "games", "score", "score %", "field Elo", "low", "high", "LOS %",
                "joint Elo", "low", "high"},
               {"1", "t000", "14", "10.5", "75.0", "190.8", "36.3", "504.3", "81.4", "269.2",
                "33.4", "505.0"},
               {"2", "match", "14", "6.5", "46.4", "-24.9", "-246.9", "176.4", "63.3", "127.1",
                "-159.8", "414.0"},
               {"3", "random", "12", "3.0", "25.0", "-190.8", "-668.8", "22.9", "-", "0.0", "-",
                "-"}},
              jointLeft) +
        scoreHeading +
        table({{"", "t000", "match", "random"},
               {"t000", "", "62.5", "91.7"},
               {"match", "37.5", "", "58.3"},
               {"random", "8.3", "41.7", ""}},
              {true, false, false, false}) +
        diffHeading +
        table({{"", "t000", "match", "random"},
               {"t000", "", "5.50", "24.83"},
               {"match", "-5.50", "", "-4.50"},
               {"random", "-24.83", "4.50", ""}},
              {true, false, false, false}) +
        losHeading +
        table({{"", "t000", "match", "random"},
               {"t000", "", "81.4", "100.0"},
               {"match", "18.6", "", "63.3"},
               {"random", "0.0", "36.7", ""}},
              {true, false, false, false}) +
        countsHeading +
        table({{"player", "opponent", "0", "1/2", "1", "3/2", "2", "draw %"},
               {"t000", "match", "0", "1", "1", "1", "1", "25.0"},
               {"t000", "random", "0", "0", "0", "1", "2", "16.7"},
               {"match", "random", "1", "0", "0", "1", "1", "16.7"}},
              countsLeft);
    EXPECT_EQ(report(league, ReportForm::Text), expected);
}

// The machine-readable rows of the same league. Head to head, beyond the figures above:
// t000-match counts {0,1,1,1,1}: Elo 88.7, interval 0.3510817 .. 0.8989183 (-106.7 ..
// 379.6); t000-random {0,0,0,1,2}: 416.6, 0.7833056 .. above 1 (clamped at 1 - 1/24:
// 544.7), LOS Phi(0.4166667 / 0.0680414) = 100.0; match-random {1,0,0,1,1}: 58.5,
// 0.1024930 .. above 1 (-376.9 .. 544.7). Point differences per pair: t000-match 48, 9, 2,
// -15 (sum 44, squares 2614): mean per pair 11, variance 2614/4 - 121 = 532.5, se 11.537981,
// per game 5.50 -+ 11.307 = -5.81 .. 16.81; t000-random 90, 56, 3 (11245): 4.58 .. 45.09;
// match-random 14, 11, -52 (3021): -21.72 .. 12.72; against the field t000 0.85 .. 26.72,
// match -14.89 .. 4.74, random -27.90 .. 7.56. The joint fit and both equilibria (above) are
// on the rows against the field, the game pairs by points and the ties on every row.
// The verdict comes first, a line of comment for each aim; the rows against the field carry
// the intervals and shares of the equilibria's tables.
TEST(Standings, CsvHasOneRowPerPlayerAgainstTheFieldAndOnePerOpponent) {
    League league = leagueOf(handMadePlayers, handMade);
    LeagueVerdict v = verdictOf(league);
    auto spread = [&](int p) {
        return fixed(v.points.results[p].low, 4) + "," + fixed(v.points.results[p].high, 4) + "," +
               pct(v.points.share[p]);
    };
    auto scoreSpread = [&](int p) {
        return fixed(v.score.results[p].low, 4) + "," + fixed(v.score.results[p].high, 4) + "," +
               pct(v.score.share[p]);
    };
    auto lead = [](const AimVerdict& aim, int decimals) {
        return fixed(aim.lead.value, decimals) + "," + fixed(aim.lead.bounds.low, decimals) + "," +
               fixed(aim.lead.bounds.high, decimals) + "," + pct(aim.share[aim.top]);
    };
    std::string expected =
        verdictNamesLine + "# verdict,points,sample,2000,,t000 match,,match," + lead(v.points, 2) +
        ",,,,\n# verdict,score,sample,2000,,t000 match,,match," + lead(v.score, 1) + ",,,,\n" +
        csvNames +
        "1,t000,,14,9,3,2,10.5,75.0,190.8,36.3,504.3,81.4,13.79,0.85,26.72,0,269.2,33.4,505.0,"
        "1,1.000000,0.0000," +
        spread(2) + ",1,1.000000,0.0000," + scoreSpread(2) + ",0,1,1,2,3,21.4" +
        noForfeitsNorTimes +
        "\n"
        "1,t000,match,8,4,2,2,5.0,62.5,88.7,-106.7,379.6,81.4,5.50,-5.81,16.81,0,,,,,,,,,,,,,,,,0,"
        "1,1,1,1,25.0" +
        noForfeitsNorTimes +
        "\n"
        "1,t000,random,6,5,1,0,5.5,91.7,416.6,223.2,544.7,100.0,24.83,4.58,45.09,0,,,,,,,,,,,,,,,,"
        "0,0,0,1,2,16.7" +
        noForfeitsNorTimes +
        "\n"
        "2,match,,14,5,3,6,6.5,46.4,-24.9,-246.9,176.4,63.3,-5.07,-14.89,4.74,0,127.1,-159.8,"
        "414.0,2,0.000000,-5.5000," +
        spread(1) + ",2,0.000000,-12.5000," + scoreSpread(1) + ",2,1,1,2,1,21.4" +
        noForfeitsNorTimes +
        "\n"
        "2,match,t000,8,2,2,4,3.0,37.5,-88.7,-379.6,106.7,18.6,-5.50,-16.81,5.81,0,,,,,,,,,,,,,,,,"
        "1,1,1,1,0,25.0" +
        noForfeitsNorTimes +
        "\n"
        "2,match,random,6,3,1,2,3.5,58.3,58.5,-376.9,544.7,63.3,-4.50,-21.72,12.72,0,,,,,,,,,,,,,,"
        ",,1,0,0,1,1,16.7" +
        noForfeitsNorTimes +
        "\n"
        "3,random,,12,2,2,8,3.0,25.0,-190.8,-668.8,22.9,,-10.17,-27.90,7.56,0,0.0,,,3,0.000000,"
        "-24.8333," +
        spread(0) + ",3,0.000000,-41.6667," + scoreSpread(0) + ",3,2,0,0,1,16.7" +
        noForfeitsNorTimes +
        "\n"
        "3,random,t000,6,0,1,5,0.5,8.3,-416.6,-544.7,-223.2,0.0,-24.83,-45.09,-4.58,0,,,,,,,,,,,,,,"
        ",,2,1,0,0,0,16.7" +
        noForfeitsNorTimes +
        "\n"
        "3,random,match,6,2,1,3,2.5,41.7,-58.5,-544.7,376.9,36.7,4.50,-12.72,21.72,0,,,,,,,,,,,,,,"
        ",,1,1,0,0,1,16.7" +
        noForfeitsNorTimes + "\n";
    EXPECT_EQ(report(league, ReportForm::Csv), expected);
}

TEST(Standings, MergedShardsReportTheSameBytesInEveryOrder) {
    League whole = leagueOf(handMadePlayers, handMade);
    std::vector<League> shards;
    for (size_t s = 0; s < 3; s++) {  // every third game pair to one shard, at its own place
        std::vector<PlayedPair> part;
        for (size_t i = s; i < handMade.size(); i += 3) part.push_back(handMade[i]);
        shards.push_back(leagueOf(handMadePlayers, part));
    }
    std::vector<int> order = {0, 1, 2};
    do {
        League merged = leagueOf(handMadePlayers, {});
        for (int s : order) ASSERT_EQ(mergeLeague(merged, shards[s]), LeagueStatus::Ok);
        for (ReportForm form : {ReportForm::Text, ReportForm::Csv, ReportForm::Json})
            EXPECT_EQ(report(merged, form), report(whole, form))
                << order[0] << order[1] << order[2];
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(Standings, MismatchedLeaguesAndBadPlayersAreStatusesThatChangeNothing) {
    League base = leagueOf(handMadePlayers, handMade);
    const std::string before = report(base, ReportForm::Csv);
    struct Case {
        std::vector<std::string> players;
        int cards;
        LeagueStatus status;
    };
    const std::vector<Case> merges = {
        {{"match", "random", "t000"}, 13, LeagueStatus::OtherPlayers},
        {{"random", "match"}, 13, LeagueStatus::OtherPlayers},
        {{"random", "match", "t000", "t100"}, 13, LeagueStatus::OtherPlayers},
        {handMadePlayers, 12, LeagueStatus::OtherCards},
    };
    for (const Case& c : merges) {
        League other;
        ASSERT_EQ(startLeague(other, c.players, c.cards), LeagueStatus::Ok);
        ASSERT_EQ(addGamePair(other, 0, 1, {50, 41}, {50, 41}, false), LeagueStatus::Ok);
        EXPECT_EQ(mergeLeague(base, other), c.status) << c.players.size() << " " << c.cards;
        EXPECT_EQ(report(base, ReportForm::Csv), before);
    }
    for (const std::vector<std::string>& names :
         std::vector<std::vector<std::string>>{{}, {"a", ""}, {"a", "b", "a"}}) {
        League league;
        EXPECT_EQ(startLeague(league, names, 13), LeagueStatus::BadPlayers) << names.size();
    }
    for (std::pair<int, int> p : {std::make_pair(1, 1), {0, 3}, {-1, 2}, {3, 0}})
        EXPECT_EQ(addGamePair(base, p.first, p.second, {1, 0}, {1, 0}, false),
                  LeagueStatus::BadPair);
    EXPECT_EQ(report(base, ReportForm::Csv), before);
}

// Two players over one eight-pair shard played in the enumeration of every start state:
// pairs WW WW WW WT WL TT TL LL from a's side (W 50-40, T 45-45, L 40-50), 8 wins 4 ties 4
// losses, 10 of 16 points, differences summing to 40. 16807 copies make 8 * 16807 = 134456
// pairs: 268912 games, 134456 wins, 67228 ties and losses, score 168070.0 (62.5 %), Elo
// -400 log10(0.6) = 88.7, mean difference 2.50.
League enumeratedLeague(long long copies) {
    const std::vector<PlayedPair> shard = {{0, 1, {50, 40}, {50, 40}}, {0, 1, {50, 40}, {50, 40}},
                                           {0, 1, {50, 40}, {50, 40}}, {0, 1, {50, 40}, {45, 45}},
                                           {0, 1, {50, 40}, {40, 50}}, {0, 1, {45, 45}, {45, 45}},
                                           {0, 1, {45, 45}, {40, 50}}, {0, 1, {40, 50}, {40, 50}}};
    League one = leagueOf({"a", "b"}, shard, true);
    League league = leagueOf({"a", "b"}, {});
    for (long long i = 0; i < copies; i++) EXPECT_EQ(mergeLeague(league, one), LeagueStatus::Ok);
    return league;
}

// Two players: the report states the difference between them once, from the first's side.
// The game pairs by points: WW three times, WT, WL, TT, TL, LL: {1,1,2,1,3} of every 8, 4 of
// 16 games tied. The joint fit of two players is their own Elo, a anchored (no random); each
// equilibrium is a alone, b at -2.50 points and 50 (8 - 4) / 16 = 12.5 score % behind it: the
// verdict names a on both aims with those leads, exact, without resampling.
TEST(Standings, AnExactLeaguePrintsNoIntervalsAndSaysItIsExact) {
    League league = enumeratedLeague(16807);
    EXPECT_TRUE(leagueIsExact(league));
    std::string expected =
        "Stronger on points: a, 2.50 points a game ahead of b.\nStronger on score, the chance "
        "of winning: a, 12.5 percentage points of score ahead of b.\nThe figures are exact: "
        "every pair played all 134456 start states.\n\nLeague of 2 players, 13 cards: 134456 "
        "game pairs, 268912 games\n" +
        legend + exactLegend + "\na against b, the difference between them:\n" +
        table({{"player", "games", "score", "score %", "Elo", "mean diff"},
               {"a", "268912", "168070.0", "62.5", "88.7", "2.50"}},
              {true, false, false, false, false, false}) +
        countsHeading +
        table({{"player", "opponent", "0", "1/2", "1", "3/2", "2", "draw %"},
               {"a", "b", "16807", "16807", "33614", "16807", "50421", "25.0"}},
              countsLeft);
    EXPECT_EQ(report(league, ReportForm::Text), expected);
    EXPECT_EQ(report(league, ReportForm::Csv),
              verdictNamesLine + "# verdict,points,exact,0,a,,,b,2.50,,,,,,,\n" +
                  "# verdict,score,exact,0,a,,,b,12.5,,,,,,,\n" + csvNames +
                  "1,a,,268912,134456,67228,67228,168070.0,62.5,88.7,,,,2.50,,,1,0.0,,,1,1.000000,"
                  "0.0000,,,,1,1.000000,0.0000,,,,16807,16807,33614,16807,50421,25.0" +
                  noForfeitsNorTimes +
                  "\n"
                  "1,a,b,268912,134456,67228,67228,168070.0,62.5,88.7,,,,2.50,,,1,,,,,,,,,,,,,,,,"
                  "16807,16807,33614,16807,50421,25.0" +
                  noForfeitsNorTimes +
                  "\n"
                  "2,b,,268912,67228,67228,134456,100842.0,37.5,-88.7,,,,-2.50,,,1,-88.7,,,2,"
                  "0.000000,-2.5000,,,,2,0.000000,-12.5000,,,,50421,16807,33614,16807,16807,25.0" +
                  noForfeitsNorTimes +
                  "\n"
                  "2,b,a,268912,67228,67228,134456,100842.0,37.5,-88.7,,,,-2.50,,,1,,,,,,,,,,,,,,,,"
                  "50421,16807,33614,16807,16807,25.0" +
                  noForfeitsNorTimes + "\n");
    // One shard short, or one twice over, is a sample again: intervals come back.
    for (long long copies : {16806, 16808}) {
        League sample = enumeratedLeague(copies);
        EXPECT_FALSE(leagueIsExact(sample)) << copies;
        EXPECT_NE(report(sample, ReportForm::Text).find(sampledLegend), std::string::npos);
    }
}

// A gauntlet: a plays b and c, b and c never meet. Their pair is not scheduled, so it takes no
// game, stays empty in the cross tables, and does not keep the league from being exact; a
// league that schedules it is another league.
TEST(Standings, AnUnscheduledPairTakesNoGamesAndLeavesTheLeagueExact) {
    League one = enumeratedLeague(1);  // a against b: one shard of the enumeration
    League shard;
    ASSERT_EQ(startLeague(shard, {"a", "b", "c"}, 13), LeagueStatus::Ok);
    bool flipped = false;
    findPair(shard, 1, 2, flipped)->scheduled = false;
    League gauntlet = shard;
    EXPECT_EQ(addGamePair(shard, 2, 1, {50, 40}, {40, 50}, false), LeagueStatus::BadPair);
    findPair(shard, 0, 1, flipped)->tally = one.pairs[0].tally;
    findPair(shard, 0, 1, flipped)->enumeratedPairs = one.pairs[0].enumeratedPairs;
    findPair(shard, 0, 2, flipped)->tally = one.pairs[0].tally;
    findPair(shard, 0, 2, flipped)->enumeratedPairs = one.pairs[0].enumeratedPairs;
    for (int i = 0; i < 16807; i++) ASSERT_EQ(mergeLeague(gauntlet, shard), LeagueStatus::Ok);
    EXPECT_TRUE(leagueIsExact(gauntlet));
    // The challenger stands apart: its result against each opponent and overall.
    std::string text = report(gauntlet, ReportForm::Text);
    EXPECT_EQ(text.substr(0, text.find("League of")),
              "Challenger a on points: 2.50 points a game against 2 opponents; it beats b and "
              "c.\nChallenger a on score, the chance of winning: 62.5% against 2 opponents; it "
              "beats b and c.\nThe figures are exact: every pair played all 134456 start "
              "states.\n\n");
    EXPECT_NE(text.find("the figures are exact for this generator"), std::string::npos);
    EXPECT_NE(text.find("\nChallenger a against each opponent, and overall:\n" +
                        table({{"opponent", "games", "score", "score %", "Elo", "mean diff"},
                               {"b", "268912", "168070.0", "62.5", "88.7", "2.50"},
                               {"c", "268912", "168070.0", "62.5", "88.7", "2.50"},
                               {"overall", "537824", "336140.0", "62.5", "88.7", "2.50"}},
                              {true, false, false, false, false, false})),
              std::string::npos);
    EXPECT_EQ(text.find("\nScore % of the row player"), std::string::npos);
    std::string csv = report(gauntlet, ReportForm::Csv);
    // In the machine forms too: the challenger's rows first, unranked, the opponents ranked
    // among themselves; the pair that never meets has no games.
    EXPECT_NE(csv.find("\n# verdict,points,exact,0,,,,,2.50,,,,a,b c,,\n# verdict,score,exact,0,,"
                       ",,,12.5,,,,a,b c,,\nrank,"),
              std::string::npos)
        << csv;
    std::string rows = csv.substr(csv.find("\nrank,") + 1);
    EXPECT_EQ(rows.substr(rows.find('\n') + 1, 6), ",a,,53") << csv;
    EXPECT_NE(csv.find("\n1,b,,268912,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n1,b,c,0,0,0,0,0.0,,,,,,,,,1,,,,,,,,,,,,,,,,0,0,0,0,0," +
                       noForfeitsNorTimes + "\n"),
              std::string::npos);
    EXPECT_NE(csv.find("\n2,c,,268912,"), std::string::npos) << csv;
    EXPECT_NE(report(gauntlet, ReportForm::Json).find("\n  \"challenger\": \"a\",\n"),
              std::string::npos);

    League roundRobin;
    ASSERT_EQ(startLeague(roundRobin, {"a", "b", "c"}, 13), LeagueStatus::Ok);
    League before = roundRobin;
    EXPECT_EQ(mergeLeague(roundRobin, gauntlet), LeagueStatus::OtherPairs);
    EXPECT_EQ(report(roundRobin, ReportForm::Csv), report(before, ReportForm::Csv));
    League none;
    ASSERT_EQ(startLeague(none, {"a", "b"}, 13), LeagueStatus::Ok);
    none.pairs[0].scheduled = false;
    EXPECT_FALSE(leagueIsExact(none));
}

// A league whose pairs play their start states alike: at each of four places a wins one game
// 50-40 and ties the other against b and against c at the even places, ties both at the odd
// ones; b and c tie every game. a's game pairs against b and against c rise and fall together,
// so its figures against the field rest on four start states, not on eight independent game
// pairs. a against the field: 8 game pairs, x = 3/4 or 1/2, mean 0.625 (Elo 88.7); the
// states' residuals are +-0.25: variance 4 x 0.0625 / 8 = 0.03125, se sqrt(0.03125 / 8) =
// 0.0625, score 0.5025 .. 0.7475, Elo 1.7 .. 188.5 (the game pairs one by one would give se
// 0.0441942, 26.7 .. 156.9); differences 10 or 0 a game pair, mean 5, variance 4 x 100 / 8 =
// 50: per game 2.50 -+ 1.96 sqrt(50 / 8) / 2 = 0.05 .. 4.95 (0.77 .. 4.23 one by one). LOS a
// over b (head to head, se 0.0625): Phi(2) = 97.7. As a gauntlet, a's overall LOS is the same
// Phi(0.125 / 0.0625) (99.8 one by one): its overall line is its line against b, whom it met
// exactly as it met c.
TEST(Standings, FiguresAgainstTheFieldTakeTheStartStatesAsTheirSamples) {
    const GameScore win{50, 40}, tie{45, 45};
    std::vector<PlayedPair> played, challenged;
    for (long long k = 0; k < 4; k++) {
        GameScore first = k % 2 == 0 ? win : tie;
        challenged.push_back({0, 1, first, tie, k});
        challenged.push_back({0, 2, first, tie, k});
    }
    played = challenged;
    for (long long k = 0; k < 4; k++) played.push_back({2, 1, tie, tie, k});
    std::string csv = report(leagueOf({"a", "b", "c"}, played), ReportForm::Csv);
    EXPECT_NE(csv.find("\n1,a,,16,4,12,0,10.0,62.5,88.7,1.7,188.5,97.7,2.50,0.05,4.95,0,"),
              std::string::npos)
        << csv;

    League gauntlet;
    ASSERT_EQ(startLeague(gauntlet, {"a", "b", "c"}, 13), LeagueStatus::Ok);
    bool flipped = false;
    findPair(gauntlet, 1, 2, flipped)->scheduled = false;
    for (const PlayedPair& p : challenged)
        ASSERT_EQ(addGamePair(gauntlet, p.a, p.b, p.first, p.second, false, p.place),
                  LeagueStatus::Ok);
    const std::vector<std::string> figures = {"88.7", "1.7",  "188.5", "97.7",
                                              "2.50", "0.05", "4.95"};
    std::vector<std::vector<std::string>> rows = {{"opponent", "games", "score", "score %", "Elo",
                                                   "low", "high", "LOS %", "mean diff", "low",
                                                   "high"}};
    for (const char* line : {"b", "c", "overall"}) {
        bool overall = std::string(line) == "overall";
        rows.push_back({line, overall ? "16" : "8", overall ? "10.0" : "5.0", "62.5"});
        rows.back().insert(rows.back().end(), figures.begin(), figures.end());
    }
    std::vector<bool> left(rows[0].size(), false);
    left[0] = true;
    std::string text = report(gauntlet, ReportForm::Text);
    EXPECT_NE(text.find("\nChallenger a against each opponent, and overall:\n" + table(rows, left)),
              std::string::npos)
        << text;
}

// Names needing quotes, one game pair (so no interval or LOS), and the Json form: the same
// columns, null where Csv is empty, exact as a boolean. The pair: 2-1 and 1-1 from the
// first's side, 3/2 points: Elo -400 log10(1/3) = 190.8; differences 1 and 0.
TEST(Standings, CsvQuotesAndJsonEscapesNamesAndLeavesMissingFiguresOut) {
    League league = leagueOf({"a,\"x\"", "b\\y"}, {{1, 0, {1, 1}, {2, 1}}});
    EXPECT_EQ(
        report(league, ReportForm::Csv),
        verdictNamesLine +
            "# verdict,points,unresampled,0,b\\y,,,\"a,\"\"x\"\"\",0.50,,,,,,,\n"
            "# verdict,score,unresampled,0,b\\y,,,\"a,\"\"x\"\"\",25.0,,,,,,,\n" +
            csvNames +
            "1,b\\y,,2,1,1,0,1.5,75.0,190.8,,,,0.50,,,0,190.8,,,1,1.000000,0.0000,,,,1,"
            "1.000000,0.0000,,,,0,0,0,1,0,50.0" +
            noForfeitsNorTimes +
            "\n"
            "1,b\\y,\"a,\"\"x\"\"\",2,1,1,0,1.5,75.0,190.8,,,,0.50,,,0,,,,,,,,,,,,,,,,0,0,0,"
            "1,0,50.0" +
            noForfeitsNorTimes +
            "\n"
            "2,\"a,\"\"x\"\"\",,2,0,1,1,0.5,25.0,-190.8,,,,-0.50,,,0,0.0,,,2,0.000000,-0.5000,"
            ",,,2,0.000000,-25.0000,,,,0,1,0,0,0,50.0" +
            noForfeitsNorTimes +
            "\n"
            "2,\"a,\"\"x\"\"\",b\\y,2,0,1,1,0.5,25.0,-190.8,,,,-0.50,,,0,,,,,,,,,,,,,,,,0,1,0,"
            "0,0,50.0" +
            noForfeitsNorTimes + "\n");
    auto row = [](const std::string& rank, const std::string& player, const std::string& opponent,
                  const std::string& figures, const std::string& rankings) {
        return "{\"rank\": " + rank + ", \"player\": " + player + ", \"opponent\": " + opponent +
               ", " + figures + ", \"exact\": false, " + rankings + "}";
    };
    const std::string best =
        "\"games\": 2, \"wins\": 1, \"ties\": 1, \"losses\": 0, \"score\": 1.5, \"score_pct\": "
        "75.0, \"elo\": 190.8, \"elo_low\": null, \"elo_high\": null, \"los_pct\": null, "
        "\"mean_diff\": 0.50, \"diff_low\": null, \"diff_high\": null";
    const std::string worst =
        "\"games\": 2, \"wins\": 0, \"ties\": 1, \"losses\": 1, \"score\": 0.5, \"score_pct\": "
        "25.0, \"elo\": -190.8, \"elo_low\": null, \"elo_high\": null, \"los_pct\": null, "
        "\"mean_diff\": -0.50, \"diff_low\": null, \"diff_high\": null";
    const std::string a = "\"a,\\\"x\\\"\"", b = "\"b\\\\y\"";
    const std::string noSpread =
        "\"eq_low\": null, \"eq_high\": null, \"eq_strongest_pct\": null, ";
    const std::string noScoreSpread =
        "\"eq_score_low\": null, \"eq_score_high\": null, \"eq_score_strongest_pct\": null, ";
    auto aim = [&](const std::string& measure, const std::string& lead) {
        return "\"" + measure + "\": {\"strongest\": " + b +
               ", \"level\": [], \"mixture\": [], \"over\": " + a + ", \"lead\": " + lead +
               ", \"lead_low\": null, \"lead_high\": null, \"strongest_pct\": null, "
               "\"challenger\": null, \"beats\": [], \"loses_to\": [], \"level_with\": []}";
    };
    const std::string bestField =
        "\"joint_elo\": 190.8, \"joint_low\": null, \"joint_high\": null, \"eq_rank\": 1, "
        "\"eq_weight\": 1.000000, \"eq_result\": 0.0000, " +
        noSpread +
        "\"eq_score_rank\": 1, "
        "\"eq_score_weight\": 1.000000, \"eq_score_result\": 0.0000, " +
        noScoreSpread;
    const std::string worstField =
        "\"joint_elo\": 0.0, \"joint_low\": null, \"joint_high\": null, \"eq_rank\": 2, "
        "\"eq_weight\": 0.000000, \"eq_result\": -0.5000, " +
        noSpread +
        "\"eq_score_rank\": 2, "
        "\"eq_score_weight\": 0.000000, \"eq_score_result\": -25.0000, " +
        noScoreSpread;
    const std::string none =
        "\"joint_elo\": null, \"joint_low\": null, \"joint_high\": null, \"eq_rank\": null, "
        "\"eq_weight\": null, \"eq_result\": null, " +
        noSpread +
        "\"eq_score_rank\": null, "
        "\"eq_score_weight\": null, \"eq_score_result\": null, " +
        noScoreSpread;
    const std::string noForfeits =
        ", \"forfeits\": 0, \"forfeits_timeout\": 0, \"forfeits_hang\": 0, \"forfeits_exit\": 0, "
        "\"forfeits_illegal\": 0, \"forfeits_garbage\": 0, \"forfeits_flood\": 0, "
        "\"forfeits_error\": 0, \"moves_timed\": null, \"cpu_us_per_move\": null, "
        "\"wall_us_per_move\": null";
    const std::string bestPairs =
        "\"pairs_0\": 0, \"pairs_1\": 0, \"pairs_2\": 0, \"pairs_3\": 1, \"pairs_4\": 0, "
        "\"draw_pct\": 50.0" +
        noForfeits;
    const std::string worstPairs =
        "\"pairs_0\": 0, \"pairs_1\": 1, \"pairs_2\": 0, \"pairs_3\": 0, \"pairs_4\": 0, "
        "\"draw_pct\": 50.0" +
        noForfeits;
    EXPECT_EQ(report(league, ReportForm::Json),
              "{\n  \"cards\": 13,\n  \"players\": [" + a + ", " + b +
                  "],\n  \"game_pairs\": 1,\n  \"exact\": false,\n  \"anchor\": " + a +
                  ",\n  \"challenger\": null,\n  \"verdict\": {\"basis\": \"unresampled\", "
                  "\"resamples\": 0,\n    " +
                  aim("points", "0.50") + ",\n    " + aim("score", "25.0") +
                  "},\n  \"cycle\": null,\n  \"rows\": [\n    " +
                  row("1", b, "null", best, bestField + bestPairs) + ",\n    " +
                  row("1", b, a, best, none + bestPairs) + ",\n    " +
                  row("2", a, "null", worst, worstField + worstPairs) + ",\n    " +
                  row("2", a, b, worst, none + worstPairs) + "\n  ]\n}\n");
}

// A cycle beyond the intervals: a beats b, b beats c and c beats a, each in four game pairs
// of 2, 2, 3/2 and 1 points (score 13/16; the pairs' score fractions 1, 1, 3/4, 1/2 have
// variance 0.0429688, so the interval is 0.8125 -+ 0.2031, above 1/2); d loses every game
// to everyone. The equilibrium is the even mixture of the cycle: a, b and c score 0 against
// it and share its weight, so the verdict cannot tell them apart; d scores -(3 x 10)/3 = -10
// points per game. The
// warning names the cycle from its best player in the standings (all three score 32 of 48
// against the field: a first by name), and the Json form holds it.
TEST(Standings, ACycleBeyondTheIntervalsIsNamedInAWarning) {
    std::vector<PlayedPair> played;
    for (std::pair<int, int> p : {std::make_pair(0, 1), {1, 2}, {2, 0}})
        for (PlayedPair g : std::vector<PlayedPair>{{p.first, p.second, {50, 40}, {50, 40}},
                                                    {p.first, p.second, {50, 40}, {50, 40}},
                                                    {p.first, p.second, {50, 40}, {45, 45}},
                                                    {p.first, p.second, {50, 40}, {40, 50}}})
            played.push_back(g);
    for (int a = 0; a < 3; a++)
        for (int k = 0; k < 4; k++) played.push_back({a, 3, {50, 40}, {50, 40}});
    League league = leagueOf({"a", "b", "c", "d"}, played);
    std::string text = report(league, ReportForm::Text);
    LeagueVerdict v = verdictOf(league);
    auto untold = [&](const AimVerdict& aim) {
        EXPECT_EQ(aim.level, (std::vector<int>{0, 1, 2}));
        return "cannot tell a, b and c apart (the strongest in " + pct(aim.share[0]) + "%, " +
               pct(aim.share[1]) + "% and " + pct(aim.share[2]) + "% of 2000 resamples).\n";
    };
    EXPECT_EQ(text.substr(0, text.find("\n\n") + 2),
              "Strongest on points: " + untold(v.points) +
                  "Strongest on score, the chance of winning: " + untold(v.score) +
                  "The figures rest on a sample: 4 game pairs per pair, 24 game pairs in all, of "
                  "the 134456 start states.\n"
                  "Warning: the results hold a cycle beyond their intervals: a beats b (81.2%), b "
                  "beats c (81.2%), c beats a (81.2%).\n\n");
    std::string json = report(league, ReportForm::Json);
    EXPECT_NE(json.find("\n  \"cycle\": [\"a\", \"b\", \"c\"],\n"), std::string::npos) << json;
    // Without the win that makes the cycle (c against a two games all square), no warning.
    played.resize(8);
    for (int k = 0; k < 4; k++) played.push_back({2, 0, {45, 45}, {45, 45}});
    for (int a = 0; a < 3; a++)
        for (int k = 0; k < 4; k++) played.push_back({a, 3, {50, 40}, {50, 40}});
    text = report(leagueOf({"a", "b", "c", "d"}, played), ReportForm::Text);
    EXPECT_EQ(text.find("Warning"), std::string::npos) << text;
}

// The joint fit gives each player one rating: a beats b head to head (56.2%: one start state
// in eight two wins, the others a win each), ties c (a win each), and b sweeps c; the fit
// rates b far above a, and a note beside the standings says that it orders them against
// their own result. The league is exact, so any margin counts.
TEST(Standings, ANoteSaysWhereTheJointFitOrdersAPairAgainstItsResult) {
    const GameScore win = {50, 40}, loss = {40, 50};
    std::vector<PlayedPair> shard;
    for (int s = 0; s < 8; s++) {
        shard.push_back({0, 1, win, s == 0 ? win : loss});
        shard.push_back({0, 2, win, loss});
        shard.push_back({1, 2, win, win});
    }
    League one = leagueOf({"a", "b", "c"}, shard, true), league = leagueOf({"a", "b", "c"}, {});
    for (int k = 0; k < 16807; k++) ASSERT_EQ(mergeLeague(league, one), LeagueStatus::Ok);
    std::string text = report(league, ReportForm::Text);
    EXPECT_NE(text.find("\nNote: the joint fit rates a player below one it beats head to head: a "
                        "beats b (56.2%); it gives each player one rating, so it has no room for "
                        "cycles.\n\nScore % of the row player"),
              std::string::npos)
        << text;
    // Without the start state that a wins twice, a and b are level: no note.
    shard[0].second = loss;
    League level = leagueOf({"a", "b", "c"}, {});
    League levelOne = leagueOf({"a", "b", "c"}, shard, true);
    for (int k = 0; k < 16807; k++) ASSERT_EQ(mergeLeague(level, levelOne), LeagueStatus::Ok);
    EXPECT_EQ(report(level, ReportForm::Text).find("Note:"), std::string::npos);
}

// A league in which games were lost by forfeit shows them: a forfeits column in the standings
// and a table by kind after the game pairs, every player in standings order; the time values,
// when given, come last, in a table of their own, per move in microseconds.
TEST(Standings, ForfeitsAndTimesStandApart) {
    League league = leagueOf(handMadePlayers, handMade);
    bool flipped = false;
    PairResult* pair = findPair(league, 2, 0, flipped);  // t000 against random
    Tally& t = pair->tally;
    (flipped ? t.otherForfeits : t.forfeits)[forfeitIndex(Forfeit::Hang)] = 2;
    (flipped ? t.forfeits : t.otherForfeits)[forfeitIndex(Forfeit::Illegal)] = 1;
    std::vector<PlayerCost> costs = {{1000, 0.002, 0.001}, {0, 0, 0}, {2000, 0.5, 0.25}};
    std::string text =
        printed([&](std::FILE* out) { printLeague(league, ReportForm::Text, out, -1, &costs); });
    std::string header = text.substr(text.find("rank  player  games"));
    header = header.substr(0, header.find('\n'));
    EXPECT_EQ(header.substr(header.size() - 10), "  forfeits");
    EXPECT_NE(text.find("\n   1  t000       14   10.5"), std::string::npos) << text;
    std::string forfeits =
        "\nGames lost by forfeit, by kind (each scored as the loss of every stake of its deal):\n" +
        table({{"player", "forfeits", "timeout", "hang", "exit", "illegal", "garbage", "flood",
                "error"},
               {"t000", "2", "0", "2", "0", "0", "0", "0", "0"},
               {"match", "0", "0", "0", "0", "0", "0", "0", "0"},
               {"random", "1", "0", "0", "0", "1", "0", "0", "0"}},
              {true, false, false, false, false, false, false, false, false});
    EXPECT_NE(text.find(forfeits), std::string::npos) << text;
    std::string times =
        "\nWhat each player's moves took (times, which vary from run to run): CPU time is its "
        "own, an outside player's that of its processes; wall time is from the question to the "
        "answer:\n" +
        table({{"player", "moves timed", "CPU us/move", "wall us/move"},
               {"t000", "2000", "125.00", "250.00"},
               {"random", "1000", "1.00", "2.00"}},
              {true, false, false, false});
    EXPECT_EQ(text.substr(text.size() - times.size()), times);
    EXPECT_EQ(report(league, ReportForm::Text).find("What each player"), std::string::npos);
    EXPECT_EQ(report(leagueOf(handMadePlayers, handMade), ReportForm::Text).find("forfeit"),
              std::string::npos);
    std::string csv =
        printed([&](std::FILE* out) { printLeague(league, ReportForm::Csv, out, -1, &costs); });
    EXPECT_NE(csv.find(",2,0,2,0,0,0,0,0,2000,125.00,250.00\n"), std::string::npos) << csv;
}

}  // namespace tarn
