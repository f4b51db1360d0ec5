// tarnstat's statistics: the intervals by their formulas, distinct games per run and pair.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/engine.h"
#include "game/random.h"
#include "game/strategy.h"
#include "logtext.h"
#include "players/registry.h"
#include "support.h"
#include "tarnstat/tarnstat.h"

namespace tarn {

TEST(Statistics, IntervalsMatchTheirFormulas) {
    // Wilson, z = 1.96: centre (p + z^2/2n) / (1 + z^2/n), half-width
    // z sqrt(p(1-p)/n + z^2/4n^2) / (1 + z^2/n). For 3.5 of 5: centre 1.08416 / 1.76832 =
    // 0.613102, half 1.96 * sqrt(0.080416) / 1.76832 = 0.314316. For 0 of 10: centre and
    // half both 0.19208 / 1.38416 = 0.138770.
    struct Case {
        double wins;
        long long games;
        double low, high;
    };
    for (const Case& c : {Case{3.5, 5, 0.298786, 0.927418}, Case{0, 10, 0, 0.277540},
                          Case{10, 10, 0.722460, 1}, Case{0.5, 1, 0.054619, 0.945381}}) {
        Interval i = wilsonInterval(c.wins, c.games);
        EXPECT_NEAR(i.low, c.low, 1e-6) << c.wins << " of " << c.games;
        EXPECT_NEAR(i.high, c.high, 1e-6) << c.wins << " of " << c.games;
    }
    // Differences 2, -4, 0, 6, 4: mean 1.6, s^2 = (72 - 8^2/5) / 4 = 14.8, half-width
    // 1.96 * sqrt(14.8 / 5) = 3.372112.
    Differences d;
    for (int x : {2, -4, 0, 6, 4}) addDifference(d, x);
    EXPECT_DOUBLE_EQ(meanDifference(d), 1.6);
    Interval m = meanInterval(d);
    EXPECT_NEAR(m.low, 1.6 - 3.372112, 1e-6);
    EXPECT_NEAR(m.high, 1.6 + 3.372112, 1e-6);
}

TEST(DistinctGames, CountedPerRunAndPerPairByHand) {
    // From random's side: g1 (3-1, 2-2, 1-3; 4 to 2), g2 (the same cards, 1 to 5: another
    // stake deck, another game), g3 (1-3, 2-2, 3-1; 2 to 4), g4 (1-2, 3-3, 2-1; 3 to 3).
    // In a run with match as A the same moves stand with the cards and scores swapped, but a
    // game with the names the other way round is another game (another seat), and g2's lines
    // there are another game again: random plays 1, 2, 3 and wins 5 to 1.
    const std::string g1 = game3(3, 1, 2, 2, 1, 3, 4, 2), g2 = game3(3, 1, 2, 2, 1, 3, 1, 5),
                      g3 = game3(1, 3, 2, 2, 3, 1, 2, 4);
    const std::string g1m = g3.substr(0, 36) + "FINAL_SCORE   2   4\n";  // g1 from match's side
    const std::string g3m = g1.substr(0, 36) + "FINAL_SCORE   4   2\n";
    const std::string g4m = game3(2, 1, 3, 3, 1, 2, 3, 3);
    const std::string g5 = "MOVES  4  1\nMOVES  3  2\nMOVES  2  3\nMOVES  1  4\nFINAL_SCORE 7 3\n";
    ASSERT_EQ(g1m, game3(1, 3, 2, 2, 3, 1, 2, 4));
    ASSERT_EQ(g3m, game3(3, 1, 2, 2, 1, 3, 4, 2));
    const std::string t = "Mon Jan  1 10:00:00 2024";
    TempDir dir;
    writeFile(dir.file("hand.log"), "SEED 5\n" + runStart(t, "random", "match") + g1 + g2 + g1 +
                                        g3 + g1 + runEnd + runStart(t, "MATCH", "Random") + g1m +
                                        g1m + g3m + g4m + g2 + runEnd +
                                        runStart(t, "random", "match") + g5 + g5 + runEnd +
                                        runStart(t, "RANDOM", "match") + g1 + runEnd);
    RunResult r = runTarnstat({"--csv", "hand.log"}, dir.path());
    EXPECT_EQ(r.err, "");
    // Runs: 5 games of which g1 three times (3 distinct); g1, g1, g3, g4, g2's lines (4); g5
    // twice (1); g1 (1). The seed is known but the games are not those tarn deals from it: the
    // cycle of a run that repeats a game is unknown, so its distinct move sequences count; one
    // that repeats none does not repeat. The last run is one game from the logged state 5.
    const std::vector<std::string> runFields = {"games", "distinct_moves", "distinct_games",
                                                "repeats"};
    std::vector<std::vector<std::string>> runs;
    for (const CsvRow& row : csvTable(r.out, 0)) runs.push_back(pick(row, runFields));
    EXPECT_EQ(runs, (std::vector<std::vector<std::string>>{{"5", "3", "3", "unknown"},
                                                           {"5", "4", "4", "unknown"},
                                                           {"2", "1", "1", "unknown"},
                                                           {"1", "1", "1", "no"}}));
    // Pairs: random-match at 3 cards over runs 1, 2 and 4 (names in any case): 11 games. From
    // random's side, random as A: g1 (+2), g2 (-4), g3 (-2) of run 1 and the game of state 5
    // (+2; known by its state, not its moves); random as B: g1m (+2), g3m (-2), g4m (0), g2's
    // lines (+4). 8 distinct games: 4 wins, 1 tie, 3 losses, (4 + 1/2) / 8 = 56.25%, mean
    // difference 2 / 8. Move sequences: the 3 of run 1 (run 4's g1 among them) and the 4 of
    // run 2. At 4 cards a pair of its own: g5 (+4).
    const std::vector<std::string> pairFields = {
        "first", "second", "cards",  "games",   "distinct_moves", "distinct_games",
        "wins",  "ties",   "losses", "win_pct", "mean_diff"};
    std::vector<std::vector<std::string>> pairs;
    for (const CsvRow& row : csvTable(r.out, 1)) pairs.push_back(pick(row, pairFields));
    EXPECT_EQ(pairs, (std::vector<std::vector<std::string>>{
                         {"random", "match", "3", "11", "7", "8", "4", "1", "3", "56.2", "0.25"},
                         {"random", "match", "4", "2", "1", "1", "1", "0", "0", "100.0", "4.00"}}));
}

TEST(DistinctGames, NamesArePairedAsTarnResolvesThem) {
    // Letters fold to lower case, except a stake matcher's offset character: matchmA plays
    // the stake minus 17 ('A' - '0') and matchma minus 49, two players.
    struct Case {
        std::string name, canonical;
    };
    for (const Case& c :
         {Case{"T000", "t000"}, Case{"RANDOM", "random"}, Case{"MatchP1", "matchp1"},
          Case{"MATCHMA", "matchmA"}, Case{"matchmA", "matchmA"}, Case{"matchma", "matchma"},
          Case{"Match", "match"}, Case{"MATCHXA", "matchxa"}, Case{"matchmAB", "matchmab"}})
        EXPECT_EQ(canonicalName(c.name), c.canonical) << c.name;
    PairTable table;
    RunGames run;
    run.cards = 13;
    run.games = 1;
    run.counted = {{1, 2}};
    for (const char* b : {"matchmA", "MATCHmA", "matchma"}) {
        run.nameA = "t000";
        run.nameB = b;
        addRunToPairs(table, run);
    }
    ASSERT_EQ(table.pairs.size(), 2u);
    EXPECT_EQ(table.pairs[0].second, "matchmA");
    EXPECT_EQ(table.pairs[0].games, 2);
    EXPECT_EQ(table.pairs[1].second, "matchma");
}

}  // namespace tarn
