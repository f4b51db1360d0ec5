// tarnstat: the line reader, the statistics on hand-made logs, replay of logs that tarn
// wrote, and damaged input, end to end.
#include "tarnstat.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace {

// Log names are passed bare and resolved in dir, so the expected output can hold "hand.log" and
// not a temporary path.
RunResult runTarnstat(const std::vector<std::string>& args, const std::string& dir) {
    return runProgram(TARNSTAT_BINARY, args, "", dir);
}

using TextRows = std::vector<std::vector<std::string>>;

// A table as the manual lays it out: every cell padded to the widest of its column, text
// columns (left) at the left, numbers at the right, two blanks between, no trailing blanks.
std::string table(const TextRows& rows, const std::vector<bool>& left) {
    // One width per entry of left, so a row may have fewer cells than left but never more. A run
    // table without notes has 11 cells against the 12 entries of runLeft.
    std::vector<size_t> widths(left.size(), 0);
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); c++) widths[c] = std::max(widths[c], row[c].size());
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        // The blanks between columns go in front of every cell but the first. Padding after a
        // left-aligned last cell is cut off again below, so a short note or name leaves no blanks
        // at the line's end.
        for (size_t c = 0; c < row.size(); c++) {
            std::string pad(widths[c] - row[c].size(), ' ');
            line += (c > 0 ? "  " : "") + (left[c] ? row[c] + pad : pad + row[c]);
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + "\n";
    }
    return text;
}

// The twelfth entry is for the notes column, which runHeader leaves out because it appears only
// when a run has a note; runRow adds its heading then.
const std::vector<bool> runLeft = {false, true,  true,  true,  false, false,
                                   false, false, false, false, false, true};
const std::vector<std::string> runHeader = {"run",    "start",  "A",    "B",      "cards", "games",
                                            "A wins", "B wins", "ties", "A mean", "B mean"};
const std::vector<bool> pairLeft = {true,  true,  false, false, false, false,
                                    false, false, false, false, false, false};
// "low" and "high" stand twice: the first pair bounds the win rate in percent, the second the mean
// difference in points.
const std::vector<std::string> pairHeader = {"first", "second",    "games", "wins",
                                             "ties",  "losses",    "win %", "low",
                                             "high",  "mean diff", "low",   "high"};
// The leading newline makes the blank line between the run table and this text.
const std::string pairIntro =
    "\nPairs, each seen from its first name's side, A-B and B-A runs together; a tie counts "
    "as half a win.\n95% intervals: Wilson for the win rate, mean +- 1.96 s / sqrt(n) for the "
    "point difference.\n";

// getline drops the newlines, and a newline at the very end of the text adds no empty element, so
// back() of the result is the last line printed.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// Compares whole lines, leading blanks included, so a row with other padding or an extra note does
// not pass.
bool hasLine(const std::string& text, const std::string& line) {
    for (const std::string& l : lines(text))
        if (l == line) return true;
    return false;
}

// A game of three turns with the given final score (the moves play no part in statistics).
std::string game(int a, int b) {
    // Three MOVES lines make the "3" expected under cards in the run tables, since no line of
    // runStart tells the number of cards. Each game takes four lines, which the line numbers in
    // the damage messages depend on.
    return "MOVES  3  1\nMOVES  2  2\nMOVES  1  3\nFINAL_SCORE " + std::to_string(a) + " " +
           std::to_string(b) + "\n";
}

// Writes four lines, which the line numbers expected in the DamagedLogs cases count on.
std::string runStart(const std::string& time, const std::string& a, const std::string& b) {
    return "START_TIME " + time + "\nSTART_CLOCK 0      0.000\nSTRATA " + a + "\nSTRATB " + b +
           "\n";
}

// A run's row as it stands in a table of that one run (with a notes column when it has one).
std::string runRow(const std::vector<std::string>& cells) {
    // Column widths depend on all rows of a table, so the result matches the program's output only
    // when the log holds a single run. Element 1 is the row below the header.
    std::vector<std::string> header = runHeader;
    if (cells.size() > header.size()) header.push_back("notes");
    return lines(table({header, cells}, runLeft))[1];
}

// Two lines without a SEED line; a caller that wants the run's closing seed adds it behind.
const std::string runEnd = "END_TIME Mon Jan  1 10:09:00 2024\nEND_CLOCK 9      0.090\n";

}  // namespace

// Checks the interval functions directly, without running the program. The case 10 of 10 mirrors 0
// of 10 (1 - 0.277540 = 0.722460), and 0.5 of 1 lies evenly around one half.
TEST(Statistics, IntervalsMatchTheirFormulas) {
    // Wilson, z = 1.96: centre (p + z^2/2n) / (1 + z^2/n), half-width
    // z sqrt(p(1-p)/n + z^2/4n^2) / (1 + z^2/n). For 3.5 of 5: centre 1.08416 / 1.76832 =
    // 0.613102, half 1.96 * sqrt(0.080416) / 1.76832 = 0.314316. For 0 of 10: centre and
    // half both 0.19208 / 1.38416 = 0.138770.
    struct Case {
        // A double, because a tie adds half a win: three wins and a tie are 3.5.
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
    // The five values sum to 8 and their squares to 4 + 16 + 0 + 36 + 16 = 72, the two sums used
    // above.
    for (int x : {2, -4, 0, 6, 4}) addDifference(d, x);
    EXPECT_DOUBLE_EQ(meanDifference(d), 1.6);
    Interval m = meanInterval(d);
    EXPECT_NEAR(m.low, 1.6 - 3.372112, 1e-6);
    EXPECT_NEAR(m.high, 1.6 + 3.372112, 1e-6);
}

TEST(Statistics, TableAndPairsOfAHandMadeLog) {
    TempDir dir;
    const std::string t1 = "Mon Jan  1 10:00:00 2024", t2 = "Mon Jan  1 10:05:00 2024";
    // The names change sides in the second run, so its scores have to be turned round before the
    // two runs are joined: 0 6 with random as B is a difference of +6 for random.
    writeFile(dir.file("hand.log"), runStart(t1, "random", "match") + game(4, 2) + game(1, 5) +
                                        game(3, 3) + runEnd + "SEED 4711\n" +
                                        runStart(t2, "match", "random") + game(0, 6) + game(1, 5) +
                                        runEnd + "SEED 99\n");
    // With -v the games of a run are listed under its row, so they are expected between the rows
    // of the table.
    RunResult r = runTarnstat({"-v", "hand.log"}, dir.path());
    // Run 1: A wins 4-2, B 1-5, a tie 3-3; means 8/3 and 10/3. Run 2: B wins twice; means
    // 1/2 and 11/2. From random's side: wins 3, ties 1, losses 1, so (3 + 1/2) / 5 = 70%.
    // Differences 2, -4, 0 and 6, 4 (Statistics.IntervalsMatchTheirFormulas).
    std::string games1 = "     game 1: 4 2\n     game 2: 1 5\n     game 3: 3 3\n";
    std::string games2 = "     game 1: 0 6\n     game 2: 1 5\n";
    TextRows runs = {runHeader,
                 {"1", t1, "random", "match", "3", "3", "1", "1", "1", "2.67", "3.33"},
                 {"2", t2, "match", "random", "3", "2", "0", "2", "0", "0.50", "5.50"}};
    // Both rows are laid out in one table so that they share column widths; the lines are then
    // taken apart to put the games in between.
    std::vector<std::string> tableLines = lines(table(runs, runLeft));
    // The bounds are those of the interval test, rounded: 0.298786 and 0.927418 become 29.9 and
    // 92.7, and 1.60 -+ 3.372 becomes -1.77 and 4.97.
    TextRows pairs = {
        pairHeader,
        {"random", "match", "5", "3", "1", "1", "70.0", "29.9", "92.7", "1.60", "-1.77", "4.97"}};
    EXPECT_EQ(r.out, "hand.log: 2 runs, 5 finished games\n" + tableLines[0] + "\n" + tableLines[1] +
                         "\n" + games1 + tableLines[2] + "\n" + games2 + pairIntro +
                         table(pairs, pairLeft));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// Fills a PairSummary by hand and calls printHistogram directly. The values cover both signs,
// zero, and empty buckets between filled ones.
TEST(Statistics, HistogramBucketsAndBars) {
    // Largest difference 13: steps of 1 would need 13 buckets a side, steps of 2 need 7.
    // Bars scale the largest bucket (12) to 60 marks, so 4 games make 20.
    PairSummary pair;
    pair.first = "t000";
    pair.second = "random";
    // Set by hand, since addDifference gets only the differences; it must equal the 12 + 4 + 4
    // values added below, as the title prints it.
    pair.games = 20;
    for (int i = 0; i < 12; i++) addDifference(pair.differences, 13);
    for (int i = 0; i < 4; i++) addDifference(pair.differences, -3);
    for (int i = 0; i < 4; i++) addDifference(pair.differences, 0);
    std::FILE* out = std::tmpfile();
    printHistogram(pair, out);
    // A stream opened for update must be repositioned between writing and reading, and the reading
    // has to start at the first byte.
    std::rewind(out);
    std::string text;
    // c is an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(out)) != EOF;) text += (char)c;
    std::fclose(out);
    std::string bar20(20, '#'), bar60(60, '#');
    // Zero has a bucket of its own, and the steps of 2 start on either side of it: -3 falls in
    // -4..-3 and 13 in 13..14. Empty buckets between the outermost filled ones are printed with a
    // count of 0 and no bar, and nothing is printed beyond those.
    EXPECT_EQ(text,
              "\nPoint difference, t000 minus random, 20 games (60 marks for the largest "
              "bucket):\n"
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
    // An offset of npos means that no such line was found. The length leaves out the newline.
    size_t offset = std::string::npos, length = 0;
    int a = 0, b = 0;
};

// Finds run r's game g's turn t (all from 1) in a log.
MoveLine findMove(const std::string& log, int r, int g, int t) {
    // run stays 0 until the first START_TIME, while gameNo is 1 from the start because a game has
    // no opening line; only its FINAL_SCORE closes it.
    int run = 0, gameNo = 1, turn = 0;
    MoveLine found;
    for (size_t at = 0; at < log.size();) {
        size_t end = log.find('\n', at);
        std::string line = log.substr(at, end - at);
        // Resetting here as well as at FINAL_SCORE keeps a game broken off at the end of one run
        // from shifting the count in the next.
        if (line.rfind("START_TIME", 0) == 0) run++, gameNo = 1, turn = 0;
        if (line.rfind("FINAL_SCORE", 0) == 0) gameNo++, turn = 0;
        // ++turn must come before the comparisons of game and run, so that each MOVES line is
        // counted up to the wanted turn. Tested after them, it would still count inside the wanted
        // game only, but here the reset at FINAL_SCORE is what makes t start from 1 in every game.
        if (line.rfind("MOVES", 0) == 0 && ++turn == t && gameNo == g && run == r) {
            found.offset = at;
            found.length = line.size();
            std::sscanf(line.c_str(), "MOVES %d %d", &found.a, &found.b);
            return found;
        }
        // A last line without a newline gives npos; going to log.size() then ends the loop, where
        // npos + 1 would wrap to 0 and start over.
        at = end == std::string::npos ? log.size() : end + 1;
    }
    return found;
}

// Picks out the verdicts, one for each run in file order, by their indent of five blanks. The
// games listed by -v have the same indent, so this suits only output made without -v.
std::vector<std::string> replayLines(const std::string& out) {
    std::vector<std::string> result;
    for (const std::string& l : lines(out))
        if (l.rfind("     ", 0) == 0) result.push_back(l.substr(5));
    return result;
}

}  // namespace

TEST(Verify, ConfirmsEveryRunThatTarnWroteAndFindsTheChangedMove) {
    TempDir dir;
    // Gives the first run a logged starting seed; without it that run could not be checked.
    writeFile(dir.file("tarn.log"), "SEED 12345\n");
    struct Run {
        std::vector<std::string> args;
        std::string input;
    };
    // The order matters: run r of the log is runs[r - 1], and the changed move below is looked up
    // in run 2. The entries with a human get their cards and answers from input.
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
    // All runs share one directory and so one tarn.log, where each starts from the seed that
    // stands before it.
    for (const Run& run : runs) {
        RunResult played = runTarn(run.args, run.input, dir.path());
        // Both statuses are accepted because some inputs end in the middle of play. ASSERT stops
        // the test at a failed run, since a missing one would shift the numbers of those after it.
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

    // Run 2 was played with -c5 and has random as B, so it is the B card that gets changed.
    MoveLine move = findMove(log, 2, 3, 2);  // a card random played against matchp1
    ASSERT_NE(move.offset, std::string::npos);
    // Gives another card that is still within 1 to 5: 2 becomes 3, and 5 becomes 1. The line thus
    // stays well formed and only the replay can notice the change.
    int changed = move.b % 5 + 1;
    char text[20];
    std::snprintf(text, sizeof text, "MOVES %2d %2d", move.a, changed);
    // The length excludes the newline, so the old line's newline stays in place behind the new
    // text.
    writeFile(dir.file("tarn.log"),
              log.substr(0, move.offset) + text + log.substr(move.offset + move.length));
    r = runTarnstat({"--verify"}, dir.path());
    // Run 2 is element 1. The replayed pair is the one that stood in the log before the change.
    exact[1] = "differs at game 3 turn 2: logged " + std::to_string(move.a) + " " +
               std::to_string(changed) + ", replayed " + std::to_string(move.a) + " " +
               std::to_string(move.b);
    EXPECT_EQ(replayLines(r.out), exact);
    EXPECT_EQ(lines(r.out).back(), "Replay: 7 of 8 runs replay exactly, 1 differs, 0 not checked");
    // A run that differs gives status 1; runs that merely cannot be checked leave it at 0, as
    // SaysWhyARunCannotBeChecked shows.
    EXPECT_EQ(r.status, 1);
}

// A SEED line put between two runs (to start the second one elsewhere, as a league's logs
// do before every game) is the second run's starting seed; the first run is still judged by
// the SEED line tarn wrote after its end lines.
TEST(Verify, ASeedLineBetweenRunsStartsTheNextRunAndLeavesTheFirstExact) {
    TempDir dir;
    std::string log;
    // Each pass starts tarn.log afresh with one seed and keeps the result. Joined together, the
    // pieces have two SEED lines between runs: the one tarn wrote at the end and the one that
    // opens the next piece. SEED 0 shows that zero counts as a seed like any other.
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
    // No SEED line is written first, so the first run has no known start; the second starts from
    // the seed logged after the first and can be replayed.
    runTarn({"-c4", "random", "match"}, "", dir.path());
    runTarn({"-c4", "random", "match"}, "", dir.path());
    std::string log = readFile(dir.file("tarn.log"));
    std::string third =
        runStart("Mon Jan  1 10:00:00 2024", "random", "nobody") + game(1, 2) + runEnd + "SEED 5\n";
    // The SEED 5 line that closes the third run gives this one a known start, so the absent END
    // lines are the only reason left for not checking it.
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
    // Twelve of these lines are damaged: 1 to 3, 8 to 12 and 19 to 22. The first ten are reported
    // one by one and the last two only counted. The run itself keeps its one good game, 2 1.
    const std::string junk = "hello\nMOVES 1 2\nFINAL_SCORE 1 2\n" +
                             runStart(t, "random", "match") +
                             "FINAL_SCORE 3 3\nMOVES x y\nSTRATAX foo\n\nSEED abc\n" + game(2, 1) +
                             runEnd + "MOVES 1 1\nSTRATA match\nEND_TIME again\nxyzzy\n";
    struct Case {
        // An empty name means that no log of the case's own is written and the arguments stand
        // alone.
        std::string name, content;
        std::vector<std::string> args;
        std::vector<std::string> outLines;  // lines the report must hold
        // Compared with the whole of the error output, so a message too many fails the case too.
        std::string err;
        int status;
    };
    // The first two cases are both incomplete runs, but only the second has a SEED line in front:
    // a missing starting seed is named before the missing END lines. Damaged lines leave the
    // status at 0, while an unreadable log or an unknown option gives 2, even when another log is
    // still reported.
    const std::vector<Case> cases = {
        {"cut.log",
         runStart(t, "random", "match") + game(2, 1) + "MOVES  1  3\nMOVES  2",
         {"--verify"},
         {runRow({"1", t, "random", "match", "3", "1", "1", "0", "0", "2.00", "1.00",
                  "incomplete (no END lines)"}),
          "     not checked: first run in the file: its starting seed is not logged"},
         "tarnstat: cut.log:10: MOVES value is not two numbers\n",
         0},
        {"incomplete.log",
         "SEED 3\n" + runStart(t, "random", "match") + game(2, 1) + game(0, 6) + "MOVES  1  1\n",
         {"--verify"},
         {runRow({"1", t, "random", "match", "3", "2", "1", "1", "0", "1.00", "3.50",
                  "incomplete (no END lines)"}),
          "     not checked: incomplete run"},
         "",
         0},
        {"junk.log",
         junk,
         {},
         {runRow({"1", t, "random", "match", "3", "1", "1", "0", "0", "2.00", "1.00"})},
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
         "tarnstat: unknown option -x\nusage: tarnstat [-v] [--verify] [LOG ...]\n",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.empty() ? c.args[0] : c.name);
        TempDir dir;
        if (!c.name.empty()) writeFile(dir.file(c.name), c.content);
        // Written for every case, because the one with missing.log needs a readable log next to it
        // to show that the program goes on.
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
    TempDir dir;
    // Lets any user enter the directory, so that the refusal comes from the file's own mode.
    chmod(dir.path().c_str(), 0777);
    writeFile(dir.file("secret.log"), "SEED 1\n");
    // Leaves only the owner's write bit, so nobody has permission to read the file.
    chmod(dir.file("secret.log").c_str(), 0200);
    RunLimits limits;
    // Root may read a file whatever its mode, so a test run as root would see no error without
    // this.
    limits.unprivileged = true;
    RunResult r = runProgram(TARNSTAT_BINARY, {"secret.log"}, "", dir.path(), limits);
    EXPECT_EQ(r.err, "tarnstat: cannot read secret.log: Permission denied\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 2);
}
