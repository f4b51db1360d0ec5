/*
 * Tests the card game at two levels. In process, scripted players play a preset deal while a log
 * observer and a shared call list record what the engine writes and whom it asks, in order; the
 * log functions run on small files made for each test. End to end, runTarn starts the program in a
 * temporary directory, often with a tarn.log holding a known SEED, and the tests compare its
 * standard error, exit status and log. The engine tests rely on the globals presetDeal and
 * logLineObserver, which playPreset sets before a game and resets after it.
 */
#include "tarn.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "options.h"
#include "strategy.h"
#include "support.h"

// ---------------------------------------------------------------- engine, in process

// A player that plays a fixed list of cards and records what it is told.
class ScriptedPlayer : public Strategy {
public:
    // calls is kept by reference: two players given the same list write into it in turn, so the
    // order between them can be checked. The list must outlive both players.
    ScriptedPlayer(const char* name, std::vector<int> cards, std::vector<std::string>& calls,
                   bool again = true)
        : Strategy(name), cards(cards), calls(calls), again(again) {}
    // The stake is read at deck[cardsLeft - 1], so the deck is played from its end: {2, 3, 1}
    // brings up 1 first. A carried stake is already added in: after a tie on 1, the next entry
    // reads 4 and not 3.
    int chooseCard(int cardsLeft, const int* myHand, const int*, const int* deck) override {
        std::string hand;
        // The cards run together without separators, so 1 and 3 read as 13; this stays clear with
        // the one-digit cards used here.
        for (int i = 0; i < cardsLeft; i++) hand += std::to_string(myHand[i]);
        calls.push_back(name + " choose " + hand + " stake " +
                        std::to_string(deck[cardsLeft - 1]));
        return cards[next++];
    }
    // Cards and scores are given from the player's own side: a 3 against a 1 is told to A as "3 1
    // 4:0" and to B as "1 3 0:4".
    void observeRound(int mine, int other, int myScore, int otherScore) override {
        calls.push_back(name + " observe " + std::to_string(mine) + " " + std::to_string(other) +
                        " " + std::to_string(myScore) + ":" + std::to_string(otherScore));
    }
    bool gameOver(int myScore, int otherScore) override {
        calls.push_back(name + " over " + std::to_string(myScore) + ":" +
                        std::to_string(otherScore));
        return again;
    }

private:
    std::vector<int> cards;
    // Runs on and is not set back at the end of a game, so cards must hold one card for each turn
    // the player will be asked.
    size_t next = 0;
    std::vector<std::string>& calls;
    bool again;
};

// File-wide because recordLine is a plain function with no argument to carry a list; playPreset
// empties it before each game.
static std::vector<std::string> loggedLines;
static void recordLine(const char* key, const char* value) {
    loggedLines.push_back(std::string(key) + " " + value);
}

// Plays one game from a preset deal, returning the log lines it wrote.
static std::vector<std::string> playPreset(std::vector<int> deck, Strategy& a, Strategy& b,
                                           bool* again = nullptr) {
    // Both players get the cards 1 to n, n being the length of the deck, so one list serves for
    // both hands below.
    std::vector<int> hand;
    for (int i = 1; i <= (int)deck.size(); i++) hand.push_back(i);
    presetDeal = true;
    loadPresetDeal((int)deck.size(), hand.data(), hand.data(), deck.data());
    loggedLines.clear();
    logLineObserver = recordLine;
    bool result = playGame((int)deck.size(), &a, &b);
    // The observer and the flag are globals; both are reset so that later tests neither record
    // lines here nor play this deal.
    logLineObserver = nullptr;
    presetDeal = false;
    if (again) *again = result;
    return loggedLines;
}

// Stakes come up 1, 3, 2. The tie on 1 carries, so A's 3 against 1 wins 1 + 3 = 4, and B's 3
// against 1 takes the last 2. On each turn both players choose before either is told the result.
TEST(Engine, PlaysTheWorkedExample) {
    std::vector<std::string> calls;
    ScriptedPlayer a("A", {2, 3, 1}, calls), b("B", {2, 1, 3}, calls);
    bool again = false;
    auto lines = playPreset({2, 3, 1}, a, b, &again);
    EXPECT_TRUE(again);
    EXPECT_EQ(lines, (std::vector<std::string>{"MOVES  2  2", "MOVES  3  1", "MOVES  1  3",
                                               "FINAL_SCORE   4   2"}));
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "A choose 123 stake 1", "B choose 123 stake 1", "A observe 2 2 0:0",
                         "B observe 2 2 0:0", "A choose 13 stake 4", "B choose 13 stake 4",
                         "A observe 3 1 4:0", "B observe 1 3 0:4", "A choose 1 stake 2",
                         "B choose 3 stake 2", "A observe 1 3 4:2", "B observe 3 1 2:4",
                         "A over 4:2", "B over 2:4"}));
}

TEST(Engine, CarriesTiesAndLosesATieOnTheLastTurn) {
    std::vector<std::string> calls;
    // Stakes in order of play: 1, 2, 3, 4. Two ties, then A wins 1 + 2 + 3; the last is tied.
    ScriptedPlayer a("A", {1, 2, 4, 3}, calls), b("B", {1, 2, 3, 4}, calls);
    auto lines = playPreset({4, 3, 2, 1}, a, b);
    // The fourth pair is 3 against 4, so B takes the final stake of 4.
    EXPECT_EQ(lines.back(), "FINAL_SCORE   6   4");
    std::vector<std::string> trailing;
    // Equal cards on all four turns carry 1 + 2 + 3 + 4 = 10 to the end, where no turn is left to
    // win it, so nobody scores.
    ScriptedPlayer c("A", {1, 2, 3, 4}, calls), d("B", {1, 2, 3, 4}, calls);
    EXPECT_EQ(playPreset({4, 3, 2, 1}, c, d).back(), "FINAL_SCORE   0   0");
}

TEST(Engine, AsksBOnlyWhenAWantsAnotherGame) {
    std::vector<std::string> calls;
    ScriptedPlayer a("A", {1}, calls, false), b("B", {1}, calls);
    // Starts as true, so that the false below can only come from the game just played.
    bool again = true;
    playPreset({1}, a, b, &again);
    EXPECT_FALSE(again);
    // The last call is A's: once A has declined, B is not asked.
    EXPECT_EQ(calls.back(), "A over 0:0");
    calls.clear();
    ScriptedPlayer c("A", {1}, calls, true), d("B", {1}, calls, false);
    playPreset({1}, c, d, &again);
    EXPECT_FALSE(again);
    // A agreed this time, so B was asked after it, and B's refusal alone makes the result false.
    EXPECT_EQ(calls.back(), "B over 0:0");
}

TEST(Engine, RefusesASizeOutOfRange) {
    std::vector<std::string> calls;
    ScriptedPlayer a("A", {}, calls), b("B", {}, calls);
    // The game runs in a child process, because the failed assertion ends it. The whole message
    // has to match, its line number included. 14 is one more than a full suit of 13.
    EXPECT_DEATH(playGame(14, &a, &b),
                 "^Assertion failed: size > 0 && size <= Suitsize, file tarn, line 472\n$");
}

// ---------------------------------------------------------------- log, in process

TEST(LogReadBack, FindsKeyedLinesInOrder) {
    TempDir dir;
    std::string path = dir.file("tarn.log");
    // Only a line whose first word is exactly SEED counts: blanks before it are skipped, while
    // SEEDS, SEED5 and xSEED are passed over. The value starts after the white space and keeps its
    // own trailing blank, so the fourth line gives "44 " with length 3.
    writeFile(path, "SEED 1\nSEEDS 2\nSEED5 3\n  \tSEED\t44 \nxSEED 9\nSEED 123abc\nSEED");
    ASSERT_TRUE(openLog(path.c_str()));
    char buffer[30];
    // Each call goes on from where the last one stopped. It returns the length of the value, 0 for
    // an empty one, and -1 when no further line has the key.
    EXPECT_EQ(readLogValue("SEED", buffer, 30), 1);
    EXPECT_STREQ(buffer, "1");
    EXPECT_EQ(readLogValue("SEED", buffer, 30), 3);
    EXPECT_STREQ(buffer, "44 ");
    EXPECT_EQ(readLogValue("SEED", buffer, 30), 6);
    EXPECT_STREQ(buffer, "123abc");
    EXPECT_EQ(readLogValue("SEED", buffer, 30), 0);  // the unterminated last line
    EXPECT_EQ(readLogValue("SEED", buffer, 30), -1);
    EXPECT_TRUE(closeLog());
    EXPECT_EQ(readLogValue("SEED", buffer, 30), -1);  // not open
}

TEST(LogReadBack, ReportsAValueThatDoesNotFit) {
    TempDir dir;
    std::string path = dir.file("tarn.log");
    // A buffer of 30 holds 29 characters and the terminating zero, so 29 sevens fit and 30 do not.
    // The third line has a second SEED after its 600 eights; a reader that took the line in pieces
    // could mistake that for a new line and return 5.
    writeFile(path, "SEED " + std::string(29, '7') + "\nSEED " + std::string(30, '7') + "\n" +
                        "SEED " + std::string(600, '8') + "SEED 5\nSEED 6\n");
    ASSERT_TRUE(openLog(path.c_str()));
    char buffer[30];
    EXPECT_EQ(readLogValue("SEED", buffer, 30), 29);
    EXPECT_EQ(readLogValue("SEED", buffer, 30), -2);
    EXPECT_EQ(readLogValue("SEED", buffer, 30), -2);  // a long line stays one line
    EXPECT_EQ(readLogValue("SEED", buffer, 30), 1);
    EXPECT_STREQ(buffer, "6");
    closeLog();
}

TEST(LogWrite, AddsTheNewlineAndAppendsAfterTheReadBack) {
    TempDir dir;
    std::string path = dir.file("tarn.log");
    writeFile(path, "SEED 9\n");
    ASSERT_TRUE(openLog(path.c_str()));
    char buffer[30];
    // Reads to the end first, since the writes below must append correctly after reading on the
    // same open log.
    while (readLogValue("SEED", buffer, 30) != -1) {
    }
    // This value brings its own newline, as ctime text does, and must not get a second one; the
    // other two have theirs added. The empty value still leaves the space after its key.
    writeLogLine("START_TIME", "Tue Dec  5 14:03:12 1995\n");
    writeLogLine("STRATA", "random");
    writeLogLine("EMPTY", "");
    EXPECT_TRUE(closeLog());
    EXPECT_EQ(readFile(path),
              "SEED 9\nSTART_TIME Tue Dec  5 14:03:12 1995\nSTRATA random\nEMPTY \n");
    writeLogLine("AFTER", "close");  // closed: nothing happens
    EXPECT_EQ(readFile(path).find("AFTER"), std::string::npos);
}

// ---------------------------------------------------------------- the program, end to end

static const std::string banner = "TARN 0.7 95/12/05\n";

// Each case must leave the log as it was, so a bad command line is reported before anything is
// written. With -c0 -x the first mistake is the one reported. 42949673 seconds are 4294967300
// ticks of a hundredth, just over 4294967295, the largest unsigned 32-bit number; 4294967396 is
// 2^32 + 100 and would pass for 100 if cut to 32 bits.
TEST(Program, ReportsEveryBadStartWithItsMessageAndStatus) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
        int status;
    } cases[] = {
        {{"-c0", "random", "random"}, "-c0 is not reasonable\n", 1},
        {{"-c14"}, "-c14 is not reasonable\n", 1},
        {{"-c99999999999"}, "-c99999999999 is not reasonable\n", 1},
        {{"-c"}, "Can't read the count >>-c<<\n", 1},
        {{"-cp"}, "Can't read the count >>-cp<<\n", 1},
        {{"-cx3"}, "Can't read the count >>-cx3<<\n", 1},
        {{"-n"}, "Can't read the count >>-n<<\n", 1},
        {{"-nabc"}, "Can't read the count >>-nabc<<\n", 1},
        {{"-t"}, "Can't read the time >>-t<<\n", 1},
        {{"-t42949673"}, "Time -t42949673 too big to express in ticks\n", 1},
        {{"-t-1"}, "Time -t-1 too big to express in ticks\n", 1},
        {{"-t4294967396"}, "Time -t4294967396 too big to express in ticks\n", 1},
        {{"-vx"}, "Unknown verbosity level -vx\n", 1},
        {{"-x"}, "Unknown option -x\n", 1},
        {{"random", "-q", "random"}, "Unknown option -q\n", 1},
        {{"-c0", "-x"}, "-c0 is not reasonable\n", 1},
        {{"a", "b", "c", "-n2"}, "Only 2 arguments allowed.\n", 1},
        {{"a", "b", "c"}, "Only 2 arguments allowed.\n", 1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir.file("tarn.log"), "SEED 12345\n");
        RunResult r = runTarn(c.args, "", dir.path());
        EXPECT_EQ(r.err, banner + c.message) << c.args[0];
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(readFile(dir.file("tarn.log")), "SEED 12345\n");
    }
}

// Begins with a newline, which leaves an empty line after the message that names the strategy.
static const std::string helpListing =
    "\n Valid strategies listed below:\n"
    "random: play randomly\n"
    "human: Play interactively\n"
    "match: Match the stake as closely as possible\n"
    "matchpN: Match the stake + N\n"
    "matchmN: Match the stake - N\n"
    "t<0-2><0-1><0-1>: Think: play using approximate payoff matrix\n"
    "  Not all combinations are valid; currently supporting\n"
    "  t000, t001, t010, t100, t101, t200\n";

// An empty name marks the case with one word too many, which is reported before the names are
// looked up, although rand is unknown as well. Of two unknown names only the first is reported,
// and a lone - counts as a name.
TEST(Program, ReportsUnknownNamesWithTheHelpListing) {
    struct Case {
        std::vector<std::string> args;
        std::string name;
    } cases[] = {{{"nobody", "random"}, "nobody"},
                 {{"random", "-"}, "-"},
                 {{"first", "second"}, "first"},
                 {{"random", "Match", "-n2", "rand"}, ""}};
    for (const Case& c : cases) {
        TempDir dir;
        RunResult r = runTarn(c.args, "", dir.path());
        if (c.name.empty()) {
            EXPECT_EQ(r.err, banner + "Only 2 arguments allowed.\n");
            continue;
        }
        EXPECT_EQ(r.err, banner + "Strategy " + c.name + " is unknown.\n" + helpListing);
        // Status 2 sets an unknown name apart from the bad starts above, which end with 1.
        EXPECT_EQ(r.status, 2);
        EXPECT_FALSE(std::ifstream(dir.file("tarn.log")).good()) << "no log before both names";
    }
}

TEST(Program, ReportsLogsItCannotOpenOrRead) {
    struct Case {
        std::string content;
        std::string message;
    } cases[] = {
        {"SEED\n", "Error in reading seed.\n"},
        {"SEED x1\n", "Error in reading seed.\n"},
        {"SEED 1\nSEED " + std::string(30, '1') + "\n", "Error in reading seed.\n"},
        {"SEED 12\nSEED -\n", "Error in reading seed.\n"},
    };
    // The last two logs have a good seed before the bad one; the run must still stop and not fall
    // back on the earlier value.
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir.file("tarn.log"), c.content);
        RunResult r = runTarn({"random", "random"}, "", dir.path());
        EXPECT_EQ(r.err, banner + c.message);
        EXPECT_EQ(r.status, 1);
        // A start that fails on the seed adds nothing to the log, not even a START_TIME.
        EXPECT_EQ(readFile(dir.file("tarn.log")), c.content);
    }
    // The directory does not exist, so the log can be neither opened nor created.
    TempDir dir;
    RunResult r = runTarn({"random", "random", "-lno/such/dir/x.log"}, "", dir.path());
    EXPECT_EQ(r.err, banner + "Couldn't open or create log file no/such/dir/x.log\n");
    EXPECT_EQ(r.status, 1);
}

// The log block of a run of random against match with five cards from seed 12345, worked
// out from the rules: the shuffle's five draws, one draw per random card, one per match tie.
TEST(Program, WritesTheLogBlockOfAMatch) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 12345\n");
    RunResult r = runTarn({"random", "-c5", "match", "-n3"}, "", dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, banner + "Log file is tarn.log\n");
    EXPECT_EQ(r.out, "");
    std::string log = readFile(dir.file("tarn.log"));
    // In the second game the last two turns are ties, so their stakes go to nobody and the scores
    // add up to 12, where the other games give 15. The SEED at the end is the random state after
    // the last draw, from which a next run goes on.
    EXPECT_EQ(withoutTimes(log),
              "SEED 12345\nSTART_TIME\nSTART_CLOCK\nSTRATA random\nSTRATB match\n"
              "MOVES  5  2\nMOVES  1  4\nMOVES  3  3\nMOVES  4  5\nMOVES  2  1\n"
              "FINAL_SCORE   7   8\n"
              "MOVES  5  5\nMOVES  3  4\nMOVES  4  3\nMOVES  1  1\nMOVES  2  2\n"
              "FINAL_SCORE   3   9\n"
              "MOVES  2  2\nMOVES  5  3\nMOVES  4  4\nMOVES  1  5\nMOVES  3  1\n"
              "FINAL_SCORE   8   7\n"
              "END_TIME\nEND_CLOCK\nSEED 79219\n");
    // Times in the ctime layout (TZ is UTC here), clocks as "%ld %10.3f".
    std::string start = logValues(log, "START_TIME")[0];
    // 24 characters are the ctime text without its newline, as in "Tue Dec  5 14:03:12 1995", with
    // blanks at positions 3 and 19.
    EXPECT_EQ(start.size(), 24u);
    EXPECT_EQ(start[3], ' ');
    EXPECT_EQ(start.substr(19, 1), " ");
    std::string clock = logValues(log, "START_CLOCK")[0];
    // stol stops at the blank, so this is the tick count alone. The seconds are then worked out
    // again from it, at 100 ticks a second, and the whole text must match.
    long tickCount = std::stol(clock);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%ld %10.3f", tickCount, tickCount * 0.01);
    EXPECT_EQ(clock, expected);
}

// Without a limit one game is played, and a count of zero or less also gives one. With both limits
// the sooner one ends the match: -t0 stops after the first game despite -n5, while -t100 leaves
// time for all four games of -n4.
TEST(Program, StopsByCountTimeOrDefault) {
    struct Case {
        std::vector<std::string> args;
        size_t games;
    } cases[] = {{{"random", "random"}, 1},        {{"random", "random", "-n0"}, 1},
                 {{"random", "random", "-n-3"}, 1},
                 {{"random", "random", "-n-99999999999"}, 1}, {{"-n3", "random", "random"}, 3},
                 {{"random", "random", "-t0"}, 1}, {{"random", "random", "-t0", "-n5"}, 1},
                 {{"random", "random", "-t100", "-n4"}, 4}, {{"-N2", "random", "random"}, 2}};
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir.file("tarn.log"), "SEED 1\n");
        RunResult r = runTarn(c.args, "", dir.path());
        EXPECT_EQ(r.status, 0);
        std::string log = readFile(dir.file("tarn.log"));
        EXPECT_EQ(logValues(log, "FINAL_SCORE").size(), c.games) << c.args.back();
        // Without -c a game has 13 turns, each logged as one MOVES line.
        EXPECT_EQ(logValues(log, "MOVES").size(), 13 * c.games);
    }
}

// A bare -l joins the two players' names and adds the number of cards when it is not 13. The last
// -l on the line decides, so a bare one overrides -lfirst, and -lmy.log overrides a bare one.
// RANDOM comes out as random, while MatchP2 keeps its capitals.
TEST(Program, NamesTheLogAfterThePlayersWhenAsked) {
    struct Case {
        std::vector<std::string> args;
        std::string name;
    } cases[] = {{{"random", "match", "-l"}, "random_match"},
                 {{"-c5", "-l", "RANDOM", "MatchP2"}, "random_MatchP2_5"},
                 {{"-lfirst", "random", "random", "-l"}, "random_random"},
                 {{"-l", "random", "random", "-lmy.log"}, "my.log"},
                 {{"-cp7", "-c13", "-l", "match", "match"}, "match_match"}};
    for (const Case& c : cases) {
        TempDir dir;
        std::string deal = "1 2 3 4 5 6 7 8 9 10 11 12 13\n";
        // Enough input for two hands and a deck of 13 cards, should a run ask for its deal.
        RunResult r = runTarn(c.args, deal + deal + deal, dir.path());
        EXPECT_NE(r.err.find("Log file is " + c.name + "\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.status, 0);
        std::string log = readFile(dir.file(c.name));
        EXPECT_EQ(logValues(log, "FINAL_SCORE").size(), 1u) << c.name;
    }
}

// The second run starts from the SEED that the first one wrote last, so two games and then one
// draw the same numbers as three games in one run. One extra draw at the start or end of a run
// would break this.
TEST(Program, ContinuesTheRandomSequenceAcrossRuns) {
    TempDir split, whole;
    writeFile(split.file("tarn.log"), "SEED 4242\n");
    writeFile(whole.file("tarn.log"), "SEED 4242\n");
    runTarn({"random", "matchp1", "-n2", "-c6"}, "", split.path());
    runTarn({"random", "matchp1", "-n1", "-c6"}, "", split.path());
    runTarn({"random", "matchp1", "-n3", "-c6"}, "", whole.path());
    std::string splitLog = readFile(split.file("tarn.log")), wholeLog = readFile(whole.file("tarn.log"));
    EXPECT_EQ(logValues(splitLog, "MOVES"), logValues(wholeLog, "MOVES"));
    EXPECT_EQ(logValues(splitLog, "SEED").back(), logValues(wholeLog, "SEED").back());
    EXPECT_EQ(logValues(splitLog, "START_TIME").size(), 2u);
}

// One deal is read and serves for both games. The first hand takes three tries (an empty line, "1
// 2", then "1,2,3") and the other hand two, a rejected line being asked for again as a whole. On
// the stake of 3 matchp1 aims at 4 but has only its 1 left.
TEST(Program, PlaysAPresetDealForEveryGame) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 5\n");
    // Empty line, a missing item, a bad item, then the deals; further numbers are ignored.
    RunResult r = runTarn({"-cp3", "match", "matchp1", "-n2"},
                          "\n1 2\n1,2,3\n3 x 1\n\t1\t2 3\n3 1 2 9 9\n", dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, banner + "Log file is tarn.log\n" +
                         "First hand: Hey, enter something.\n"
                         "First hand: Failed to read item 3. Try again.\n"
                         "First hand: Other hand: Failed to read item 2. Try again.\n"
                         "Other hand: Deck:       ");
    // Stakes come up 2, 1, 3. match aims at the stake, matchp1 one above it.
    EXPECT_EQ(logValues(readFile(dir.file("tarn.log")), "MOVES"),
              (std::vector<std::string>{" 2  3", " 1  2", " 3  1", " 2  3", " 1  2", " 3  1"}));
    EXPECT_EQ(logValues(readFile(dir.file("tarn.log")), "SEED").back(), "5");  // nothing drawn
}

TEST(Program, AbandonsAPresetDealAtEndOfInput) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 5\n");
    RunResult r = runTarn({"-cp3", "match", "match"}, "1 2 3\n", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, banner + "Log file is tarn.log\nFirst hand: Other hand: "
                              "End of input: the game is abandoned.\n");
    // The input ended at the second hand, so there are no MOVES, yet the block is still closed
    // with its END lines and the unchanged seed.
    EXPECT_EQ(withoutTimes(readFile(dir.file("tarn.log"))),
              "SEED 5\nSTART_TIME\nSTART_CLOCK\nSTRATA match\nSTRATB match\n"
              "END_TIME\nEND_CLOCK\nSEED 5\n");
}

// The old log stops in the middle of a line. Without a newline put in first, START_TIME would
// become part of the cut-off MOVES line and not be found as a key.
TEST(Program, StartsItsBlockOnANewLineAfterACutOffLog) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 77\nMOVES  1");
    EXPECT_EQ(runTarn({"random", "random", "-c1"}, "", dir.path()).status, 0);
    std::string log = readFile(dir.file("tarn.log"));
    // 28 is the length of the expected text: 8 + 8 + 1 + 11 characters.
    EXPECT_EQ(log.substr(0, 28), "SEED 77\nMOVES  1\nSTART_TIME ");
    // A second run shows that the log can still be read and continued.
    EXPECT_EQ(runTarn({"random", "random", "-c1"}, "", dir.path()).status, 0);
}
