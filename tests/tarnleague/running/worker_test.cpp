#include "tarnleague/running/worker.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "players/registry.h"
#include "support.h"
#include "tarnleague/plan/directory.h"

namespace tarn {

namespace {

// A plan of two computer players at five cards: 32 start states, two units of 16.
struct SmallLeague {
    LeaguePlan plan;
    std::vector<std::uint32_t> states;
    std::unique_ptr<Strategy> a, b;
    SmallLeague() {
        plan.players = {"t000", "match"};
        plan.cards = 5;
        plan.games = 32;
        plan.seed = 7;
        states = startStates(plan);
        findStrategy("t000", a);
        findStrategy("match", b);
    }
    UnitWork work(const std::string& dir) const {
        UnitWork w;
        w.plan = &plan;
        w.states = &states;
        w.players = {a.get(), b.get()};
        w.dir = dir;
        return w;
    }
};

int entries(const std::string& dir) {
    int n = 0;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = d != nullptr ? readdir(d) : nullptr) n += e->d_name[0] != '.';
    if (d != nullptr) closedir(d);
    return n;
}

}  // namespace

TEST(Worker, AUnitCommitsItsLogAndResultAndCountsEveryGame) {
    SmallLeague league;
    TempDir dir;
    std::atomic<long long> games{0};
    UnitWork work = league.work(dir.path());
    work.gamesPlayed = &games;
    UnitOutcome outcome = playUnit(work, 1);
    ASSERT_EQ(outcome.status, UnitStatus::Done);
    const Tally& t = outcome.result.tally;
    EXPECT_EQ(outcome.result.unit, 1);
    EXPECT_EQ(outcome.result.states, 16);
    EXPECT_EQ(t.games, 32);
    EXPECT_EQ(t.wins + t.ties + t.losses, 32);
    EXPECT_EQ(games.load(), 32);
    // Each game: the SEED line of its start state, then its block, ending in a SEED line;
    // the unit's second run of 16 states, each from both seats.
    std::vector<std::string> seeds = logValues(readFile(unitLogPath(dir.path(), 1)), "SEED");
    ASSERT_EQ(seeds.size(), 64u);
    for (size_t i = 0; i < 16; i++) {
        std::string state = std::to_string(league.states[16 + i]);
        EXPECT_EQ(seeds[4 * i], state) << i;
        EXPECT_EQ(seeds[4 * i + 2], state) << i;
    }
    EXPECT_EQ(entries(dir.path()), 3);  // the log, the result and the cost, nothing else
}

TEST(Worker, AStoppedOrFailedUnitLeavesNoFileBehind) {
    SmallLeague league;
    TempDir dir;
    std::atomic<int> stop{1};
    UnitWork work = league.work(dir.path());
    work.stop = &stop;
    EXPECT_EQ(playUnit(work, 0).status, UnitStatus::Stopped);
    EXPECT_EQ(entries(dir.path()), 0);

    UnitOutcome failed = playUnit(league.work(dir.file("missing")), 0);
    EXPECT_EQ(failed.status, UnitStatus::Failed);
    EXPECT_STREQ(failed.step, "create");
    EXPECT_EQ(failed.error, ENOENT);
    EXPECT_EQ(entries(dir.path()), 0);
}

}  // namespace tarn
