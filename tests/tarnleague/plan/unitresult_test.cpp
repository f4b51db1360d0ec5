// unitresult: a unit's result file read back, and the sequential test over units.
#include "tarnleague/plan/unitresult.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plans.h"
#include "support.h"
#include "tarnleague/plan/logcheck.h"

namespace tarn {

// A result reads back when it is the plan's unit of that index and adds up; a result of
// another league or another unit is foreign; anything else is damage.
TEST(UnitResult, AResultReadsBackOnlyAsItsOwnUnit) {
    LeaguePlan plan = samplePlan({"a", "b", "c"}, 40, 1);  // units of 16, 16 and 8 states
    UnitResult r = resultOf(plan, 7, {1, 2, 3, 1, 1});     // chunk 2, pair 1 (a-c): 8 states
    std::string text = formatResult(r);
    UnitResult read;
    ASSERT_EQ(parseResult(text, plan, 7, read), ResultRead::Ok);
    EXPECT_EQ(formatResult(read), text);
    EXPECT_EQ(read.first, 0);
    EXPECT_EQ(read.second, 2);
    EXPECT_EQ(read.log.name, "u000007.log");
    EXPECT_EQ(read.log.bytes, 4);
    EXPECT_EQ(read.log.checksum, fnv1a64("log\n", 4));
    EXPECT_EQ(parseResult(text, plan, 6, read), ResultRead::Foreign);  // another unit's name
    LeaguePlan other = plan;
    other.seed = 2;
    EXPECT_EQ(parseResult(text, other, 7, read), ResultRead::Foreign);
    other = plan;
    other.players[2] = "d";
    EXPECT_EQ(parseResult(text, other, 7, read), ResultRead::Foreign);
    UnitResult none = r;
    none.log = LogRecord();
    ASSERT_EQ(parseResult(formatResult(none), plan, 7, read), ResultRead::Ok);
    EXPECT_EQ(read.log.name, "");
    auto replaced = [&text](const std::string& from, const std::string& to) {
        std::string t = text;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    EXPECT_EQ(parseResult(replaced("pair 0 2", "pair 0 1"), plan, 7, read), ResultRead::Foreign);
    for (const std::string& damaged :
         {replaced("states 8", "states 9"), replaced("counts 1 2 3 1 1", "counts 1 2 3 1 2"),
          replaced("games 16", "games 17"), replaced("wins 3", "wins 4"),
          replaced("log u000007.log 4", "log u000007.log x"),
          replaced("league " + r.league, "league " + r.league.substr(1)),
          text.substr(0, text.size() - 1), text + "more\n",
          std::string("tarnleague result 1") + text.substr(19)})
        EXPECT_EQ(parseResult(damaged, plan, 7, read), ResultRead::Damaged) << damaged;
}

// A sampled league's result holds each game pair (a, b, c played 8 states of the first unit
// of pair a-c, chunk 2): they read back in their order, and game pairs that do not add up to
// the tally, or lines out of their form, are damage. A result without them (an older one)
// still reads.
TEST(UnitResult, TheGamePairsOfAResultAddUpToItsTally) {
    LeaguePlan plan = samplePlan({"a", "b", "c"}, 40, 1);
    UnitResult r = withOutcomes(resultOf(plan, 7, {1, 2, 3, 1, 1}));
    std::string text = formatResult(r);
    EXPECT_NE(text.find("\nhalf_points 01122234\npair_diffs -20 -10 -10 0 0 0 10 20\nlog "),
              std::string::npos)
        << text;
    UnitResult read;
    ASSERT_EQ(parseResult(text, plan, 7, read), ResultRead::Ok);
    ASSERT_EQ(read.outcomes.size(), 8u);
    EXPECT_EQ(read.outcomes[7].halfPoints, 4);
    EXPECT_EQ(read.outcomes[7].diff, 20);
    EXPECT_EQ(formatResult(read), text);
    auto replaced = [&text](const std::string& from, const std::string& to) {
        std::string t = text;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    for (const std::string& damaged :
         {replaced("01122234", "01122244"), replaced("01122234", "0112223"),
          replaced("-20 -10", "-20 -11"), replaced(" 10 20\n", " 10\n"),
          replaced(" 10 20\n", " 10 20 30\n"), replaced("pair_diffs -20", "pair_diffs  -20"),
          replaced("\npair_diffs", "\npairdiffs"), replaced(" 0 0 0", " 0 00 0")})
        EXPECT_EQ(parseResult(damaged, plan, 7, read), ResultRead::Damaged) << damaged;
    // In the league they stand at their places in the sequence of start states, 32 .. 39.
    League league = emptyLeague(plan);
    addResult(league, plan, r);
    bool flipped = false;
    const PairResult* pair = findPair(league, 0, 2, flipped);
    ASSERT_EQ(pair->outcomes.size(), 40u);
    EXPECT_EQ(pair->recorded, 8);
    EXPECT_EQ(pair->outcomes[31].halfPoints, NoOutcome);
    EXPECT_EQ(pair->outcomes[32].halfPoints, 0);
    EXPECT_EQ(pair->outcomes[39].diff, 20);
    EXPECT_TRUE(outcomesRecorded(league));
    r.outcomes.clear();
    ASSERT_EQ(parseResult(formatResult(r), plan, 7, read), ResultRead::Ok);
    EXPECT_TRUE(read.outcomes.empty());
    addResult(league, plan, resultOf(plan, 0, {16, 0, 0, 0, 0}));
    EXPECT_FALSE(outcomesRecorded(league));
}

// The test counts units in order up to the first missing one, and stops at the first unit
// after which the LLR is beyond a bound; units after that do not count.
TEST(UnitResult, TheSequentialTestLooksAfterEachUnitInOrder) {
    LeaguePlan plan = samplePlan({"a", "b"}, 0, 1);
    plan.choice = StateChoice::Sprt;
    plan.sprt = {0, 50, 0.05, 0.05};
    std::vector<UnitResult> results;
    for (long long u = 0; u < 40; u++) results.push_back(resultOf(plan, u, {2, 6, 10, 8, 6}));
    std::vector<const UnitResult*> byUnit((size_t)unitCount(plan), nullptr);
    long long counts[PairOutcomes] = {};
    long long expected = -1;
    for (long long u = 0; u < 40; u++) {
        for (int k = 0; k < PairOutcomes; k++) counts[k] += results[(size_t)u].tally.counts[k];
        if (expected < 0 && sprt(counts, 0, 50, 0.05, 0.05).verdict != SprtVerdict::Continue)
            expected = u + 1;
    }
    ASSERT_GT(expected, 1);  // these units decide, and not at once
    for (long long u = 0; u < 40; u++) byUnit[(size_t)u] = &results[(size_t)u];
    SprtProgress p = sprtProgress(plan, byUnit);
    EXPECT_TRUE(p.decided);
    EXPECT_EQ(p.units, expected);
    EXPECT_EQ(p.result.verdict, SprtVerdict::AcceptH1);
    byUnit[(size_t)expected - 2] = nullptr;  // a gap before the decision: undecided there
    p = sprtProgress(plan, byUnit);
    EXPECT_FALSE(p.decided);
    EXPECT_EQ(p.units, expected - 2);
    EXPECT_EQ(p.result.verdict, SprtVerdict::Continue);
}

// Forfeits stand in a line of their own, only when a game was lost so: the first player's by
// kind, then the second's; more than the games, or a line of zeros, is damage.
TEST(UnitResult, ForfeitsReadBackAndNeverExceedTheGames) {
    LeaguePlan plan = samplePlan({"a", "b", "c"}, 40, 1);
    UnitResult r = resultOf(plan, 7, {4, 1, 1, 1, 1});
    r.tally.forfeits[forfeitIndex(Forfeit::Timeout)] = 3;
    r.tally.otherForfeits[forfeitIndex(Forfeit::Flood)] = 1;
    std::string text = formatResult(r);
    EXPECT_NE(text.find("\nforfeits 3 0 0 0 0 0 0 0 0 0 0 0 1 0\nlog "), std::string::npos) << text;
    UnitResult read;
    ASSERT_EQ(parseResult(text, plan, 7, read), ResultRead::Ok);
    EXPECT_EQ(read.tally.forfeits[0], 3);
    EXPECT_EQ(read.tally.otherForfeits[5], 1);
    EXPECT_EQ(forfeitCount(flipTally(read.tally)), 1);
    EXPECT_EQ(formatResult(resultOf(plan, 7, {4, 1, 1, 1, 1})).find("forfeits"), std::string::npos);
    auto replaced = [&text](const std::string& from, const std::string& to) {
        std::string t = text;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    for (const std::string& damaged :
         {replaced("forfeits 3", "forfeits 30"),
          replaced("forfeits 3 0 0 0 0 0 0 0 0 0 0 0 1", "forfeits 0 0 0 0 0 0 0 0 0 0 0 0 0"),
          replaced(" 1 0\nlog", " 1\nlog"), replaced("forfeits 3", "forfeits -3")})
        EXPECT_EQ(parseResult(damaged, plan, 7, read), ResultRead::Damaged) << damaged;
}

// A stored log's forfeits: the game's place in the unit, the turn, the side and the kind.
TEST(UnitResult, AStoredLogsForfeitsAreFoundWhereTheyStand) {
    const std::string log =
        "LEAGUE_UNIT 0 0123456789abcdef\nSEED 5\nSTART_TIME x\nSTRATA p\nSTRATB q\n"
        "MOVES  1  2\nFINAL_SCORE   0   1\nEND_TIME x\nSEED 6\nSEED 5\nSTART_TIME x\n"
        "STRATA q\nSTRATB p\nMOVES  2  1\nFORFEIT B garbage\nFINAL_SCORE   3   0\nEND_TIME x\n"
        "SEED 7\nSEED 8\nSTART_TIME x\nFORFEIT A hang\nFINAL_SCORE   0   3\nEND_TIME x\n";
    TempDir dir;
    writeFile(dir.file("u000000.log"), log);
    std::vector<ForcedForfeit> f = forfeitsOfLog(dir.file("u000000.log"));
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].game, 1);
    EXPECT_EQ(f[0].turn, 2);
    EXPECT_EQ(f[0].side, 1);
    EXPECT_EQ(f[0].kind, Forfeit::Garbage);
    EXPECT_EQ(f[1].game, 2);
    EXPECT_EQ(f[1].turn, 1);
    EXPECT_EQ(f[1].side, 0);
    EXPECT_EQ(f[1].kind, Forfeit::Hang);
}

}  // namespace tarn
