// tarnstat's reading of a log: every line classified as the straightforward rule does, and
// runs and seeds read as tarn reads them.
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
#include "logreference.h"
#include "logtext.h"
#include "players/registry.h"
#include "support.h"
#include "tarnstat/tarnstat.h"

namespace tarn {

// Tests tarnstat's log reader in two ways. In process, the same bytes go to parseLogLine and
// parseLogFields, and the slower parser's answer is the expected one, so no result is written out
// by hand. End to end, tarn plays into a log in a temporary directory and tarnstat reads that log
// back. There the order matters: the SEED line must stand in the log before tarn is run, and
// tarnstat comes last, its replay showing whether both took the same seed. No state passes from
// one test to another.
TEST(Reader, ClassifiesEveryLineAsTheStraightforwardRuleDoes) {
    // Texts holding a NUL are built with an explicit length, since a plain literal would end at
    // the NUL: "MOVES  1\0 2" is 11 bytes. The SEED lines padded with 28 and 29 blanks have values
    // of 29 and 30 characters, one on each side of the longest value allowed.
    std::vector<std::string> texts = {"MOVES  2 13",
                                      "MOVES 13  2",
                                      "MOVES 1  2",
                                      "MOVES 12 13 ",
                                      " MOVES  1  2",
                                      "MOVES\t 3  4",
                                      "MOVES -1  2",
                                      "MOVES 1x  2",
                                      "MOVES  a  b",
                                      "MOVES 99 00",
                                      "MOVES 1 2 3",
                                      "MOVES 123 4",
                                      "MOVES  1 \t2",
                                      std::string("MOVES  1\0 2", 11),
                                      "MOVES",
                                      "MOVES ",
                                      "MOVESX  1  2",
                                      "FINAL_SCORE  -3  45 ",
                                      "FINAL_SCORE   0  15",
                                      "FINAL_SCORE 999 007",
                                      "FINAL_SCORE  -1  15",
                                      "FINAL_SCORE 1    15",
                                      "FINAL_SCORE  1x  15",
                                      "FINAL_SCORE  51 4 0",
                                      "FINAL_SCORE\t 51  40",
                                      "FINAL_SCORE  51\t 40",
                                      std::string("FINAL_SCORE  5\0  40", 19),
                                      "FINAL_SCORE 1 99999999999",
                                      "FINAL_SCORE 2147483648 1",
                                      "FINAL_SCORE -2147483648 1",
                                      "SEED 123abc",
                                      "  SEED\t44 ",
                                      "SEED",
                                      "SEED5 3",
                                      "SEEDS 2",
                                      std::string("SEED\0 5", 7),
                                      std::string("SEED 5\0x", 8),
                                      "SEED 12" + std::string(35, ' '),
                                      "SEED 1" + std::string(28, ' '),
                                      "SEED 1" + std::string(29, ' '),
                                      "STRATA MatchP2\r",
                                      "STRATB",
                                      "STRATB  ",
                                      "START_TIME Tue Dec  5 14:03:12 1995",
                                      "END_CLOCK 9      0.090",
                                      "moves 1 2",
                                      "",
                                      " ",
                                      "xyzzy",
                                      std::string(1, '\0')};
    // And lines made at random from pieces of the log's lines.
    const std::vector<std::string> pieces = {
        "MOVES", "SEED", "FINAL_SCORE", "STRATA", "START_TIME",         " ", "  ", "\t",
        "1",     "13",   "-",           "x",      std::string(1, '\0'), "\r"};
    // The fixed seed and the plain remainders below, with no library distribution, give the same
    // lines on every platform, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 20000; i++) {
        std::string text;
        // The count is drawn once, from 0 to 6, before the pieces; 0 gives another empty line.
        for (int n = (int)(random() % 7); n > 0; n--) text += pieces[random() % pieces.size()];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        RawLine raw;
        // The raw line points into text, which has to outlive both parses. The length, not a
        // terminator, marks its end, so NUL bytes inside stay part of the line.
        raw.text = text.data();
        raw.length = text.size();
        LogLine slow = parseLogLine(raw);
        LogFields fast = parseLogFields(raw);
        ASSERT_EQ(fast.key, slow.key) << text;
        // A null damage pointer stands for no damage and is turned into "" first, as a string
        // can't be built from null. The std::string on the left makes this compare the wording,
        // not the addresses.
        ASSERT_EQ(std::string(fast.damage ? fast.damage : ""), slow.damage ? slow.damage : "")
            << text;
        // Without a key only the key and the damage have to agree; the value and numbers are not
        // compared.
        if (slow.key == LogKey::None) continue;
        ASSERT_EQ(std::string(fast.value, fast.valueLength), slow.value) << text;
        ASSERT_EQ(fast.first, slow.first) << text;
        // A SEED line carries one number, so second is left out of the comparison for it.
        if (slow.key != LogKey::Seed) {
            ASSERT_EQ(fast.second, slow.second) << text;
        }
    }
}

TEST(Reader, ReadsTheLogAsTarnDoes) {
    // A SEED line put between two runs starts the second one and is no damage to the first.
    TempDir dir;
    writeFile(dir.file("x.log"), "SEED 1\n");
    ASSERT_EQ(runTarn({"-lx.log", "-n2", "t000", "random"}, "", dir.path()).status, 0);
    // The log is written back whole with the new line at its end, after the first run, so the next
    // run starts from 12345 instead of carrying on from the first.
    writeFile(dir.file("x.log"), readFile(dir.file("x.log")) + "SEED 12345\n");
    ASSERT_EQ(runTarn({"-lx.log", "-n2", "t000", "random"}, "", dir.path()).status, 0);
    RunResult r = runTarnstat({"--verify", "x.log"}, dir.path());
    EXPECT_EQ(replayLines(r.out), (std::vector<std::string>{"replays exactly", "replays exactly"}));
    EXPECT_EQ(r.status, 0);

    // Names in any case are one player, and one pair.
    TempDir names;
    writeFile(names.file("tarn.log"), "SEED 12345\n");
    ASSERT_EQ(runTarn({"-n5", "T000", "RANDOM"}, "", names.path()).status, 0);
    // No SEED line is added here: this run follows directly on the first in the same log, and must
    // still replay exactly.
    ASSERT_EQ(runTarn({"-n5", "t000", "random"}, "", names.path()).status, 0);
    r = runTarnstat({"--csv", "--verify"}, names.path());
    std::vector<CsvRow> pairs = csvTable(r.out, 1);
    // Has to stop the test on failure, because pairs[0] is read next.
    ASSERT_EQ(pairs.size(), 1u);
    // The 10 games are the 5 of each run, added up under the lower-case names.
    EXPECT_EQ(pick(pairs[0], {"first", "second", "games"}),
              (std::vector<std::string>{"t000", "random", "10"}));
    for (const CsvRow& run : csvTable(r.out, 0)) EXPECT_EQ(run.at("replay"), "replays exactly");
}

TEST(Reader, TakesASeedValueByTarnsRule) {
    // The value after "SEED " with its trailing white space: at most 29 characters, and an
    // integer first. tarn refuses a log with any other; tarnstat reports the line as damage.
    // Of a line of 500 characters or more both read the first 499: a value that stands
    // within them after the blanks counts, cut there.
    struct Case {
        std::string value;
        bool good;
    };
    // The limit counts the blanks at the end: 5 digits and 24 blanks make 29 and pass, 25 make 30
    // and fail. In a long line "SEED " takes 5 of the 499 characters, so after 480 blanks 499 -
    // 485 = 14 are left. The value of 9 and sevens is cut to 24 digits and still counts as an
    // integer, though it is beyond 64 bits.
    const std::vector<Case> cases = {
        {"12345" + std::string(35, ' '), false},
        {"12345" + std::string(24, ' '), true},
        {"12345" + std::string(25, ' '), false},
        {"-7\t", true},
        {"12abc", true},
        {"", false},
        {"x1", false},
        {std::string(480, ' ') + "12345" + std::string(30, 'x'), true},    // 14 characters kept
        {std::string(470, ' ') + "9" + std::string(40, '7'), true},        // 24 kept
        {std::string(400, ' ') + "12345" + std::string(100, 'x'), false},  // 94 kept
    };
    for (const Case& c : cases) {
        // The last three values all begin with more than 40 blanks, so only the sizes, 515, 511
        // and 505, tell them apart in a failure message.
        SCOPED_TRACE("SEED " + c.value.substr(0, 40) + " (" + std::to_string(c.value.size()) +
                     " characters)");
        // A new directory for each case keeps the runs of an earlier one out of the log.
        TempDir dir;
        writeFile(dir.file("tarn.log"), "SEED " + c.value + "\n");
        RunResult played = runTarn({"-n2", "-c3", "random", "random"}, "", dir.path());
        EXPECT_EQ(played.status, c.good ? 0 : 1);
        EXPECT_EQ(played.err.find("Error in reading seed.") != std::string::npos, !c.good);
        RunResult r = runTarnstat({"--verify"}, dir.path());
        EXPECT_EQ(r.err, c.good ? "" : "tarnstat: tarn.log:1: SEED value is not a number\n");
        // A refused seed leaves no run in the log, so the list of replays is empty; an accepted
        // one gives exactly one run.
        EXPECT_EQ(replayLines(r.out), c.good ? std::vector<std::string>{"replays exactly"}
                                             : std::vector<std::string>{});
    }
}

}  // namespace tarn
