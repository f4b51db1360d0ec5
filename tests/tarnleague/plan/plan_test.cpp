// plan: the plan's pairs, units, shards and start states, and its file.
#include "tarnleague/plan/plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/random.h"
#include "plans.h"

namespace tarn {

// Every (pair, start state position) of the plan is in exactly one unit, units of a chunk
// run over all pairs before the next chunk, and the shards of any count cut the units
// into consecutive runs that cover them all once.
TEST(Plan, UnitsAndShardsCoverEveryPairAndStateOnce) {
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
TEST(Plan, StartStatesAreTheEnumerationOrDistinctStatesOfTheSeed) {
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
TEST(Plan, ThePlanFileReadsBackAndDamageIsRefused) {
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

// The definitions of a league's outside players are lines of its plan, in the players'
// order, after theirs: they read back, make another league when they change, and an earlier
// stage keeps only its own players' definitions.
TEST(Plan, TheDefinitionsOfOutsidePlayersAreKeptInThePlan) {
    LeaguePlan plan = samplePlan({"mine", "random", "yours"}, 100, 3);
    EngineDefinition mine, yours;
    std::string word;
    ASSERT_EQ(parseDefinition("name=mine cmd=python3 arg=\"my player.py\" tc=5+0.1", mine, word),
              DefinitionStatus::Ok);
    ASSERT_EQ(parseDefinition("name=yours cmd=./yours", yours, word), DefinitionStatus::Ok);
    plan.engines = {mine, yours};
    std::string text = formatPlan(plan);
    EXPECT_EQ(text.substr(0, text.find("\ncards")),
              "tarnleague plan 1\nplayers mine random yours\n"
              "engine name=mine cmd=python3 arg=\"my player.py\" tc=5+0.1\n"
              "engine name=yours cmd=./yours");
    LeaguePlan read;
    ASSERT_TRUE(parsePlan(text, read)) << text;
    EXPECT_EQ(formatPlan(read), text);
    LeaguePlan changed = plan;
    changed.engines[1].args.push_back("-v");
    EXPECT_NE(leagueKey(changed), leagueKey(plan));
    LeaguePlan none = plan;
    none.engines.clear();
    EXPECT_EQ(leagueKey(none), leagueKey(samplePlan({"mine", "random", "yours"}, 100, 3)));

    LeaguePlan grown = plan;  // yours joined later
    grown.stages = {2};
    LeaguePlan earlier = stagePlan(grown, 0);
    EXPECT_EQ(earlier.engines.size(), 1u);
    LeaguePlan first = plan;
    first.players.resize(2);
    first.engines.resize(1);
    EXPECT_TRUE(extendsLeague(first, plan));
    first.engines[0].args.clear();
    EXPECT_FALSE(extendsLeague(first, plan));

    for (const std::string& damaged :
         {std::string(text).replace(text.find("engine name=yours"), 17, "engine name=other"),
          std::string(text).replace(text.find(" tc=5+0.1"), 9, " tc=x"),
          std::string(text).replace(text.find("players mine random yours"), 25,
                                    "players yours random mine")}) {
        EXPECT_FALSE(parsePlan(damaged, read)) << damaged;
    }
}

}  // namespace tarn
