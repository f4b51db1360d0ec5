// The program tarn end to end: bad starts, unknown names, the log block, the stop rules, the
// log's name, continuity across runs, preset deals and abandoned matches.
#include "tarn/matchloop.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support.h"

namespace tarn {

// The log is written before each run and compared after it, so every row also shows that a bad
// start leaves an existing tarn.log as it was. Rows with two faults fix which one is reported:
// "-c0 -x" stops at -c0, the first bad option on the line.
TEST(Program, ReportsEveryBadStartWithItsMessageAndStatus) {
    // The time rows sit at the edge of a 32-bit count of ticks of 0.01 s. 42949673 s is 4294967300
    // ticks, just over the largest value 4294967295. 4294967396 would become a harmless-looking
    // 100 if it were cut to 32 bits, so it has to be refused before any narrowing. A negative time
    // gets the same message.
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
        // The whole of standard error is compared, so a second message after the first would fail
        // the row. The first argument only labels the failure.
        EXPECT_EQ(r.err, bannerLine + c.message) << c.args[0];
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(readFile(dir.file("tarn.log")), "SEED 12345\n");
    }
}

// Unknown names end with status 2 and the player list, where bad options end with status 1. A lone
// "-" counts as a name, not an option, and when both names are unknown just the first is reported.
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
        // An empty name marks the row with three names. There the number of arguments is reported,
        // without the listing, although -n2 stands between the names.
        if (c.name.empty()) {
            EXPECT_EQ(r.err, bannerLine + "Only 2 arguments allowed.\n");
            continue;
        }
        EXPECT_EQ(r.err, bannerLine + "Strategy " + c.name + " is unknown.\n" + helpListing);
        EXPECT_EQ(r.status, 2);
        // No log was written beforehand, so a file that opens here must have been created by the
        // run. A wrong second name, as in "random -", must be found before that happens.
        EXPECT_FALSE(std::ifstream(dir.file("tarn.log")).good()) << "no log before both names";
    }
}

// Rows three and four hold a good SEED line followed by a bad one: the later line decides, and the
// run must not fall back to the earlier seed. The thirty digits are a number too large for any
// built-in integer type.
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
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir.file("tarn.log"), c.content);
        RunResult r = runTarn({"random", "random"}, "", dir.path());
        EXPECT_EQ(r.err, bannerLine + c.message);
        EXPECT_EQ(r.status, 1);
        // A log whose seed can't be read must come through byte for byte, with no half-written
        // block added to it.
        EXPECT_EQ(readFile(dir.file("tarn.log")), c.content);
    }
    // The log path is relative and its directories do not exist in the fresh directory, so this
    // reaches the failure to open rather than the failure to read.
    TempDir dir;
    RunResult r = runTarn({"random", "random", "-lno/such/dir/x.log"}, "", dir.path());
    EXPECT_EQ(r.err, bannerLine + "Couldn't open or create log file no/such/dir/x.log\n");
    EXPECT_EQ(r.status, 1);
}

// The log block of a run of random against match with five cards from seed 12345, worked
// out from the rules: the shuffle's five draws, one draw per random card, one per match tie.
TEST(Program, WritesTheLogBlockOfAMatch) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 12345\n");
    RunResult r = runTarn({"random", "-c5", "match", "-n3"}, "", dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, bannerLine + "Log file is tarn.log\n");
    EXPECT_EQ(r.out, "");
    std::string log = readFile(dir.file("tarn.log"));
    // The scores fit a tied stake being carried to the next turn. With stakes 2 4 3 1 5 in the
    // first game, turn three ties, so B's win on turn four brings 3 + 1 and its total is 4 + 3 + 1
    // = 8, against 2 + 5 = 7 for A. The second game ends on two ties with no turn left to win
    // them, so 3 + 9 makes 12 of the 15 points. The closing SEED is the generator's state after
    // the last draw, from which a later run goes on.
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
    // A ctime text without its newline has 24 characters, with blanks at index 3 after the weekday
    // and at index 19 before the year.
    EXPECT_EQ(start.size(), 24u);
    EXPECT_EQ(start[3], ' ');
    EXPECT_EQ(start.substr(19, 1), " ");
    std::string clock = logValues(log, "START_CLOCK")[0];
    // stol stops at the blank after the ticks, so the seconds can be worked out again from the
    // ticks and the whole text compared. 1234 ticks must read as 1234, a blank, and 12.340 padded
    // to ten places.
    long tickCount = std::stol(clock);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%ld %10.3f", tickCount, tickCount * 0.01);
    EXPECT_EQ(clock, expected);
}

// At least one game is played whatever the limits say: zero, negative and hugely negative counts,
// and a time of 0, all give one. With both limits set the first one reached ends the match, so -t0
// beats -n5 and -n4 beats -t100. The option letter may be a capital, as in -N2.
TEST(Program, StopsByCountTimeOrDefault) {
    struct Case {
        std::vector<std::string> args;
        size_t games;
    } cases[] = {{{"random", "random"}, 1},
                 {{"random", "random", "-n0"}, 1},
                 {{"random", "random", "-n-3"}, 1},
                 {{"random", "random", "-n-99999999999"}, 1},
                 {{"-n3", "random", "random"}, 3},
                 {{"random", "random", "-t0"}, 1},
                 {{"random", "random", "-t0", "-n5"}, 1},
                 {{"random", "random", "-t100", "-n4"}, 4},
                 {{"-N2", "random", "random"}, 2}};
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir.file("tarn.log"), "SEED 1\n");
        RunResult r = runTarn(c.args, "", dir.path());
        EXPECT_EQ(r.status, 0);
        std::string log = readFile(dir.file("tarn.log"));
        EXPECT_EQ(logValues(log, "FINAL_SCORE").size(), c.games) << c.args.back();
        // Without -c a hand has 13 cards and each turn logs one MOVES line, so three games must
        // give 39.
        EXPECT_EQ(logValues(log, "MOVES").size(), 13 * c.games);
    }
}

// The last -l on the line wins, whether it is bare or carries a name. A bare one builds the name
// from the players' own spelling, so RANDOM becomes random, and adds the hand size for -c5 but not
// for -c13, which is the default size.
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
        // One line of thirteen cards serves as either hand or as the stake deck, so three copies
        // are enough for a full deal if a run asks for one.
        std::string deal = "1 2 3 4 5 6 7 8 9 10 11 12 13\n";
        RunResult r = runTarn(c.args, deal + deal + deal, dir.path());
        // The line is searched for instead of comparing all of standard error, which leaves room
        // for prompts in a run that reads a deal.
        EXPECT_NE(r.err.find("Log file is " + c.name + "\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.status, 0);
        std::string log = readFile(dir.file(c.name));
        // No seed is written beforehand, so the moves can't be foretold and only the number of
        // games is checked.
        EXPECT_EQ(logValues(log, "FINAL_SCORE").size(), 1u) << c.name;
    }
}

// Two games and then one, in separate runs, must equal three games in a single run. That holds
// only if a run saves the generator's state in its last SEED line and the next run starts from
// that line, not from the 4242 at the top.
TEST(Program, ContinuesTheRandomSequenceAcrossRuns) {
    TempDir split, whole;
    writeFile(split.file("tarn.log"), "SEED 4242\n");
    writeFile(whole.file("tarn.log"), "SEED 4242\n");
    runTarn({"random", "matchp1", "-n2", "-c6"}, "", split.path());
    runTarn({"random", "matchp1", "-n1", "-c6"}, "", split.path());
    runTarn({"random", "matchp1", "-n3", "-c6"}, "", whole.path());
    std::string splitLog = readFile(split.file("tarn.log")),
                wholeLog = readFile(whole.file("tarn.log"));
    EXPECT_EQ(logValues(splitLog, "MOVES"), logValues(wholeLog, "MOVES"));
    EXPECT_EQ(logValues(splitLog, "SEED").back(), logValues(wholeLog, "SEED").back());
    // Two start times show that the second run added its block after the first and did not
    // overwrite it.
    EXPECT_EQ(logValues(splitLog, "START_TIME").size(), 2u);
}

// Only one deal is typed for two games, so the second game must replay it without asking again.
// The input has a fault of each kind, and a refused line repeats the prompt for the same hand
// without losing the hand already accepted. Commas, tabs and blanks all separate cards.
TEST(Program, PlaysAPresetDealForEveryGame) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 5\n");
    // Empty line, a missing item, a bad item, then the deals; further numbers are ignored.
    RunResult r = runTarn({"-cp3", "match", "matchp1", "-n2"},
                          "\n1 2\n1,2,3\n3 x 1\n\t1\t2 3\n3 1 2 9 9\n", dir.path());
    EXPECT_EQ(r.status, 0);
    // The prompts run together because input from a pipe is not echoed, so no typed newline
    // separates them.
    EXPECT_EQ(r.err, bannerLine + "Log file is tarn.log\n" +
                         "First hand: Hey, enter something.\n"
                         "First hand: Failed to read item 3. Try again.\n"
                         "First hand: Other hand: Failed to read item 2. Try again.\n"
                         "Other hand: Deck:       ");
    // Stakes come up 2, 1, 3. match aims at the stake, matchp1 one above it.
    EXPECT_EQ(logValues(readFile(dir.file("tarn.log")), "MOVES"),
              (std::vector<std::string>{" 2  3", " 1  2", " 3  1", " 2  3", " 1  2", " 3  1"}));
    EXPECT_EQ(logValues(readFile(dir.file("tarn.log")), "SEED").back(), "5");  // nothing drawn
}

// The input ends after the first hand, when the log block is already open. The block must still be
// closed with its end times and a SEED line, though it has no MOVES or FINAL_SCORE, so that the
// log stays usable for the next run.
TEST(Program, AbandonsAPresetDealAtEndOfInput) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 5\n");
    RunResult r = runTarn({"-cp3", "match", "match"}, "1 2 3\n", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, bannerLine +
                         "Log file is tarn.log\nFirst hand: Other hand: "
                         "End of input: the game is abandoned.\n");
    EXPECT_EQ(withoutTimes(readFile(dir.file("tarn.log"))),
              "SEED 5\nSTART_TIME\nSTART_CLOCK\nSTRATA match\nSTRATB match\n"
              "END_TIME\nEND_CLOCK\nSEED 5\n");
}

// The old log ends in the middle of a MOVES line with no newline. Appending straight to it would
// join START_TIME to that line.
TEST(Program, StartsItsBlockOnANewLineAfterACutOffLog) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 77\nMOVES  1");
    EXPECT_EQ(runTarn({"random", "random", "-c1"}, "", dir.path()).status, 0);
    std::string log = readFile(dir.file("tarn.log"));
    // The 28 characters are 8 for the SEED line, 8 for the cut-off line, 1 for the added newline
    // and 11 for START_TIME with its blank.
    EXPECT_EQ(log.substr(0, 28), "SEED 77\nMOVES  1\nSTART_TIME ");
    // A second run has to read the mended log, cut-off line included, and still find its seed.
    EXPECT_EQ(runTarn({"random", "random", "-c1"}, "", dir.path()).status, 0);
}

// --help and --version answer on standard output and end the program (standard error has
// the banner, as every run starts); the words around them keep their messages, and the
// first bad option still wins when it comes first.
TEST(Program, AnswersHelpAndVersionOnStandardOutput) {
    const std::string usage =
        "usage: tarn [options] [PLAYER_A [PLAYER_B]]\n"
        "Plays PLAYER_A (default t000) against PLAYER_B (default human) and logs every game.\n"
        "Options stand anywhere on the line, each value in the same word as its letter:\n"
        "  -cN        N cards in each hand, 1 to 13 (default 13)\n"
        "  -cpN       as -cN, with both hands and the stake deck typed in at the first game\n"
        "  -lNAME     the log file (default tarn.log); -l alone: A_B, or A_B_N with -cN\n"
        "  -nN        play N games (default: as long as a person wants, else one)\n"
        "  -tS        play games until S seconds have passed (checked between games)\n"
        "  -v         print the payoff-matrix players' mixed strategies every turn\n"
        "  -vv        print every matrix they solve, too\n"
        "  --help     print this help and exit\n"
        "  --version  print the version and exit\n"
        "Players:\n";
    // The listing shown for unknown names is reused from its first player on, because the help
    // puts the usage text in front of it instead.
    const std::string players = helpListing.substr(helpListing.find("random:"));
    // Help is answered even with four names on the line, ahead of the complaint about their
    // number, and of --version and --help the first one wins. Both words must match in full:
    // --helpx is an unknown option, while -version is read as -v followed by a bad level.
    struct Case {
        std::vector<std::string> args;
        std::string out, err;
        int status;
    } cases[] = {
        {{"--help"}, usage + players, bannerLine, 0},
        {{"random", "--help", "x", "y", "z"}, usage + players, bannerLine, 0},
        {{"--version"}, bannerLine, bannerLine, 0},
        {{"-n3", "--version", "--help"}, bannerLine, bannerLine, 0},
        {{"-x", "--help"}, "", bannerLine + "Unknown option -x\n", 1},
        {{"--helpx"}, "", bannerLine + "Unknown option --helpx\n", 1},
        {{"--"}, "", bannerLine + "Unknown option --\n", 1},
        {{"-h"}, "", bannerLine + "Unknown option -h\n", 1},
        {{"-version"}, "", bannerLine + "Unknown verbosity level -version\n", 1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        RunResult r = runTarn(c.args, "", dir.path());
        EXPECT_EQ(r.out, c.out) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_FALSE(std::ifstream(dir.file("tarn.log")).good()) << c.args[0];
    }
}

// On a terminal an unattended match ends with its result on standard error, the wins
// counted as the log has them; on a pipe standard error holds only the two usual lines.
TEST(Program, EndsAnUnattendedMatchWithItsResultOnATerminal) {
    if (!haveTmux()) {
        // Where CI is set a missing tmux is a failure, so the terminal tests can't drop out
        // unnoticed there; elsewhere they are skipped.
        if (std::getenv("CI") != nullptr) FAIL() << "tmux is missing";
        GTEST_SKIP() << "tmux is not installed";
    }
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 12345\n");
    // The sleep keeps the terminal session open after tarn ends, so that its last screen can still
    // be read.
    TerminalSession terminal(dir.path(),
                             std::string(TARN_BINARY) + " -n300 t000 random; sleep 600");
    ASSERT_TRUE(terminal.isStarted());
    // Row 3 follows the banner and the log line. It is also where the progress line stands during
    // a match, so the result has to take its place.
    std::string shown = terminal.waitForMatch(
        3, "t000 [0-9]+ wins, random [0-9]+, ties [0-9]+, in 300 games, [0-9]+\\.[0-9]{2} s");
    long winsA = 0, winsB = 0, ties = 0;
    for (const std::string& score : logValues(readFile(dir.file("tarn.log")), "FINAL_SCORE")) {
        // The two scores are right-aligned in three places with a blank between them. In "  7   8"
        // the first is characters 0 to 2 and the second starts at index 4; stoi skips the padding.
        int a = std::stoi(score.substr(0, 3)), b = std::stoi(score.substr(4));
        (a > b ? winsA : b > a ? winsB : ties)++;
    }
    // Each logged score falls into exactly one of the three counts, so this sum checks that the
    // log holds all 300 games.
    EXPECT_EQ(winsA + winsB + ties, 300);
    // The comparison stops before ", in " because the elapsed time after it differs from run to
    // run.
    EXPECT_EQ(shown.substr(0, shown.find(", in ")), "t000 " + std::to_string(winsA) +
                                                        " wins, random " + std::to_string(winsB) +
                                                        ", ties " + std::to_string(ties));
    EXPECT_EQ(terminal.waitFor({{1, "TARN 0.7 95/12/05"}, {2, "Log file is tarn.log"}, {4, ""}}),
              "");

    TempDir piped;
    writeFile(piped.file("tarn.log"), "SEED 12345\n");
    // The same match from the same seed, but with standard error on a pipe: neither progress nor
    // result may appear there.
    RunResult r = runTarn({"-n300", "t000", "random"}, "", piped.path());
    EXPECT_EQ(r.err, bannerLine + "Log file is tarn.log\n");
}

// The progress line says the share done and the time left, and is cut to the width the
// terminal has (as made, 80 columns) or says it has (stty), so that it never wraps.
TEST(Program, FitsTheProgressLineToTheTerminalsWidth) {
    if (!haveTmux()) {
        if (std::getenv("CI") != nullptr) FAIL() << "tmux is missing";
        GTEST_SKIP() << "tmux is not installed";
    }
    // Each width needs its own session. The widest one runs without stty, so it tests the size the
    // terminal was made with, and the others test a size set afterwards.
    for (int columns : {80, 40, 20}) {
        SCOPED_TRACE(std::to_string(columns) + " columns");
        TempDir dir;
        writeFile(dir.file("tarn.log"), "SEED 12345\n");
        std::string width = columns == 80 ? "" : "stty cols " + std::to_string(columns) + "; ";
        TerminalSession terminal(dir.path(),
                                 width + TARN_BINARY + " -n100000000 -c1 random random; sleep 600");
        ASSERT_TRUE(terminal.isStarted());
        std::string shown = terminal.waitForMatch(3, "game [0-9].*");
        ASSERT_EQ(shown.compare(0, 5, "game "), 0) << shown;
        // The line cut at columns - 1 characters (a blank there is not shown).
        EXPECT_LE(shown.size(), (size_t)columns - 1) << shown;
        // The lower bound shows that the line fills the width and isn't merely short. At 40
        // columns 39 characters are expected, or 38 when the cut falls just after a blank.
        EXPECT_GE(shown.size(), (size_t)columns - 2) << shown;
        // Only 80 columns leave room for the fields up to the first player's name; at 20 the line
        // is cut after 19 characters, before the time left.
        if (columns == 80) {
            std::regex start(
                "game [0-9]+ of 100000000 \\([0-9]+%\\), [0-9:]+ left, [0-9]+ "
                "games/s, random \\(A\\) .*");
            EXPECT_TRUE(std::regex_match(shown, start)) << shown;
        }
        EXPECT_EQ(terminal.waitFor({{4, ""}}), "") << "nothing wrapped onto the next row";
    }
}

}  // namespace tarn
