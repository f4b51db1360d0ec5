#include "tarnleague/running/runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/checksum.h"
#include "players/registry.h"
#include "support.h"
#include "tarnleague/plan/directory.h"

namespace tarn {

namespace {

// Runs every unit of a three-player plan at five cards with the given number of workers
// into dir; the results by unit.
std::vector<std::string> runAll(const std::string& dir, int jobs, RunEnd& end) {
    LeaguePlan plan;
    plan.players = {"t000", "match", "random"};
    plan.cards = 5;
    plan.games = 48;  // three units of 16 per pair
    plan.seed = 11;
    std::vector<std::uint32_t> states = startStates(plan);
    std::vector<std::unique_ptr<Strategy>> owned;
    RunRequest request;
    request.plan = &plan;
    request.states = &states;
    for (const std::string& name : plan.players) {
        std::unique_ptr<Strategy> made;
        findStrategy(name.c_str(), made);
        request.players.push_back(made.get());
        owned.push_back(std::move(made));
    }
    request.dir = dir;
    for (long long u = unitCount(plan) - 1; u >= 0; u--) request.todo.push_back(u);
    request.jobs = jobs;
    std::vector<UnitResult> finished;
    RunFailure failure;
    end = runUnits(request, finished, failure);
    std::sort(finished.begin(), finished.end(),
              [](const UnitResult& x, const UnitResult& y) { return x.unit < y.unit; });
    std::vector<std::string> texts;
    for (const UnitResult& r : finished) texts.push_back(formatResult(r));
    return texts;
}

}  // namespace

TEST(Runner, AnyNumberOfWorkersPlaysEveryUnitToTheSameResultsAndLogs) {
    TempDir one, three;
    RunEnd endOne, endThree;
    std::vector<std::string> alone = runAll(one.path(), 1, endOne);
    std::vector<std::string> shared = runAll(three.path(), 3, endThree);
    EXPECT_EQ(endOne, RunEnd::Finished);
    EXPECT_EQ(endThree, RunEnd::Finished);
    ASSERT_EQ(alone.size(), 9u);
    // A log's length and checksum follow its time values: the rest of every result is the
    // same, and each vouches for its own log.
    auto withoutSums = [](std::vector<std::string> texts) {
        for (std::string& t : texts) t = withoutLogSum(t);
        return texts;
    };
    EXPECT_EQ(withoutSums(shared), withoutSums(alone));
    for (long long u = 0; u < 9; u++) {
        EXPECT_EQ(readFile(unitResultPath(three.path(), u)), shared[(size_t)u]) << u;
        std::string log = readFile(unitLogPath(three.path(), u));
        const std::string& result = shared[(size_t)u];
        size_t sum = result.rfind(' '), length = result.rfind(' ', sum - 1);
        EXPECT_EQ(result.substr(length + 1),
                  std::to_string(log.size()) + " " + hex16(fnv1a64(log.data(), log.size())) + "\n")
            << u;
        EXPECT_EQ(withoutTimes(readFile(unitLogPath(three.path(), u))),
                  withoutTimes(readFile(unitLogPath(one.path(), u))))
            << u;
    }
}

}  // namespace tarn
