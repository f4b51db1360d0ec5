// plan and unitresult: the plan's pairs, units, shards and start states, its file and the unit
// results' file, the sequential test over units, and the directory's finished units.
#include "tarnleague/plan/plan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/checksum.h"
#include "game/random.h"
#include "support.h"
#include "tarnleague/plan/directory.h"
#include "tarnleague/plan/unitresult.h"

namespace tarn {

namespace {

LeaguePlan samplePlan(std::vector<std::string> players, long long games, std::uint64_t seed) {
    LeaguePlan plan;
    plan.players = players;
    plan.games = games;
    plan.seed = seed;
    return plan;
}

LeaguePlan allPlan(std::vector<std::string> players) {
    LeaguePlan plan;
    plan.players = players;
    plan.choice = StateChoice::All;
    return plan;
}

// A result for a unit of the plan with the given pentanomial counts (games worked out
// from them: a pair scoring k half points is k/2 wins' worth, spread as wins and ties).
UnitResult resultOf(const LeaguePlan& plan, long long unit, std::vector<long long> counts) {
    UnitResult r;
    Unit u = planUnit(plan, unit);
    PlayerPair pair = planPairs(plan)[(size_t)u.pair];
    r.league = leagueKey(plan);
    r.unit = unit;
    r.log = {unitLogName(unit, LogForm::Plain), 4, fnv1a64("log\n", 4)};  // a log "log\n"
    r.first = pair.first;
    r.second = pair.second;
    for (int k = 0; k < PairOutcomes; k++) {
        long long n = counts[(size_t)k];
        r.states += n;
        r.tally.counts[k] = n;
        r.tally.games += 2 * n;
        // half points 0: two losses; 1: a loss and a tie; 2: two ties; 3: a win and a tie;
        // 4: two wins.
        r.tally.wins += n * (k == 4 ? 2 : k == 3 ? 1 : 0);
        r.tally.ties += n * (k == 1 || k == 3 ? 1 : k == 2 ? 2 : 0);
        r.tally.losses += n * (k == 0 ? 2 : k == 1 ? 1 : 0);
        r.tally.sumDiff += n * (k - 2) * 10;
        r.tally.sumPairDiffSquares += n * (k - 2) * 10 * (k - 2) * 10;
    }
    return r;
}

}  // namespace

// Every (pair, start state position) of the plan is in exactly one unit, units of a chunk
// run over all pairs before the next chunk, and the shards of any count cut the units
// into consecutive runs that cover them all once.
TEST(League, UnitsAndShardsCoverEveryPairAndStateOnce) {
    struct Case {
        LeaguePlan plan;
        size_t pairs;
        int unitStates;
    };
    LeaguePlan gauntlet = samplePlan({"a", "b", "c", "d"}, 100, 1);
    gauntlet.gauntlet = true;
    const std::vector<Case> cases = {
        {samplePlan({"a", "b", "c"}, 100, 1), 3, 16},  // 100 / 16 = 6.25: 16 at least
        {samplePlan({"a", "b"}, 5000, 1), 1, 313},     // a sixteenth
        {samplePlan({"a", "b", "c", "d"}, 134456, 1), 6, 1024},
        {allPlan({"a", "b", "c", "d", "e"}), 10, 1024},
        {gauntlet, 3, 16},
    };
    for (const Case& c : cases) {
        std::vector<PlayerPair> pairs = planPairs(c.plan);
        ASSERT_EQ(pairs.size(), c.pairs);
        EXPECT_EQ(unitStates(c.plan), c.unitStates);
        std::vector<std::vector<int>> seen(pairs.size(),
                                           std::vector<int>((size_t)statesPerPair(c.plan)));
        for (long long u = 0; u < unitCount(c.plan); u++) {
            Unit unit = planUnit(c.plan, u);
            EXPECT_EQ(unit.pair, u % (long long)pairs.size());
            EXPECT_GT(unit.states, 0);
            for (int i = 0; i < unit.states; i++)
                seen[(size_t)unit.pair][(size_t)(unit.firstState + i)]++;
        }
        for (const auto& pair : seen)
            EXPECT_EQ(std::count(pair.begin(), pair.end(), 1), (long)pair.size());
        for (int shards : {1, 2, 7, (int)unitCount(c.plan)}) {
            LeaguePlan plan = c.plan;
            plan.shards = shards;
            long long next = 0;
            for (plan.shard = 1; plan.shard <= shards; plan.shard++) {
                UnitRange range = shardUnits(plan);
                EXPECT_EQ(range.begin, next);
                EXPECT_GE(range.end, range.begin);
                next = range.end;
            }
            EXPECT_EQ(next, unitCount(c.plan));
        }
    }
    EXPECT_EQ(planPairs(gauntlet)[2].first, 0);
    EXPECT_EQ(planPairs(gauntlet)[2].second, 3);
}

// --all plays 0 .. 134455 in order; a sample is that many distinct states, the same for the
// same seed, a prefix of a longer sample of that seed, and another order for another seed.
TEST(League, StartStatesAreTheEnumerationOrDistinctStatesOfTheSeed) {
    std::vector<std::uint32_t> all = startStates(allPlan({"a", "b"}));
    ASSERT_EQ(all.size(), (size_t)RandomStates);
    for (size_t i = 0; i < all.size(); i++) ASSERT_EQ(all[i], i);

    std::vector<std::uint32_t> sample = startStates(samplePlan({"a", "b"}, 5000, 42));
    ASSERT_EQ(sample.size(), 5000u);
    EXPECT_EQ(std::set<std::uint32_t>(sample.begin(), sample.end()).size(), 5000u);
    EXPECT_LT(*std::max_element(sample.begin(), sample.end()), RandomStates);
    EXPECT_EQ(startStates(samplePlan({"x", "y", "z"}, 5000, 42)), sample);
    std::vector<std::uint32_t> longer = startStates(samplePlan({"a", "b"}, 9000, 42));
    EXPECT_TRUE(std::equal(sample.begin(), sample.end(), longer.begin()));
    EXPECT_NE(startStates(samplePlan({"a", "b"}, 5000, 43)), sample);
    // The whole permutation (a sequential test's list) holds every state once.
    LeaguePlan sprt = samplePlan({"a", "b"}, 0, 42);
    sprt.choice = StateChoice::Sprt;
    std::vector<std::uint32_t> every = startStates(sprt);
    EXPECT_TRUE(std::equal(sample.begin(), sample.end(), every.begin()));
    std::sort(every.begin(), every.end());
    EXPECT_EQ(every, all);
}

// The plan file reads back to the same plan, and a text that is not exactly a plan's is
// refused; plans that differ only in the shard are the same league.
TEST(League, ThePlanFileReadsBackAndDamageIsRefused) {
    LeaguePlan sprt = samplePlan({"t000", "t010"}, 0, 18446744073709551615ull);
    sprt.choice = StateChoice::Sprt;
    sprt.sprt = {-1.5, 10, 0.05, 0.1};
    LeaguePlan gauntlet = allPlan({"random", "match", "t000"});
    gauntlet.gauntlet = true;
    gauntlet.cards = 7;
    gauntlet.shard = 3;
    gauntlet.shards = 8;
    for (const LeaguePlan& plan : {samplePlan({"a", "b", "c"}, 1000, 7), sprt, gauntlet}) {
        LeaguePlan read;
        ASSERT_TRUE(parsePlan(formatPlan(plan), read)) << formatPlan(plan);
        EXPECT_EQ(formatPlan(read), formatPlan(plan));
        EXPECT_TRUE(sameLeague(read, plan));
    }
    EXPECT_EQ(formatPlan(sprt),
              "tarnleague plan 1\nplayers t000 t010\ncards 13\npairs round-robin\nstates sprt\n"
              "seed 18446744073709551615\nsprt -1.5 10 0.05 0.1\nunit_states 32\nunits 4202\n"
              "shard 1/1\n");
    LeaguePlan other = gauntlet;
    other.shard = 1;
    EXPECT_TRUE(sameLeague(other, gauntlet));
    other.cards = 8;
    EXPECT_FALSE(sameLeague(other, gauntlet));

    std::string good = formatPlan(samplePlan({"a", "b", "c"}, 1000, 7));
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::vector<std::string> damaged = {
        "",
        good.substr(0, good.size() - 1),           // no last newline
        good.substr(0, good.find("units")),        // cut short
        replaced("plan 1", "plan 2"),              // another version
        replaced("units 48", "units 49"),          // derived figures that disagree
        replaced("players a b c", "players a"),    // one player
        replaced("sample 1000", "sample 134457"),  // more states than there are
        replaced("cards 13", "cards 14"),
        replaced("shard 1/1", "shard 2/1"),
        replaced("round-robin", "knockout"),
        replaced("seed 7", "seed x"),
    };
    for (const std::string& text : damaged) {
        LeaguePlan read;
        EXPECT_FALSE(parsePlan(text, read)) << text;
    }
}

// A result reads back when it is the plan's unit of that index and adds up; a result of
// another league or another unit is foreign; anything else is damage.
TEST(League, AResultReadsBackOnlyAsItsOwnUnit) {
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

// The test counts units in order up to the first missing one, and stops at the first unit
// after which the LLR is beyond a bound; units after that do not count.
TEST(League, TheSequentialTestLooksAfterEachUnitInOrder) {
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

// Only a unit whose log and result are both there is finished; tidying removes what an
// interrupted run leaves (temporary files, a result without its log) and nothing else.
TEST(Ledger, AUnitIsFinishedWhenItsLogIsThereAndTidyingRemovesLeftovers) {
    TempDir dir;
    LeaguePlan plan = samplePlan({"a", "b"}, 64, 1);  // 4 units of 16
    for (long long u : {0, 1, 2})
        writeFile(unitResultPath(dir.path(), u), formatResult(resultOf(plan, u, {1, 3, 8, 3, 1})));
    writeFile(unitLogPath(dir.path(), 0), "log\n");
    writeFile(unitLogPath(dir.path(), 2), "log\n");
    writeFile(unitLogPath(dir.path(), 3), "log\n");  // no result: not finished
    writeFile(unitResultPath(dir.path(), 2), "damaged\n");
    for (const char* name : {"u000003.log.tmp.123", "league.plan.tmp.9", "notes.tmp.1", "u12.log"})
        writeFile(dir.file(name), "x");
    Finished finished;
    ASSERT_EQ(readFinished(dir.path(), plan, finished), 0);
    ASSERT_EQ(finished.results.size(), 1u);
    EXPECT_EQ(finished.results[0].unit, 0);
    ASSERT_EQ(finished.troubled.size(), 1u);
    EXPECT_EQ(finished.troubled[0].unit, 2);
    EXPECT_EQ(finished.troubled[0].trouble, UnitTrouble::Damaged);
    EXPECT_EQ(finished.troubled[0].file, unitResultPath(dir.path(), 2));
    plan.shards = 2;
    plan.shard = 2;  // units 2 and 3 only
    ASSERT_EQ(readFinished(dir.path(), plan, finished), 0);
    EXPECT_TRUE(finished.results.empty());

    ASSERT_EQ(tidyDirectory(dir.path()), 0);
    for (const char* gone : {"u000001.result", "u000003.log.tmp.123", "league.plan.tmp.9"})
        EXPECT_NE(access(dir.file(gone).c_str(), F_OK), 0) << gone;
    for (const char* kept : {"u000000.result", "u000000.log", "u000002.result", "u000003.log",
                             "notes.tmp.1", "u12.log"})
        EXPECT_EQ(access(dir.file(kept).c_str(), F_OK), 0) << kept;
    ASSERT_EQ(removeUnit(dir.path(), 0), 0);
    EXPECT_NE(access(dir.file("u000000.log").c_str(), F_OK), 0);
    EXPECT_NE(access(dir.file("u000000.result").c_str(), F_OK), 0);
}

}  // namespace tarn
