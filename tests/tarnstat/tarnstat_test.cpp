// tarnstat: the line reader, the statistics on hand-made logs, replay of logs that tarn
// wrote, and damaged input, end to end.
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
#include "logreference.h"
#include "random.h"
#include "registry.h"
#include "strategy.h"
#include "support.h"

namespace {

RunResult runTarnstat(const std::vector<std::string>& args, const std::string& dir) {
    return runProgram(TARNSTAT_BINARY, args, "", dir);
}

using TextRows = std::vector<std::vector<std::string>>;

const std::vector<bool> runLeft = {false, true,  true,  true,  false, false, false,
                                   false, false, false, false, false, true};
const std::vector<std::string> runHeader = {"run",    "start", "A",        "B",
                                            "cards",  "games", "distinct", "A wins",
                                            "B wins", "ties",  "A mean",   "B mean"};
const std::vector<bool> pairLeft = {true,  true,  false, false, false, false, false,
                                    false, false, false, false, false, false, false};
const std::vector<std::string> pairHeader = {"first", "second",    "cards",  "games", "distinct",
                                             "wins",  "ties",      "losses", "win %", "low",
                                             "high",  "mean diff", "low",    "high"};
const std::string pairIntro =
    "\nPairs by card count, each seen from its first name's side (names in lower case), A-B "
    "and B-A runs together.\nThe columns from distinct on count each distinct game once; a tie "
    "counts as half a win.\n95% intervals over n distinct games: Wilson for the win rate, mean "
    "+- 1.96 s / sqrt(n) for the point difference.\n";

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

bool hasLine(const std::string& text, const std::string& line) {
    for (const std::string& l : lines(text))
        if (l == line) return true;
    return false;
}

// A game of three turns with the given final score (the moves play no part in statistics).
std::string game(int a, int b) {
    return "MOVES  3  1\nMOVES  2  2\nMOVES  1  3\nFINAL_SCORE " + std::to_string(a) + " " +
           std::to_string(b) + "\n";
}

std::string runStart(const std::string& time, const std::string& a, const std::string& b) {
    return "START_TIME " + time + "\nSTART_CLOCK 0      0.000\nSTRATA " + a + "\nSTRATB " + b +
           "\n";
}

// A run's row as it stands in a table of that one run (with a notes column when it has one).
std::string runRow(const std::vector<std::string>& cells) {
    std::vector<std::string> header = runHeader;
    if (cells.size() > header.size()) header.push_back("notes");
    return lines(table({header, cells}, runLeft))[1];
}

const std::string runEnd = "END_TIME Mon Jan  1 10:09:00 2024\nEND_CLOCK 9      0.090\n";

}  // namespace

TEST(Statistics, IntervalsMatchTheirFormulas) {
    // Wilson, z = 1.96: centre (p + z^2/2n) / (1 + z^2/n), half-width
    // z sqrt(p(1-p)/n + z^2/4n^2) / (1 + z^2/n). For 3.5 of 5: centre 1.08416 / 1.76832 =
    // 0.613102, half 1.96 * sqrt(0.080416) / 1.76832 = 0.314316. For 0 of 10: centre and
    // half both 0.19208 / 1.38416 = 0.138770.
    struct Case {
        double wins;
        long long games;
        double low, high;
    };
    for (const Case& c : {Case{3.5, 5, 0.298786, 0.927418}, Case{0, 10, 0, 0.277540},
                          Case{10, 10, 0.722460, 1}, Case{0.5, 1, 0.054619, 0.945381}}) {
        Interval i = wilsonInterval(c.wins, c.games);
        EXPECT_NEAR(i.low, c.low, 1e-6) << c.wins << " of " << c.games;
        EXPECT_NEAR(i.high, c.high, 1e-6) << c.wins << " of " << c.games;
    }
    // Differences 2, -4, 0, 6, 4: mean 1.6, s^2 = (72 - 8^2/5) / 4 = 14.8, half-width
    // 1.96 * sqrt(14.8 / 5) = 3.372112.
    Differences d;
    for (int x : {2, -4, 0, 6, 4}) addDifference(d, x);
    EXPECT_DOUBLE_EQ(meanDifference(d), 1.6);
    Interval m = meanInterval(d);
    EXPECT_NEAR(m.low, 1.6 - 3.372112, 1e-6);
    EXPECT_NEAR(m.high, 1.6 + 3.372112, 1e-6);
}

TEST(Statistics, TableAndPairsOfAHandMadeLog) {
    TempDir dir;
    const std::string t1 = "Mon Jan  1 10:00:00 2024", t2 = "Mon Jan  1 10:05:00 2024";
    writeFile(dir.file("hand.log"), runStart(t1, "random", "match") + game(4, 2) + game(1, 5) +
                                        game(3, 3) + runEnd + "SEED 4711\n" +
                                        runStart(t2, "match", "random") + game(0, 6) + game(1, 5) +
                                        runEnd + "SEED 99\n");
    RunResult r = runTarnstat({"-v", "hand.log"}, dir.path());
    // Run 1: A wins 4-2, B 1-5, a tie 3-3; means 8/3 and 10/3. Run 2: B wins twice; means
    // 1/2 and 11/2. From random's side: wins 3, ties 1, losses 1, so (3 + 1/2) / 5 = 70%.
    // Differences 2, -4, 0 and 6, 4 (Statistics.IntervalsMatchTheirFormulas).
    std::string games1 = "     game 1: 4 2\n     game 2: 1 5\n     game 3: 3 3\n";
    std::string games2 = "     game 1: 0 6\n     game 2: 1 5\n";
    // Every game is distinct: the same moves with another final score are another game.
    TextRows runs = {runHeader,
                     {"1", t1, "random", "match", "3", "3", "3", "1", "1", "1", "2.67", "3.33"},
                     {"2", t2, "match", "random", "3", "2", "2", "0", "2", "0", "0.50", "5.50"}};
    std::vector<std::string> tableLines = lines(table(runs, runLeft));
    TextRows pairs = {pairHeader,
                      {"random", "match", "3", "5", "5", "3", "1", "1", "70.0", "29.9", "92.7",
                       "1.60", "-1.77", "4.97"}};
    EXPECT_EQ(r.out, "hand.log: 2 runs, 5 finished games\n" + tableLines[0] + "\n" + tableLines[1] +
                         "\n" + games1 + tableLines[2] + "\n" + games2 + pairIntro +
                         table(pairs, pairLeft));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(Statistics, HistogramBucketsAndBars) {
    // Largest difference 13: steps of 1 would need 13 buckets a side, steps of 2 need 7.
    // Bars scale the largest bucket (12) to 60 marks, so 4 games make 20.
    PairSummary pair;
    pair.first = "t000";
    pair.second = "random";
    pair.cards = 13;
    pair.games = 20;
    for (int i = 0; i < 12; i++) addDifference(pair.differences, 13);
    for (int i = 0; i < 4; i++) addDifference(pair.differences, -3);
    for (int i = 0; i < 4; i++) addDifference(pair.differences, 0);
    std::FILE* out = std::tmpfile();
    printHistogram(pair, out);
    std::rewind(out);
    std::string text;
    for (int c; (c = std::fgetc(out)) != EOF;) text += (char)c;
    std::fclose(out);
    std::string bar20(20, '#'), bar60(60, '#');
    EXPECT_EQ(text,
              "\nPoint difference, t000 minus random, 13 cards, 20 distinct games (60 marks for "
              "the largest bucket):\n"
              "-4..-3   4  " +
                  bar20 +
                  "\n"
                  "-2..-1   0\n"
                  "     0   4  " +
                  bar20 +
                  "\n"
                  "  1..2   0\n  3..4   0\n  5..6   0\n  7..8   0\n 9..10   0\n11..12   0\n"
                  "13..14  12  " +
                  bar60 + "\n");
}

namespace {

// Where a MOVES line stands: its byte offset in the log and its two cards.
struct MoveLine {
    size_t offset = std::string::npos, length = 0;
    int a = 0, b = 0;
};

// Finds run r's game g's turn t (all from 1) in a log.
MoveLine findMove(const std::string& log, int r, int g, int t) {
    int run = 0, gameNo = 1, turn = 0;
    MoveLine found;
    for (size_t at = 0; at < log.size();) {
        size_t end = log.find('\n', at);
        std::string line = log.substr(at, end - at);
        if (line.rfind("START_TIME", 0) == 0) run++, gameNo = 1, turn = 0;
        if (line.rfind("FINAL_SCORE", 0) == 0) gameNo++, turn = 0;
        if (line.rfind("MOVES", 0) == 0 && ++turn == t && gameNo == g && run == r) {
            found.offset = at;
            found.length = line.size();
            std::sscanf(line.c_str(), "MOVES %d %d", &found.a, &found.b);
            return found;
        }
        at = end == std::string::npos ? log.size() : end + 1;
    }
    return found;
}

std::vector<std::string> replayLines(const std::string& out) {
    std::vector<std::string> result;
    for (const std::string& l : lines(out))
        if (l.rfind("     ", 0) == 0) result.push_back(l.substr(5));
    return result;
}

}  // namespace

TEST(Verify, ConfirmsEveryRunThatTarnWroteAndFindsTheChangedMove) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 12345\n");
    struct Run {
        std::vector<std::string> args;
        std::string input;
    };
    const std::vector<Run> runs = {
        {{"-n3", "random", "match"}, ""},
        {{"-c5", "-n4", "matchp1", "random"}, ""},
        {{"-t0", "-c7", "t200", "random"}, ""},
        {{"-n3", "-c6", "t000", "match"}, ""},
        {{"-n2", "random", "t101"}, ""},
        {{"-c3", "t010", "human"}, "1\n2\n3\ny\n3\n2\n1\nn\n"},
        {{"-c3", "human", "match"}, "1\n2\n3\ny\n2\n"},    // input ends in game 2
        {{"-c4", "matchm1", "human"}, "4\n3\n2\n1\ny\n"},  // ends before game 2's first card
    };
    for (const Run& run : runs) {
        RunResult played = runTarn(run.args, run.input, dir.path());
        ASSERT_TRUE(played.status == 0 || played.status == 1) << played.err;
    }
    std::vector<std::string> exact(runs.size(), "replays exactly");
    std::string summary = "Replay: 8 of 8 runs replay exactly, 0 differ, 0 not checked";
    RunResult r = runTarnstat({"--verify"}, dir.path());
    EXPECT_EQ(replayLines(r.out), exact);
    EXPECT_EQ(lines(r.out).back(), summary);
    EXPECT_EQ(r.status, 0);

    std::string log = readFile(dir.file("tarn.log"));
    writeFile(dir.file("tarn.log"), log.substr(0, log.size() - 1));  // no final newline
    EXPECT_EQ(replayLines(runTarnstat({"--verify"}, dir.path()).out), exact);

    MoveLine move = findMove(log, 2, 3, 2);  // a card random played against matchp1
    ASSERT_NE(move.offset, std::string::npos);
    int changed = move.b % 5 + 1;
    char text[20];
    std::snprintf(text, sizeof text, "MOVES %2d %2d", move.a, changed);
    writeFile(dir.file("tarn.log"),
              log.substr(0, move.offset) + text + log.substr(move.offset + move.length));
    r = runTarnstat({"--verify"}, dir.path());
    exact[1] = "differs at game 3 turn 2: logged " + std::to_string(move.a) + " " +
               std::to_string(changed) + ", replayed " + std::to_string(move.a) + " " +
               std::to_string(move.b);
    EXPECT_EQ(replayLines(r.out), exact);
    EXPECT_EQ(lines(r.out).back(), "Replay: 7 of 8 runs replay exactly, 1 differs, 0 not checked");
    EXPECT_EQ(r.status, 1);
}

// A SEED line put between two runs (to start the second one elsewhere, as a league's logs
// do before every game) is the second run's starting seed; the first run is still judged by
// the SEED line tarn wrote after its end lines.
TEST(Verify, ASeedLineBetweenRunsStartsTheNextRunAndLeavesTheFirstExact) {
    TempDir dir;
    std::string log;
    for (const char* seed : {"SEED 7\n", "SEED 134455\n", "SEED 0\n"}) {
        writeFile(dir.file("tarn.log"), seed);
        ASSERT_EQ(runTarn({"-c5", "t000", "random"}, "", dir.path()).status, 0);
        log += readFile(dir.file("tarn.log"));
    }
    writeFile(dir.file("tarn.log"), log);
    RunResult r = runTarnstat({"--verify"}, dir.path());
    EXPECT_EQ(replayLines(r.out), std::vector<std::string>(3, "replays exactly"));
    EXPECT_EQ(r.status, 0);
}

TEST(Verify, SaysWhyARunCannotBeChecked) {
    TempDir dir;
    runTarn({"-c4", "random", "match"}, "", dir.path());
    runTarn({"-c4", "random", "match"}, "", dir.path());
    std::string log = readFile(dir.file("tarn.log"));
    std::string third =
        runStart("Mon Jan  1 10:00:00 2024", "random", "nobody") + game(1, 2) + runEnd + "SEED 5\n";
    std::string fourth = runStart("Mon Jan  1 10:10:00 2024", "random", "match") + game(1, 2);
    writeFile(dir.file("tarn.log"), log + third + fourth);
    RunResult r = runTarnstat({"--verify"}, dir.path());
    EXPECT_EQ(replayLines(r.out),
              (std::vector<std::string>{
                  "not checked: first run in the file: its starting seed is not logged",
                  "replays exactly", "not checked: no player is named nobody",
                  "not checked: incomplete run"}));
    EXPECT_EQ(lines(r.out).back(), "Replay: 1 of 4 runs replay exactly, 0 differ, 3 not checked");
    EXPECT_EQ(r.status, 0);
}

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
         {runRow({"1", t, "random", "match", "3", "1", "1", "1", "0", "0", "2.00", "1.00",
                  "incomplete (no END lines)"}),
          "     not checked: first run in the file: its starting seed is not logged"},
         "tarnstat: cut.log:10: MOVES value is not two numbers\n",
         0},
        {"incomplete.log",
         "SEED 3\n" + runStart(t, "random", "match") + game(2, 1) + game(0, 6) + "MOVES  1  1\n",
         {"--verify"},
         {runRow({"1", t, "random", "match", "3", "2", "2", "1", "1", "0", "1.00", "3.50",
                  "incomplete (no END lines)"}),
          "     not checked: incomplete run"},
         "",
         0},
        {"junk.log",
         junk,
         {},
         {runRow({"1", t, "random", "match", "3", "1", "1", "1", "0", "0", "2.00", "1.00"})},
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
         "tarnstat: unknown option -x\nusage: tarnstat [-v] [--verify] [--csv | --json] [LOG "
         "...]\n",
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

namespace {

// The fields of a CSV line that holds no quoted field.
std::vector<std::string> csvCells(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.push_back("");
    return cells;
}

// One table of the --csv form (0: runs, 1: pairs) as rows of named fields.
using CsvRow = std::map<std::string, std::string>;
std::vector<CsvRow> csvTable(const std::string& out, int which) {
    std::vector<std::string> all = lines(out);
    size_t at = 0;
    for (int skip = which; skip > 0; at++)
        if (all[at].empty()) skip--;
    std::vector<std::string> names = csvCells(all[at]);
    std::vector<CsvRow> rows;
    for (at++; at < all.size() && !all[at].empty(); at++) {
        std::vector<std::string> cells = csvCells(all[at]);
        CsvRow row;
        for (size_t c = 0; c < names.size() && c < cells.size(); c++) row[names[c]] = cells[c];
        rows.push_back(row);
    }
    return rows;
}

// The fields of rows that a test looks at, in that order.
std::vector<std::string> pick(const CsvRow& row, const std::vector<std::string>& names) {
    std::vector<std::string> picked;
    for (const std::string& name : names) picked.push_back(row.count(name) ? row.at(name) : "?");
    return picked;
}

// A game of three cards: A's cards a1..a3 against B's b1..b3, and the final score.
std::string game3(int a1, int b1, int a2, int b2, int a3, int b3, int sa, int sb) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "MOVES %2d %2d\nMOVES %2d %2d\nMOVES %2d %2d\nFINAL_SCORE %3d %3d\n", a1, b1, a2,
                  b2, a3, b3, sa, sb);
    return text;
}

}  // namespace

TEST(DistinctGames, CountedPerRunAndPerPairByHand) {
    // From random's side: g1 (3-1, 2-2, 1-3; 4 to 2), g2 (the same cards, 1 to 5: another
    // stake deck, another game), g3 (1-3, 2-2, 3-1; 2 to 4), g4 (1-2, 3-3, 2-1; 3 to 3).
    // In a run with match as A the same games stand with the cards and scores swapped, and
    // g2's lines there are a new game: random plays 1, 2, 3 and wins 5 to 1.
    const std::string g1 = game3(3, 1, 2, 2, 1, 3, 4, 2), g2 = game3(3, 1, 2, 2, 1, 3, 1, 5),
                      g3 = game3(1, 3, 2, 2, 3, 1, 2, 4);
    const std::string g1m = g3.substr(0, 36) + "FINAL_SCORE   2   4\n";  // g1 from match's side
    const std::string g3m = g1.substr(0, 36) + "FINAL_SCORE   4   2\n";
    const std::string g4m = game3(2, 1, 3, 3, 1, 2, 3, 3);
    const std::string g5 = "MOVES  4  1\nMOVES  3  2\nMOVES  2  3\nMOVES  1  4\nFINAL_SCORE 7 3\n";
    ASSERT_EQ(g1m, game3(1, 3, 2, 2, 3, 1, 2, 4));
    ASSERT_EQ(g3m, game3(3, 1, 2, 2, 1, 3, 4, 2));
    const std::string t = "Mon Jan  1 10:00:00 2024";
    TempDir dir;
    writeFile(dir.file("hand.log"), "SEED 5\n" + runStart(t, "random", "match") + g1 + g2 + g1 +
                                        g3 + g1 + runEnd + runStart(t, "MATCH", "Random") + g1m +
                                        g1m + g3m + g4m + g2 + runEnd +
                                        runStart(t, "random", "match") + g5 + g5 + runEnd +
                                        runStart(t, "RANDOM", "match") + g1 + runEnd);
    RunResult r = runTarnstat({"--csv", "hand.log"}, dir.path());
    EXPECT_EQ(r.err, "");
    // Runs: 5 games of which g1 three times (3 distinct); g1, g1, g3, g4, g2's lines (4); g5
    // twice (1); g1 (1). The seed is known but the games are not those tarn deals from it: the
    // cycle of a run that repeats a game is unknown; one that repeats none does not repeat.
    const std::vector<std::string> runFields = {"games", "distinct_games", "repeats"};
    std::vector<std::vector<std::string>> runs;
    for (const CsvRow& row : csvTable(r.out, 0)) runs.push_back(pick(row, runFields));
    EXPECT_EQ(runs, (std::vector<std::vector<std::string>>{{"5", "3", "unknown"},
                                                           {"5", "4", "unknown"},
                                                           {"2", "1", "unknown"},
                                                           {"1", "1", "no"}}));
    // Pairs: random-match at 3 cards over runs 1, 2 and 4 (names in any case): 11 games, the
    // distinct g1 (+2), g2 (-4), g3 (-2), g4 (0) and the new one (+4): 2 wins, 1 tie, 2
    // losses, (2 + 1/2) / 5 = 50%, mean difference 0. At 4 cards a pair of its own: g5 (+4).
    const std::vector<std::string> pairFields = {"first",          "second",   "cards", "games",
                                                 "distinct_games", "wins",     "ties",  "losses",
                                                 "win_pct",        "mean_diff"};
    std::vector<std::vector<std::string>> pairs;
    for (const CsvRow& row : csvTable(r.out, 1)) pairs.push_back(pick(row, pairFields));
    EXPECT_EQ(pairs, (std::vector<std::vector<std::string>>{
                         {"random", "match", "3", "11", "5", "2", "1", "2", "50.0", "0.00"},
                         {"random", "match", "4", "2", "1", "1", "0", "0", "100.0", "4.00"}}));
}

namespace {

// The game blocks of a log (each game's MOVES and FINAL_SCORE lines), in order.
std::vector<std::string> gameBlocks(const std::string& log) {
    std::vector<std::string> blocks(1);
    for (const std::string& line : lines(log)) {
        bool moves = line.rfind("MOVES", 0) == 0, score = line.rfind("FINAL_SCORE", 0) == 0;
        if (moves || score) blocks.back() += line + "\n";
        if (score) blocks.emplace_back();
    }
    blocks.pop_back();
    return blocks;
}

}  // namespace

TEST(DistinctGames, ARunFallsIntoTheCycleThatTheEngineWalks) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 12345\n");
    ASSERT_EQ(runTarn({"-n2000", "t000", "t010"}, "", dir.path()).status, 0);
    RunResult r = runTarnstat({"--csv"}, dir.path());
    std::vector<CsvRow> runs = csvTable(r.out, 0);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0]["repeats"], "yes");
    long from = std::stol(runs[0]["repeat_from"]), period = std::stol(runs[0]["period"]);

    // The engine walked on its own: the first game whose start state an earlier game had.
    setRandomSeed(12345);
    Strategy *a = nullptr, *b = nullptr;
    ASSERT_EQ(findStrategy("t000", a), Lookup::Found);
    ASSERT_EQ(findStrategy("t010", b), Lookup::Found);
    std::map<std::uint32_t, long> startedAt;
    Game game;
    long g = 1;
    for (; startedAt.count(getRandomSeed()) == 0 && g <= 2000; g++) {
        startedAt[getRandomSeed()] = g;
        playGame(game, a, b, nullptr);
    }
    delete a;
    delete b;
    EXPECT_EQ(from, g);
    EXPECT_EQ(period, g - startedAt[getRandomSeed()]);

    // The log agrees: from that game on every game is the one a period before it.
    std::vector<std::string> blocks = gameBlocks(readFile(dir.file("tarn.log")));
    ASSERT_EQ(blocks.size(), 2000u);
    ASSERT_LT(from + period, 2000);
    for (size_t k = (size_t)from - 1; k < blocks.size(); k++)
        ASSERT_EQ(blocks[k], blocks[k - (size_t)period]) << "game " << k + 1;
    std::set<std::string> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(runs[0]["distinct_games"], std::to_string(distinct.size()));
    EXPECT_EQ(lines(runTarnstat({}, dir.path()).out)[3],
              "     warning: game " + std::to_string(from) + " starts where game " +
                  std::to_string(from - period) +
                  " did: from there on the run repeats a cycle of " + std::to_string(period) +
                  " games");
}

TEST(Reader, ClassifiesEveryLineAsTheStraightforwardRuleDoes) {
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
    std::mt19937 random(7);
    for (int i = 0; i < 20000; i++) {
        std::string text;
        for (int n = (int)(random() % 7); n > 0; n--) text += pieces[random() % pieces.size()];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        RawLine raw;
        raw.text = text.data();
        raw.length = text.size();
        LogLine slow = parseLogLine(raw);
        LogFields fast = parseLogFields(raw);
        ASSERT_EQ(fast.key, slow.key) << text;
        ASSERT_EQ(std::string(fast.damage ? fast.damage : ""), slow.damage ? slow.damage : "")
            << text;
        if (slow.key == LogKey::None) continue;
        ASSERT_EQ(std::string(fast.value, fast.valueLength), slow.value) << text;
        ASSERT_EQ(fast.first, slow.first) << text;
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
    writeFile(dir.file("x.log"), readFile(dir.file("x.log")) + "SEED 12345\n");
    ASSERT_EQ(runTarn({"-lx.log", "-n2", "t000", "random"}, "", dir.path()).status, 0);
    RunResult r = runTarnstat({"--verify", "x.log"}, dir.path());
    EXPECT_EQ(replayLines(r.out), (std::vector<std::string>{"replays exactly", "replays exactly"}));
    EXPECT_EQ(r.status, 0);

    // Names in any case are one player, and one pair.
    TempDir names;
    writeFile(names.file("tarn.log"), "SEED 12345\n");
    ASSERT_EQ(runTarn({"-n5", "T000", "RANDOM"}, "", names.path()).status, 0);
    ASSERT_EQ(runTarn({"-n5", "t000", "random"}, "", names.path()).status, 0);
    r = runTarnstat({"--csv", "--verify"}, names.path());
    std::vector<CsvRow> pairs = csvTable(r.out, 1);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pick(pairs[0], {"first", "second", "games"}),
              (std::vector<std::string>{"t000", "random", "10"}));
    for (const CsvRow& run : csvTable(r.out, 0)) EXPECT_EQ(run.at("replay"), "replays exactly");
}

TEST(Reader, TakesASeedValueByTarnsRule) {
    // The value after "SEED " with its trailing white space: at most 29 characters, and an
    // integer first. tarn refuses a log with any other; tarnstat reports the line as damage.
    struct Case {
        std::string value;
        bool good;
    };
    const std::vector<Case> cases = {
        {"12345" + std::string(35, ' '), false},
        {"12345" + std::string(24, ' '), true},
        {"12345" + std::string(25, ' '), false},
        {"-7\t", true},
        {"12abc", true},
        {"", false},
        {"x1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("SEED " + c.value);
        TempDir dir;
        writeFile(dir.file("tarn.log"), "SEED " + c.value + "\n");
        RunResult played = runTarn({"-n2", "-c3", "random", "random"}, "", dir.path());
        EXPECT_EQ(played.status, c.good ? 0 : 1);
        EXPECT_EQ(played.err.find("Error in reading seed.") != std::string::npos, !c.good);
        RunResult r = runTarnstat({"--verify"}, dir.path());
        EXPECT_EQ(r.err, c.good ? "" : "tarnstat: tarn.log:1: SEED value is not a number\n");
        EXPECT_EQ(replayLines(r.out), c.good ? std::vector<std::string>{"replays exactly"}
                                             : std::vector<std::string>{});
    }
}

TEST(MachineForms, CsvAndJsonOfASmallLog) {
    const std::string t1 = "Mon Jan  1 10:00:00 2024", t2 = "Mon Jan  1 10:05:00 2024";
    TempDir dir;
    writeFile(dir.file("small.log"), runStart(t1, "random", "Match") + game(4, 2) + game(1, 5) +
                                         runEnd + "SEED 99\n" + runStart(t2, "human", "t000") +
                                         game(0, 6) + runStart(t2, "x\"y", "a,b") + game(2, 1) +
                                         runEnd + "SEED 98\n");
    // Run 1: no game repeated, so no cycle. Run 2: a person played; run 3: no such players.
    // Pairs: random-match 1 of 2, differences 2 and -4: Wilson (0.5 + 0.9604 -+ 1.96
    // sqrt(0.125 + 0.2401)) / 2.9208 = 9.5% to 90.5%, mean -1 +- 1.96 sqrt(18 / 2) = -6.88 to
    // 4.88. 0 of 1: 0 to 1.96 * 1.96 / 4.8416 = 79.3%; 1 of 1: 20.7% to 100%.
    RunResult r = runTarnstat({"--csv", "--verify", "small.log"}, dir.path());
    EXPECT_EQ(r.out,
              "log,run,start,a,b,cards,games,distinct_games,a_wins,b_wins,ties,a_mean,b_mean,"
              "repeats,repeat_from,period,notes,replay\n"
              "small.log,1,Mon Jan  1 10:00:00 2024,random,Match,3,2,2,1,1,0,2.50,3.50,no,,,,not "
              "checked: first run in the file: its starting seed is not logged\n"
              "small.log,2,Mon Jan  1 10:05:00 2024,human,t000,3,1,1,0,1,0,0.00,6.00,unknown,,,"
              "incomplete (no END lines),not checked: incomplete run\n"
              "small.log,3,Mon Jan  1 10:05:00 2024,\"x\"\"y\",\"a,b\",3,1,1,1,0,0,2.00,1.00,"
              "unknown,,,,\"not checked: no player is named x\"\"y\"\n"
              "\n"
              "first,second,cards,games,distinct_games,wins,ties,losses,win_pct,win_low,win_high,"
              "mean_diff,diff_low,diff_high\n"
              "random,match,3,2,2,1,0,1,50.0,9.5,90.5,-1.00,-6.88,4.88\n"
              "human,t000,3,1,1,0,0,1,0.0,0.0,79.3,-6.00,,\n"
              "\"x\"\"y\",\"a,b\",3,1,1,1,0,0,100.0,20.7,100.0,1.00,,\n");
    EXPECT_EQ(r.status, 0);
    r = runTarnstat({"--json", "small.log"}, dir.path());
    EXPECT_EQ(
        r.out,
        "{\n  \"runs\": [\n"
        "    {\"log\": \"small.log\", \"run\": 1, \"start\": \"Mon Jan  1 10:00:00 2024\", \"a\": "
        "\"random\", \"b\": \"Match\", \"cards\": 3, \"games\": 2, \"distinct_games\": 2, "
        "\"a_wins\": 1, \"b_wins\": 1, \"ties\": 0, \"a_mean\": 2.50, \"b_mean\": 3.50, "
        "\"repeats\": \"no\", \"repeat_from\": null, \"period\": null, \"notes\": null, "
        "\"replay\": null},\n"
        "    {\"log\": \"small.log\", \"run\": 2, \"start\": \"Mon Jan  1 10:05:00 2024\", \"a\": "
        "\"human\", \"b\": \"t000\", \"cards\": 3, \"games\": 1, \"distinct_games\": 1, "
        "\"a_wins\": 0, \"b_wins\": 1, \"ties\": 0, \"a_mean\": 0.00, \"b_mean\": 6.00, "
        "\"repeats\": \"unknown\", \"repeat_from\": null, \"period\": null, \"notes\": "
        "\"incomplete (no END lines)\", \"replay\": null},\n"
        "    {\"log\": \"small.log\", \"run\": 3, \"start\": \"Mon Jan  1 10:05:00 2024\", \"a\": "
        "\"x\\\"y\", \"b\": \"a,b\", \"cards\": 3, \"games\": 1, \"distinct_games\": 1, "
        "\"a_wins\": 1, \"b_wins\": 0, \"ties\": 0, \"a_mean\": 2.00, \"b_mean\": 1.00, "
        "\"repeats\": \"unknown\", \"repeat_from\": null, \"period\": null, \"notes\": null, "
        "\"replay\": null}\n"
        "  ],\n  \"pairs\": [\n"
        "    {\"first\": \"random\", \"second\": \"match\", \"cards\": 3, \"games\": 2, "
        "\"distinct_games\": 2, \"wins\": 1, \"ties\": 0, \"losses\": 1, \"win_pct\": 50.0, "
        "\"win_low\": 9.5, \"win_high\": 90.5, \"mean_diff\": -1.00, \"diff_low\": -6.88, "
        "\"diff_high\": 4.88},\n"
        "    {\"first\": \"human\", \"second\": \"t000\", \"cards\": 3, \"games\": 1, "
        "\"distinct_games\": 1, \"wins\": 0, \"ties\": 0, \"losses\": 1, \"win_pct\": 0.0, "
        "\"win_low\": 0.0, \"win_high\": 79.3, \"mean_diff\": -6.00, \"diff_low\": null, "
        "\"diff_high\": null},\n"
        "    {\"first\": \"x\\\"y\", \"second\": \"a,b\", \"cards\": 3, \"games\": 1, "
        "\"distinct_games\": 1, \"wins\": 1, \"ties\": 0, \"losses\": 0, \"win_pct\": 100.0, "
        "\"win_low\": 20.7, \"win_high\": 100.0, \"mean_diff\": 1.00, \"diff_low\": null, "
        "\"diff_high\": null}\n"
        "  ]\n}\n");
    // A name that is not UTF-8 still makes JSON: the byte as the character of its value.
    writeFile(dir.file("bytes.log"), runStart(t1, "\xff\xc3\xbc", "t000") + game(1, 2));
    EXPECT_NE(runTarnstat({"--json", "bytes.log"}, dir.path())
                  .out.find("\"a\": \"\\u00ff\xc3\xbc\", \"b\": \"t000\""),
              std::string::npos);
    writeFile(dir.file("empty.log"), "");
    EXPECT_EQ(runTarnstat({"--json", "empty.log"}, dir.path()).out,
              "{\n  \"runs\": [],\n  \"pairs\": []\n}\n");
    EXPECT_EQ(runTarnstat({"--csv", "empty.log"}, dir.path()).out,
              "log,run,start,a,b,cards,games,distinct_games,a_wins,b_wins,ties,a_mean,b_mean,"
              "repeats,repeat_from,period,notes,replay\n\nfirst,second,cards,games,distinct_games,"
              "wins,ties,losses,win_pct,win_low,win_high,mean_diff,diff_low,diff_high\n");
}

namespace {

// The report of one log in one form, in process, with at most keep runs kept between passes.
std::string reportOf(const std::string& path, ReportForm form, size_t keep) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    if (file == nullptr || out == nullptr || err == nullptr) return "cannot open";
    StatOptions options;
    options.verbose = options.verify = true;
    options.form = form;
    options.keepRuns = keep;
    StatTotals totals;
    startReport(options, out);
    reportLog(file, "tarn.log", options, totals, out, err);
    finishReport(totals, options, out);
    std::string text;
    for (std::FILE* f : {out, err}) {
        std::rewind(f);
        for (int c; (c = std::fgetc(f)) != EOF;) text += (char)c;
        std::fclose(f);
    }
    std::fclose(file);
    return text;
}

}  // namespace

TEST(MachineForms, TheReportIsTheSameWhetherRunsAreKeptOrReadAgain) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 12345\n");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-n300", "t000", "t010"},
                                                 {"-n30", "-c3", "random", "match"},
                                                 {"-n3", "-c3", "t001", "human"},
                                                 {"-n40", "-c3", "random", "random"}})
        ASSERT_EQ(runTarn(args, "1\n2\n3\ny\n3\n2\n1\nn\n", dir.path()).status, 0);
    writeFile(dir.file("tarn.log"), readFile(dir.file("tarn.log")) + "MOVES x\n");
    for (ReportForm form : {ReportForm::Text, ReportForm::Csv, ReportForm::Json}) {
        std::string kept = reportOf(dir.file("tarn.log"), form, 100000);
        EXPECT_EQ(reportOf(dir.file("tarn.log"), form, 0), kept);
        EXPECT_EQ(reportOf(dir.file("tarn.log"), form, 2), kept);
        EXPECT_NE(kept.find("replays exactly"), std::string::npos);
    }
    EXPECT_NE(reportOf(dir.file("tarn.log"), ReportForm::Text, 0).find("warning: game"),
              std::string::npos);
}
