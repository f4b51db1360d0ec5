// tarnstat end to end: the command line, damaged and unreadable logs.
#include "tarnstat.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine.h"
#include "logtext.h"
#include "random.h"
#include "registry.h"
#include "strategy.h"
#include "support.h"

TEST(DamagedLogs, AreReportedAndSkippedNeverFatal) {
    const std::string t = "Mon Jan  1 10:00:00 2024";
    const std::string junk = "hello\nMOVES 1 2\nFINAL_SCORE 1 2\n" +
                             runStart(t, "random", "match") +
                             "FINAL_SCORE 3 3\nMOVES x y\nSTRATAX foo\n\nSEED abc\n" + game(2, 1) +
                             runEnd + "MOVES 1 1\nSTRATA match\nEND_TIME again\nxyzzy\n";
    struct Case {
        std::string name, content;
        std::vector<std::string> args;
        std::vector<std::string> outLines;  // lines the report must hold
        std::string err;
        int status;
    };
    const std::vector<Case> cases = {
        {"cut.log",
         runStart(t, "random", "match") + game(2, 1) + "MOVES  1  3\nMOVES  2",
         {"--verify"},
         {runRow({"1", t, "random", "match", "3", "1", "1", "1", "1", "0", "0", "2.00", "1.00",
                  "incomplete (no END lines)"}),
          "     cut off (no END lines); not checked: first run in the file: its starting seed is "
          "not logged"},
         "tarnstat: cut.log:10: MOVES value is not two numbers\n",
         1},
        {"incomplete.log",
         "SEED 3\n" + runStart(t, "random", "match") + game(2, 1) + game(0, 6) + "MOVES  1  1\n",
         {"--verify"},
         {runRow({"1", t, "random", "match", "3", "2", "2", "2", "1", "1", "0", "1.00", "3.50",
                  "incomplete (no END lines)"}),
          // Cut off, it is compared as far as it goes: these games are no deal of seed 3.
          "     differs at game 1 turn 1: logged 3 1, replayed 3 3 (already the first move: a run "
          "played from a preset deal cannot be told from an edited one)"},
         "",
         1},
        {"junk.log",
         junk,
         {},
         {runRow({"1", t, "random", "match", "3", "1", "1", "1", "1", "0", "0", "2.00", "1.00"})},
         "tarnstat: junk.log:1: not a keyed line of the log\n"
         "tarnstat: junk.log:2: MOVES line outside a game\n"
         "tarnstat: junk.log:3: FINAL_SCORE line outside a game\n"
         "tarnstat: junk.log:8: FINAL_SCORE line without MOVES\n"
         "tarnstat: junk.log:9: MOVES value is not two numbers\n"
         "tarnstat: junk.log:10: not a keyed line of the log\n"
         "tarnstat: junk.log:11: not a keyed line of the log\n"
         "tarnstat: junk.log:12: SEED value is not a number\n"
         "tarnstat: junk.log:19: MOVES line outside a game\n"
         "tarnstat: junk.log:20: STRATA line outside a run\n"
         "tarnstat: junk.log: 2 more damaged lines not shown\n",
         0},
        {"empty.log", "", {}, {"empty.log: no runs"}, "", 0},
        {"",
         "",
         {"missing.log", "empty.log"},
         {"empty.log: no runs"},
         "tarnstat: cannot read missing.log: No such file or directory\n",
         2},
        {"", "", {"."}, {}, "tarnstat: cannot read .: not a regular file\n", 2},
        {"",
         "",
         {"-x"},
         {},
         "tarnstat: unknown option -x\nusage: tarnstat [-v] [--verify] [-j N] [--csv | --json] "
         "[LOG ...]\n",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.empty() ? c.args[0] : c.name);
        TempDir dir;
        if (!c.name.empty()) writeFile(dir.file(c.name), c.content);
        writeFile(dir.file("empty.log"), "");
        std::vector<std::string> args = c.args;
        if (!c.name.empty()) args.push_back(c.name);
        RunResult r = runTarnstat(args, dir.path());
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
        for (const std::string& line : c.outLines)
            EXPECT_TRUE(hasLine(r.out, line)) << line << "\n" << r.out;
    }
}

TEST(DamagedLogs, AnUnreadableLogIsNamedWithStatus2) {
    if (std::string why = unprivilegedRunProblem(TARNSTAT_BINARY); !why.empty())
        GTEST_SKIP() << why;
    TempDir dir;
    chmod(dir.path().c_str(), 0777);
    writeFile(dir.file("secret.log"), "SEED 1\n");
    chmod(dir.file("secret.log").c_str(), 0200);
    RunLimits limits;
    limits.unprivileged = true;
    RunResult r = runProgram(TARNSTAT_BINARY, {"secret.log"}, "", dir.path(), limits);
    EXPECT_EQ(r.err, "tarnstat: cannot read secret.log: Permission denied\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 2);
}
