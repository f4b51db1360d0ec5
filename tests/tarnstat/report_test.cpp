// tarnstat's report: the tables of hand-made logs, the CSV and JSON forms.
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
#include "logtext.h"
#include "players/registry.h"
#include "support.h"
#include "tarnstat/tarnstat.h"

namespace tarn {

// The expected report is assembled from the same cells a reader would see and laid out by table(),
// so column widths are never typed by hand. The comparison is of the whole output, which pins the
// order of the sections as well as the figures.
TEST(Statistics, TableAndPairsOfAHandMadeLog) {
    TempDir dir;
    const std::string t1 = "Mon Jan  1 10:00:00 2024", t2 = "Mon Jan  1 10:05:00 2024";
    // The second run has the first one's players in swapped seats, so the pair table has to merge
    // both runs into one row and turn the sign of the second run's differences. Cards come out as
    // 3 because game() writes three MOVES lines.
    writeFile(dir.file("hand.log"), runStart(t1, "random", "match") + game(4, 2) + game(1, 5) +
                                        game(3, 3) + runEnd + "SEED 4711\n" +
                                        runStart(t2, "match", "random") + game(0, 6) + game(1, 5) +
                                        runEnd + "SEED 99\n");
    // -v brings in the line for each game under its run's row. Without --verify no replay line
    // appears, so the made-up moves and SEED values are not judged here.
    RunResult r = runTarnstat({"-v", "hand.log"}, dir.path());
    // Run 1: A wins 4-2, B 1-5, a tie 3-3; means 8/3 and 10/3. Run 2: B wins twice; means
    // 1/2 and 11/2. From random's side: wins 3, ties 1, losses 1, so (3 + 1/2) / 5 = 70%.
    // Differences 2, -4, 0 and 6, 4 (Statistics.IntervalsMatchTheirFormulas).
    std::string games1 = "     game 1: 4 2\n     game 2: 1 5\n     game 3: 3 3\n";
    std::string games2 = "     game 1: 0 6\n     game 2: 1 5\n";
    // Every game is distinct: the same moves with another final score are another game.
    TextRows runs = {
        runHeader,
        {"1", t1, "random", "match", "3", "3", "3", "3", "1", "1", "1", "2.67", "3.33"},
        {"2", t2, "match", "random", "3", "2", "2", "2", "0", "2", "0", "0.50", "5.50"}};
    // Both runs go through one table() call because a column is as wide as its widest cell over
    // all rows. The result is then split into lines, 0 the header and 1 and 2 the runs, so that
    // each run's game lines can be put after its row.
    std::vector<std::string> tableLines = lines(table(runs, runLeft));
    // Wilson with p = 0.7 and n = 5: (0.7 + 0.384 -+ 0.556) / 1.768 gives 29.9% to 92.7%. The
    // differences sum to 8, so their mean is 1.60; their squared deviations sum to 59.2, over n -
    // 1 = 4 that is 14.8, and 1.96 sqrt(14.8 / 5) = 3.37 gives -1.77 to 4.97.
    TextRows pairs = {pairHeader,
                      {"random", "match", "3", "5", "5", "5", "3", "1", "1", "70.0", "29.9", "92.7",
                       "1.60", "-1.77", "4.97"}};
    EXPECT_EQ(r.out, "hand.log: 2 runs, 5 finished games\n" + tableLines[0] + "\n" + tableLines[1] +
                         "\n" + games1 + tableLines[2] + "\n" + games2 + pairIntro +
                         table(pairs, pairLeft));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(MachineForms, CsvAndJsonOfASmallLog) {
    const std::string t1 = "Mon Jan  1 10:00:00 2024", t2 = "Mon Jan  1 10:05:00 2024";
    TempDir dir;
    // Run 2 has no END lines: the next START_TIME closes it, hence its "incomplete" note. The SEED
    // 99 written after run 1 is also the seed run 2 starts from, which is what lets its game be
    // replayed and found different.
    writeFile(dir.file("small.log"), runStart(t1, "random", "Match") + game(4, 2) + game(1, 5) +
                                         runEnd + "SEED 99\n" + runStart(t2, "human", "t000") +
                                         game(0, 6) + runStart(t2, "x\"y", "a,b") + game(2, 1) +
                                         runEnd + "SEED 98\n");
    // Run 1: no game repeated, so no cycle. Run 2: a person played; run 3: no such players.
    // Pairs: random-match 1 of 2, differences 2 and -4: Wilson (0.5 + 0.9604 -+ 1.96
    // sqrt(0.125 + 0.2401)) / 2.9208 = 9.5% to 90.5%, mean -1 +- 1.96 sqrt(18 / 2) = -6.88 to
    // 4.88. 0 of 1: 0 to 1.96 * 1.96 / 4.8416 = 79.3%; 1 of 1: 20.7% to 100%.
    RunResult r = runTarnstat({"--csv", "--verify", "small.log"}, dir.path());
    // A field is quoted only where it holds a comma or a quote, and an inner quote is doubled. The
    // run row keeps the spelling "Match" while the pair row has it in lower case. A pair with one
    // distinct game has no deviation to estimate (n - 1 is 0), so its diff_low and diff_high stay
    // empty. The empty line between the two tables is what csvTable() looks for.
    EXPECT_EQ(
        r.out,
        "log,run,start,a,b,cards,games,distinct_moves,distinct_games,a_wins,b_wins,ties,"
        "a_mean,b_mean,"
        "repeats,repeat_from,period,notes,replay\n"
        "small.log,1,Mon Jan  1 10:00:00 2024,random,Match,3,2,2,2,1,1,0,2.50,3.50,no,,,,\"not "
        "checked: first run in the file: its starting seed is not logged, and no seed around "
        "its start time replays it\"\n"
        "small.log,2,Mon Jan  1 10:05:00 2024,human,t000,3,1,1,1,0,1,0,0.00,6.00,unknown,,,"
        "incomplete (no END lines),\"differs at game 1 final score: logged 0 6, replayed 1 "
        "5\"\n"
        "small.log,3,Mon Jan  1 10:05:00 2024,\"x\"\"y\",\"a,b\",3,1,1,1,1,0,0,2.00,1.00,"
        "unknown,,,,\"not checked: no player is named x\"\"y\"\n"
        "\n"
        "first,second,cards,games,distinct_moves,distinct_games,wins,ties,losses,win_pct,"
        "win_low,win_high,mean_diff,diff_low,diff_high\n"
        "random,match,3,2,2,2,1,0,1,50.0,9.5,90.5,-1.00,-6.88,4.88\n"
        "human,t000,3,1,1,1,0,0,1,0.0,0.0,79.3,-6.00,,\n"
        "\"x\"\"y\",\"a,b\",3,1,1,1,1,0,0,100.0,20.7,100.0,1.00,,\n");
    EXPECT_EQ(r.status, 1);  // run 2 is cut off, and its logged part differs from t000's play
    // The same log without --verify, so "replay" is null in each run here.
    r = runTarnstat({"--json", "small.log"}, dir.path());
    // Where the CSV form leaves a field empty, JSON has null. Numbers stand unquoted with the same
    // decimals as in the CSV; a quote in a name gets a backslash, and the comma in "a,b" needs
    // nothing.
    EXPECT_EQ(
        r.out,
        "{\n  \"runs\": [\n"
        "    {\"log\": \"small.log\", \"run\": 1, \"start\": \"Mon Jan  1 10:00:00 2024\", \"a\": "
        "\"random\", \"b\": \"Match\", \"cards\": 3, \"games\": 2, \"distinct_moves\": 2, "
        "\"distinct_games\": 2, "
        "\"a_wins\": 1, \"b_wins\": 1, \"ties\": 0, \"a_mean\": 2.50, \"b_mean\": 3.50, "
        "\"repeats\": \"no\", \"repeat_from\": null, \"period\": null, \"notes\": null, "
        "\"replay\": null},\n"
        "    {\"log\": \"small.log\", \"run\": 2, \"start\": \"Mon Jan  1 10:05:00 2024\", \"a\": "
        "\"human\", \"b\": \"t000\", \"cards\": 3, \"games\": 1, \"distinct_moves\": 1, "
        "\"distinct_games\": 1, "
        "\"a_wins\": 0, \"b_wins\": 1, \"ties\": 0, \"a_mean\": 0.00, \"b_mean\": 6.00, "
        "\"repeats\": \"unknown\", \"repeat_from\": null, \"period\": null, \"notes\": "
        "\"incomplete (no END lines)\", \"replay\": null},\n"
        "    {\"log\": \"small.log\", \"run\": 3, \"start\": \"Mon Jan  1 10:05:00 2024\", \"a\": "
        "\"x\\\"y\", \"b\": \"a,b\", \"cards\": 3, \"games\": 1, \"distinct_moves\": 1, "
        "\"distinct_games\": 1, "
        "\"a_wins\": 1, \"b_wins\": 0, \"ties\": 0, \"a_mean\": 2.00, \"b_mean\": 1.00, "
        "\"repeats\": \"unknown\", \"repeat_from\": null, \"period\": null, \"notes\": null, "
        "\"replay\": null}\n"
        "  ],\n  \"pairs\": [\n"
        "    {\"first\": \"random\", \"second\": \"match\", \"cards\": 3, \"games\": 2, "
        "\"distinct_moves\": 2, \"distinct_games\": 2, \"wins\": 1, \"ties\": 0, \"losses\": 1, "
        "\"win_pct\": 50.0, "
        "\"win_low\": 9.5, \"win_high\": 90.5, \"mean_diff\": -1.00, \"diff_low\": -6.88, "
        "\"diff_high\": 4.88},\n"
        "    {\"first\": \"human\", \"second\": \"t000\", \"cards\": 3, \"games\": 1, "
        "\"distinct_moves\": 1, \"distinct_games\": 1, \"wins\": 0, \"ties\": 0, \"losses\": 1, "
        "\"win_pct\": 0.0, "
        "\"win_low\": 0.0, \"win_high\": 79.3, \"mean_diff\": -6.00, \"diff_low\": null, "
        "\"diff_high\": null},\n"
        "    {\"first\": \"x\\\"y\", \"second\": \"a,b\", \"cards\": 3, \"games\": 1, "
        "\"distinct_moves\": 1, \"distinct_games\": 1, \"wins\": 1, \"ties\": 0, \"losses\": 0, "
        "\"win_pct\": 100.0, "
        "\"win_low\": 20.7, \"win_high\": 100.0, \"mean_diff\": 1.00, \"diff_low\": null, "
        "\"diff_high\": null}\n"
        "  ]\n}\n");
    // A name that is not UTF-8 still makes JSON: the byte as the character of its value.
    writeFile(dir.file("bytes.log"), runStart(t1, "\xff\xc3\xbc", "t000") + game(1, 2));
    EXPECT_NE(runTarnstat({"--json", "bytes.log"}, dir.path())
                  .out.find("\"a\": \"\\u00ff\xc3\xbc\", \"b\": \"t000\""),
              std::string::npos);
    writeFile(dir.file("empty.log"), "");
    // A log with no runs still has to give a complete JSON document, and below, both CSV header
    // rows with the empty line between them.
    EXPECT_EQ(runTarnstat({"--json", "empty.log"}, dir.path()).out,
              "{\n  \"runs\": [],\n  \"pairs\": []\n}\n");
    EXPECT_EQ(runTarnstat({"--csv", "empty.log"}, dir.path()).out,
              "log,run,start,a,b,cards,games,distinct_moves,distinct_games,a_wins,b_wins,ties,"
              "a_mean,b_mean,"
              "repeats,repeat_from,period,notes,replay\n\nfirst,second,cards,games,distinct_moves,"
              "distinct_games,"
              "wins,ties,losses,win_pct,win_low,win_high,mean_diff,diff_low,diff_high\n");
}

namespace {

// The report of one log in one form, in process, with at most keep runs kept between passes.
std::string reportOf(const std::string& path, ReportForm form, size_t keep) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // Two failures would compare equal in the test below, but its searches for "replays exactly"
    // and "warning: game" don't find this text, so such a case still fails.
    if (file == nullptr || out == nullptr || err == nullptr) return "cannot open";
    StatOptions options;
    // Game lines and replay verdicts are both asked for, so that they take part in the comparison
    // too.
    options.verbose = options.verify = true;
    options.form = form;
    options.keepRuns = keep;
    StatTotals totals;
    // One StatTotals is handed to reportLog and then to finishReport, so the calls have to come in
    // this order.
    startReport(options, out);
    reportLog(file, "tarn.log", options, totals, out, err);
    finishReport(totals, options, out);
    std::string text;
    // Messages are appended after the report, so a difference in either shows up. The rewind is
    // needed before reading: a C stream just written to must be flushed or repositioned first.
    // Closing a tmpfile() also deletes it.
    for (std::FILE* f : {out, err}) {
        std::rewind(f);
        // c is an int so that a byte ff is not mistaken for EOF.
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
    // Each call adds its run to the same log, giving four runs of different kinds: a long one that
    // falls into a cycle, short ones between computer players, and one with a person, for whom the
    // input is meant (two games of three cards, then "n").
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-n300", "t000", "t010"},
                                                 {"-n30", "-c3", "random", "match"},
                                                 {"-n3", "-c3", "t001", "human"},
                                                 {"-n40", "-c3", "random", "random"}})
        ASSERT_EQ(runTarn(args, "1\n2\n3\ny\n3\n2\n1\nn\n", dir.path()).status, 0);
    // A malformed line at the very end: whatever the report or its messages make of it must also
    // be the same in each case.
    writeFile(dir.file("tarn.log"), readFile(dir.file("tarn.log")) + "MOVES x\n");
    for (ReportForm form : {ReportForm::Text, ReportForm::Csv, ReportForm::Json}) {
        // The limit of 100000 holds all four runs; below, 0 holds none and 2 only some of them, so
        // the mixed case is covered as well.
        std::string kept = reportOf(dir.file("tarn.log"), form, 100000);
        EXPECT_EQ(reportOf(dir.file("tarn.log"), form, 0), kept);
        EXPECT_EQ(reportOf(dir.file("tarn.log"), form, 2), kept);
        EXPECT_NE(kept.find("replays exactly"), std::string::npos);
    }
    EXPECT_NE(reportOf(dir.file("tarn.log"), ReportForm::Text, 0).find("warning: game"),
              std::string::npos);
}

TEST(MachineForms, ANulByteInANameOrTimeCutsNoRow) {
    // The lengths are given because a string built from a plain literal would end at the NUL: 10 +
    // 1 + 14 = 25 bytes for the time, 2 + 1 + 4 = 7 for the name.
    const std::string time("Mon Jan  1\0 10:00:00 2024", 25), name("ra\0ndom", 7);
    TempDir dir;
    writeFile(dir.file("nul.log"), runStart(time, name, "match") + game(4, 2) + runEnd);
    RunResult text = runTarnstat({"nul.log"}, dir.path());
    std::vector<std::string> rows = lines(text.out);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(
        rows[2],
        lines(table({runHeader,
                     {"1", time, name, "match", "3", "1", "1", "1", "1", "0", "0", "4.00", "2.00"}},
                    runLeft))[1]);
    // With a single game the point interval is shown as "-". Wilson for 1 of 1 has the low end 1 /
    // 4.8416 = 20.7%.
    EXPECT_TRUE(hasLine(text.out, lines(table({pairHeader,
                                               {name, "match", "3", "1", "1", "1", "1", "0", "0",
                                                "100.0", "20.7", "100.0", "2.00", "-", "-"}},
                                              pairLeft))[1]));
    RunResult csv = runTarnstat({"--csv", "nul.log"}, dir.path());
    // In CSV the NUL is written as it is and doesn't cause quoting.
    EXPECT_TRUE(hasLine(
        csv.out, "nul.log,1," + time + "," + name + ",match,3,1,1,1,1,0,0,4.00,2.00,unknown,,,,"));
    RunResult json = runTarnstat({"--json", "nul.log"}, dir.path());
    // JSON allows no raw control character in a string, so here the NUL has to be escaped.
    EXPECT_NE(json.out.find("\"a\": \"ra\\u0000ndom\""), std::string::npos) << json.out;
    // Such a name is no player that tarn could have been given.
    writeFile(dir.file("nul.log"), "SEED 1\n" + runStart(time, "t000", std::string("t000\0x", 6)) +
                                       game(4, 2) + runEnd + "SEED 2\n");
    // Up to its NUL the name reads t000, which is a player; the lookup must use all 6 bytes, and
    // the message must show them all.
    EXPECT_TRUE(hasLine(runTarnstat({"--verify", "nul.log"}, dir.path()).out,
                        "     not checked: no player is named " + std::string("t000\0x", 6)));
}

}  // namespace tarn
