// The program under damaged logs, failing writes and concurrent runs, end to end.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "options.h"
#include "random.h"
#include "support.h"


// Permission bits don't hold back a privileged user, so the run must be unprivileged for the two
// chmod cases to fail, and the test is skipped where that can't be arranged. The four names cover
// a directory, a missing parent, a file that can't be written and one that can't be read.
TEST(LogFaults, RefusesALogItCannotOpenAndLeavesItAsItWas) {
    if (std::string why = unprivilegedRunProblem(TARN_BINARY); !why.empty()) GTEST_SKIP() << why;
    TempDir dir;
    chmod(dir.path().c_str(), 0777);  // the unprivileged child may create files here
    mkdir(dir.file("adir").c_str(), 0755);
    writeFile(dir.file("readonly.log"), "SEED 1\n");
    chmod(dir.file("readonly.log").c_str(), 0444);
    writeFile(dir.file("unreadable.log"), "SEED 2\n");
    chmod(dir.file("unreadable.log").c_str(), 0222);
    for (const char* name : {"adir", "missing/tarn.log", "readonly.log", "unreadable.log"}) {
        RunLimits limits;
        limits.unprivileged = true;
        RunResult r = runTarn({"random", "random", std::string("-l") + name}, "",
                                     dir.path(), limits);
        EXPECT_EQ(r.err, bannerLine + "Couldn't open or create log file " + name + "\n");
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(r.out, "");
    }
    // Gives the test itself read permission again, so that it can compare the contents.
    chmod(dir.file("unreadable.log").c_str(), 0644);
    EXPECT_EQ(readFile(dir.file("readonly.log")), "SEED 1\n");
    EXPECT_EQ(readFile(dir.file("unreadable.log")), "SEED 2\n");
}

TEST(LogFaults, CreatesANewLogWithMode0644) {
    TempDir dir;
    RunResult r = runTarn({"random", "random", "-c2"}, "", dir.path());
    EXPECT_EQ(r.status, 0);
    struct stat info;
    ASSERT_EQ(stat(dir.file("tarn.log").c_str(), &info), 0);
    // The mask can be read only by setting it, so the lambda sets 0 and at once puts the old one
    // back. With a mask of 077, for example, the expected mode is 0600.
    EXPECT_EQ(info.st_mode & 0777, 0644u & ~[] { mode_t m = umask(0); umask(m); return m; }());
}

TEST(LogFaults, ReportsWritesThatFailPartWayAndKeepsWhatTheLogHeld) {
    TempDir dir;
    std::string before = "SEED 12345\n" + std::string(1000, '#') + "\n";
    writeFile(dir.file("tarn.log"), before);
    RunLimits limits;
    // The limit counts the bytes already in the file: 1012 are there, so the file may grow to
    // 1412. The last write that fits in part fills it exactly to that size, which the final check
    // relies on.
    limits.fileSizeLimit = (long)before.size() + 400;  // room for about two games
    RunResult r = runTarn({"random", "random", "-n20"}, "", dir.path(), limits);
    EXPECT_EQ(r.err, bannerLine + "Log file is tarn.log\nError writing log file tarn.log\n");
    EXPECT_EQ(r.status, 1);
    std::string after = readFile(dir.file("tarn.log"));
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_EQ(after.size(), before.size() + 400);
}

TEST(LogFaults, FindsTheLastSeedOfAHugeLogAndAppendsAfterIt) {
    TempDir dir;
    std::string block =
        "START_TIME Tue Dec  5 14:03:12 1995\nSTART_CLOCK 3      0.030\nSTRATA random\n"
        "STRATB random\nMOVES  2  2\nMOVES  3  1\nMOVES  1  3\nFINAL_SCORE   4   2\n"
        "END_TIME Tue Dec  5 14:03:12 1995\nEND_CLOCK 41      0.410\nSEED 80431\n";
    std::string huge;
    huge.reserve(100u << 20);
    while (huge.size() < (100u << 20)) huge += block;
    // This seed differs from the 80431 of the repeated block, so the appended SEED shows whether
    // the run started from the very last line.
    huge += "SEED 999\n";
    writeFile(dir.file("tarn.log"), huge);
    RunResult r = runTarn({"random", "random", "-c1"}, "", dir.path());
    EXPECT_EQ(r.status, 0);
    std::string after = readFile(dir.file("tarn.log"));
    ASSERT_GT(after.size(), huge.size());
    EXPECT_EQ(after.compare(0, huge.size(), huge), 0);
    // One shuffle draw and one draw for each random player, from seed 999.
    setRandomSeed(999);
    // Replays the draws of the one-card run in this process: 999 leads to 73930, 67901 and 48376,
    // and the last of these is the seed the run must log.
    for (int i = 0; i < 3; i++) uniformRandom();
    EXPECT_EQ(logValues(after.substr(huge.size()), "SEED"),
              std::vector<std::string>{std::to_string(getRandomSeed())});
}

namespace {
// The key of a log line: its text up to the first blank.
std::string keyOf(const std::string& line) { return line.substr(0, line.find(' ')); }

// True when lines[at ..] begin with lines of these keys, in this order.
bool keysAt(const std::vector<std::string>& lines, size_t at,
            const std::vector<std::string>& keys) {
    // The bound is tested before the line is read, so a block cut off by the end of the log counts
    // as no match.
    for (size_t k = 0; k < keys.size(); k++)
        if (at + k >= lines.size() || keyOf(lines[at + k]) != keys[k]) return false;
    return true;
}

// The length of the game at lines[at ..]: 13 MOVES lines in which each side plays each card
// of 1..13 once, then FINAL_SCORE; 0 when no whole game stands there.
size_t gameAt(const std::vector<std::string>& lines, size_t at) {
    // The sets drop repeated cards. Thirteen lines that leave 13 different integers with least 1
    // and greatest 13 must therefore have used each card once; a repeated card leaves at most 12
    // and the game is rejected.
    std::set<int> a, b;
    size_t k = at;
    for (; k < lines.size() && keyOf(lines[k]) == "MOVES"; k++) {
        int x = 0, y = 0;
        std::istringstream(lines[k].substr(6)) >> x >> y;
        a.insert(x), b.insert(y);
    }
    bool whole = k - at == 13 && k < lines.size() && keyOf(lines[k]) == "FINAL_SCORE" &&
                 a.size() == 13 && *a.begin() == 1 && *a.rbegin() == 13 && b.size() == 13 &&
                 *b.begin() == 1 && *b.rbegin() == 13;
    // A whole game is 14 lines long, its 13 moves and the score, and the caller advances by this
    // length.
    return whole ? k - at + 1 : 0;
}
}  // namespace

// Each run writes its start lines, each game and its end lines in one write each, so the
// two runs' blocks interleave only whole: no foreign line inside a game or a block.
TEST(LogFaults, KeepsEveryLineAndGameWholeWhenTwoRunsAppendAtOnce) {
    const int games = 2000;  // long enough for the runs to overlap
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 3\n");
    RunResult first, second;
    std::string count = "-n" + std::to_string(games);
    // Each thread writes its own result, and neither result is read until both threads are joined.
    // The swapped strategies let the STRATA and STRATB lines of the two runs differ.
    std::thread one([&] { first = runTarn({"random", "match", count}, "", dir.path()); });
    std::thread two([&] { second = runTarn({"match", "random", count}, "", dir.path()); });
    one.join();
    two.join();
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(second.status, 0);
    // The pattern must match the entire line, so two lines run together or a line torn by the
    // other run's write fails here, before the grouping into blocks is examined.
    std::regex keyed(
        "START_TIME \\w{3} \\w{3} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}|"
        "(START|END)_CLOCK \\d+ +\\d+\\.\\d{3}|STRAT[AB] (random|match)|MOVES [ \\d]\\d [ \\d]\\d|"
        "FINAL_SCORE [ \\d]{2}\\d [ \\d]{2}\\d|END_TIME .{24}|SEED \\d+");
    std::istringstream text(readFile(dir.file("tarn.log")));
    std::vector<std::string> lines;
    int moves = 0;
    for (std::string line; std::getline(text, line);) {
        EXPECT_TRUE(std::regex_match(line, keyed)) << line;
        moves += line.compare(0, 6, "MOVES ") == 0;
        lines.push_back(line);
    }
    // 2 runs of 2000 games with 13 moves each make 52000 lines; a lost or overwritten write would
    // lower the count.
    EXPECT_EQ(moves, 2 * games * 13);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "SEED 3");
    const std::vector<std::string> startKeys = {"START_TIME", "START_CLOCK", "STRATA", "STRATB"};
    const std::vector<std::string> endKeys = {"END_TIME", "END_CLOCK", "SEED"};
    int starts = 0, ends = 0, whole = 0;
    // Starts after the seed line written by the test, then consumes the log block by block: 4
    // lines for a start, 3 for an end, 14 for a game. The three kinds begin with different keys,
    // so the order of the tests doesn't matter.
    for (size_t at = 1; at < lines.size();) {
        size_t game = gameAt(lines, at);
        if (keysAt(lines, at, startKeys)) {
            starts++, at += startKeys.size();
        } else if (keysAt(lines, at, endKeys)) {
            ends++, at += endKeys.size();
        } else {
            // This has to be an ASSERT, which leaves the test: with a length of 0 the index would
            // not advance and the loop would never end.
            ASSERT_NE(game, 0u) << "no whole game, start or end block at line " << at + 1 << ": "
                                << lines[at];
            whole++, at += game;
        }
    }
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(whole, 2 * games);
}

// The exit status depends on where the input ends: 1 while a card, a hand or the deck is still
// awaited, 0 once the game is finished and just the question remains. With -c1 the single card
// needs no answer, so even empty input reaches the question.
TEST(InputFaults, EndOfInputEndsTheRunPromptlyWithTheLogBlockComplete) {
    const std::string abandoned = "End of input: the game is abandoned.\n";
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string errTail;
    } cases[] = {
        {{"match", "human", "-c3"}, "", 1, abandoned},           // a card awaited
        {{"match", "human", "-c3"}, "2\n", 1, abandoned},        // mid-game
        {{"match", "human", "-c1"}, "", 0, "tarn.log\n"},        // last card, then the question
        {{"match", "human", "-c2"}, "1\n\n", 0, "tarn.log\n"},   // at the question
        {{"-cp2", "match", "match"}, "", 1, "First hand: " + abandoned},
        {{"-cp2", "match", "human"}, "1 2\n1 2\n", 1, "Deck:       " + abandoned},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir.file("tarn.log"), "SEED 8\n");
        RunResult r = runTarn(c.args, c.input, dir.path());
        EXPECT_EQ(r.status, c.status) << c.args[2];
        // Checked first because the subtraction below is unsigned: a shorter output would wrap it
        // to a huge position and make substr throw.
        ASSERT_GE(r.err.size(), c.errTail.size());
        EXPECT_EQ(r.err.substr(r.err.size() - c.errTail.size()), c.errTail);
        std::string log = readFile(dir.file("tarn.log"));
        EXPECT_EQ(log.substr(0, 7), "SEED 8\n");
        EXPECT_EQ(logValues(log, "END_TIME").size(), 1u);
        // One seed is the line written above and the other comes from the run, which must log it
        // even when the game was abandoned.
        EXPECT_EQ(logValues(log, "SEED").size(), 2u);
        // Searching back from size - 2 skips the log's final newline and finds the one before it,
        // so the five characters taken are the start of the last line.
        EXPECT_EQ(log.substr(log.rfind('\n', log.size() - 2) + 1, 5), "SEED ");
    }
}
