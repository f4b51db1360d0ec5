/*
 * Runs the plan directory's file functions against real files in a fresh temporary directory per
 * test, then checks return codes and which names remain. The functions report failure as an errno
 * value, or as -1 with the errno in an out parameter for the lock. The later tests lay out units
 * by hand as result, log and cost files, read them back, then tidy, then remove one unit. That
 * order matters, since each step works on what the previous one left.
 */
#include "tarnleague/plan/directory.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>

#include "plans.h"
#include "support.h"

namespace tarn {

// The names in a directory, . and .. left out.
static std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    DIR* d = opendir(dir.c_str());
    // A directory that can't be opened gives an empty set, so a comparison with expected names
    // fails instead of crashing.
    if (d == nullptr) return names;
    while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            names.insert(e->d_name);
    closedir(d);
    return names;
}

TEST(Directory, AnAtomicWriteLeavesTheWholeFileAndNothingElse) {
    TempDir dir;
    std::string path = dir.file("u000004.result");
    ASSERT_EQ(writeFileAtomically(path, "old\n"), 0);
    ASSERT_EQ(writeFileAtomically(path, "new text\nof two lines\n"), 0);
    std::string text;
    ASSERT_EQ(readWholeFile(path, text), 0);
    EXPECT_EQ(text, "new text\nof two lines\n");
    // Comparing the whole set of names also catches a temporary file left beside the target, which
    // reading the target alone would miss.
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"u000004.result"});
    EXPECT_EQ(readWholeFile(dir.file("missing"), text), ENOENT);
    // Missing parents are not created here, unlike in makeDirectory; the error comes back and the
    // directory stays as it was.
    EXPECT_EQ(writeFileAtomically(dir.file("no/such/dir/file"), "x"), ENOENT);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"u000004.result"});
}

TEST(Directory, MakingADirectoryMakesItsParentsAndAcceptsOneThatExists) {
    TempDir dir;
    EXPECT_EQ(makeDirectory(dir.file("a/b/c")), 0);
    EXPECT_EQ(makeDirectory(dir.file("a/b/c")), 0);
    EXPECT_EQ(access(dir.file("a/b/c").c_str(), W_OK), 0);
    writeFile(dir.file("plain"), "x");
    EXPECT_NE(makeDirectory(dir.file("plain/d")), 0);
}

TEST(Directory, ADirectoryIsLockedForOneRunAtATime) {
    TempDir dir;
    int error = 0;
    int held = lockDirectory(dir.path(), false, error);
    ASSERT_GE(held, 0);
    // The second attempt comes from the same process, so the lock has to belong to the open
    // descriptor, not to the process.
    EXPECT_EQ(lockDirectory(dir.path(), false, error), -1);
    EXPECT_EQ(error, EWOULDBLOCK);
    close(held);
    int again = lockDirectory(dir.path(), false, error);
    EXPECT_GE(again, 0);
    close(again);
    EXPECT_EQ(lockDirectory(dir.file("missing"), false, error), -1);
    EXPECT_EQ(error, ENOENT);
}

// Only a unit whose log and result are both there is finished; tidying removes what an
// interrupted run leaves (temporary files, a result without its log) and nothing else.
TEST(Directory, AUnitIsFinishedWhenItsLogIsThereAndTidyingRemovesLeftovers) {
    TempDir dir;
    LeaguePlan plan = samplePlan({"a", "b"}, 64, 1);  // 4 units of 16
    // The counts 1 + 3 + 8 + 3 + 1 make 16, the states of one unit. resultOf records a log of 4
    // bytes with the checksum of "log\n", so the logs below hold just that text.
    for (long long u : {0, 1, 2})
        writeFile(unitResultPath(dir.path(), u), formatResult(resultOf(plan, u, {1, 3, 8, 3, 1})));
    writeFile(unitLogPath(dir.path(), 0), "log\n");
    writeFile(unitLogPath(dir.path(), 2), "log\n");
    writeFile(unitLogPath(dir.path(), 3), "log\n");  // no result: not finished
    writeFile(unitResultPath(dir.path(), 2), "damaged\n");
    for (const char* name : {"u000003.log.tmp.123", "league.plan.tmp.9", "notes.tmp.1", "u12.log"})
        writeFile(dir.file(name), "x");
    Finished finished;
    // A damaged unit is listed in troubled and does not make the call fail. Unit 1 (no log) and
    // unit 3 (no result) appear in neither list.
    ASSERT_EQ(readFinished(dir.path(), plan, finished), 0);
    ASSERT_EQ(finished.results.size(), 1u);
    EXPECT_EQ(finished.results[0].unit, 0);
    ASSERT_EQ(finished.troubled.size(), 1u);
    EXPECT_EQ(finished.troubled[0].unit, 2);
    EXPECT_EQ(finished.troubled[0].trouble, UnitTrouble::Damaged);
    EXPECT_EQ(finished.troubled[0].file, unitResultPath(dir.path(), 2));
    plan.shards = 2;
    plan.shard = 2;  // units 2 and 3 only
    // The same Finished is passed again, so unit 0 from the first call must be gone: results are
    // replaced, not appended.
    ASSERT_EQ(readFinished(dir.path(), plan, finished), 0);
    EXPECT_TRUE(finished.results.empty());

    ASSERT_EQ(tidyDirectory(dir.path()), 0);
    for (const char* gone : {"u000001.result", "u000003.log.tmp.123", "league.plan.tmp.9"})
        EXPECT_NE(access(dir.file(gone).c_str(), F_OK), 0) << gone;
    // The damaged result of unit 2 stays because its log is there, and the log of unit 3 stays
    // without a result. The last two names do not have the form of the directory's own files, so
    // tidying leaves them.
    for (const char* kept : {"u000000.result", "u000000.log", "u000002.result", "u000003.log",
                             "notes.tmp.1", "u12.log"})
        EXPECT_EQ(access(dir.file(kept).c_str(), F_OK), 0) << kept;
    ASSERT_EQ(removeUnit(dir.path(), 0), 0);
    EXPECT_NE(access(dir.file("u000000.log").c_str(), F_OK), 0);
    EXPECT_NE(access(dir.file("u000000.result").c_str(), F_OK), 0);
}

// A unit's cost file reads back, goes with its unit, and one without its result is a
// leftover that tidying removes.
TEST(Directory, AUnitsCostGoesWithItsUnit) {
    TempDir dir;
    LeaguePlan plan = samplePlan({"a", "b"}, 64, 1);
    UnitCost cost;
    cost.unit = 1;
    cost.first = 0;
    cost.second = 1;
    cost.sides[0] = {416, 0.25, 0.125};
    cost.sides[1] = {416, 1e-6, 0};
    writeFile(unitCostPath(dir.path(), 1), formatCost(cost));
    writeFile(unitCostPath(dir.path(), 2), formatCost(cost));  // no result: a leftover
    writeFile(unitResultPath(dir.path(), 1), formatResult(resultOf(plan, 1, {1, 3, 8, 3, 1})));
    writeFile(unitLogPath(dir.path(), 1), "log\n");
    UnitCost read;
    ASSERT_TRUE(readUnitCost(dir.path(), 1, read));
    // Comparing the formatted texts covers every written field at once, including the small 1e-6.
    EXPECT_EQ(formatCost(read), formatCost(cost));
    EXPECT_FALSE(readUnitCost(dir.path(), 2, read));  // it says unit 1
    ASSERT_EQ(tidyDirectory(dir.path()), 0);
    EXPECT_EQ(access(unitCostPath(dir.path(), 1).c_str(), F_OK), 0);
    EXPECT_NE(access(unitCostPath(dir.path(), 2).c_str(), F_OK), 0);
    ASSERT_EQ(removeUnit(dir.path(), 1), 0);
    EXPECT_NE(access(unitCostPath(dir.path(), 1).c_str(), F_OK), 0);
    // The bad texts are a first line with nothing after it, a stray character at the end, and a
    // negative number in place of 416.
    for (const std::string& bad : {std::string("tarnleague cost 2\n"), formatCost(cost) + "x",
                                   formatCost(cost).replace(formatCost(cost).find("416"), 3, "-4")})
        EXPECT_FALSE(parseCost(bad, read)) << bad;
}

}  // namespace tarn
