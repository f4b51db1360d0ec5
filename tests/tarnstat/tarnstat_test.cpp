// tarnstat end to end: the command line, damaged and unreadable logs.
#include "tarnstat/tarnstat.h"

#include "logfile/logfile.h"

#ifdef TARN_LOGFILE_ZLIB
#include <zlib.h>
#endif

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace tarn {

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
          "not logged, and no seed around its start time replays it"},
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
    // A superuser can read a file whatever its mode, so the program has to run without privileges;
    // where that cannot be arranged the test is skipped with the reason.
    if (std::string why = unprivilegedRunProblem(TARNSTAT_BINARY); !why.empty())
        GTEST_SKIP() << why;
    TempDir dir;
    // The directory is opened to every user, so that the refusal comes from the file's own mode
    // and not from the path to it.
    chmod(dir.path().c_str(), 0777);
    writeFile(dir.file("secret.log"), "SEED 1\n");
    // Mode 0200 leaves no read permission to anyone, the owner included. It is set after the file
    // has been written.
    chmod(dir.file("secret.log").c_str(), 0200);
    RunLimits limits;
    limits.unprivileged = true;
    RunResult r = runProgram(TARNSTAT_BINARY, {"secret.log"}, "", dir.path(), limits);
    EXPECT_EQ(r.err, "tarnstat: cannot read secret.log: Permission denied\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 2);
}

namespace {

// The unit logs of a league directory, in order, each headed by its LEAGUE_UNIT line (put
// there with a made-up key when the league wrote none).
std::vector<std::string> unitLogs(const std::string& dir) {
    std::vector<std::string> logs;
    // Units are numbered from 0 without gaps: the first number that has no file ends the list, and
    // later files would not be found.
    for (int unit = 0;; unit++) {
        char name[32];
        std::snprintf(name, sizeof name, "u%06d.log", unit);
        std::string path = dir + "/" + name;
        struct stat info;
        if (stat(path.c_str(), &info) != 0) break;
        std::string log = readFile(path);
        // rfind with position 0 tests only the start of the text. A log that already has its
        // heading is left alone, so a second call changes nothing.
        if (log.rfind("LEAGUE_UNIT ", 0) != 0)
            writeFile(path, "LEAGUE_UNIT " + std::to_string(unit) + " 00000000000000aa\n" + log);
        logs.push_back(path);
    }
    return logs;
}

// Under the sanitizers every game is far slower: the league there is of two players at four
// cards instead of three at five.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool slowGames = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang tells of the sanitizer through __has_feature, GCC through a macro of its own. The test of
// the feature stands in a nested #if because a preprocessor without __has_feature could not parse
// it in the same condition.
constexpr bool slowGames = true;
#else
constexpr bool slowGames = false;
#endif
#else
constexpr bool slowGames = false;
#endif

}  // namespace

// Every game of a league is fixed by its start state and seat: tarnstat's figures of every
// pair equal the league's, and its logs are summarised per league, not one row per game.
TEST(Leagues, FiguresOfEveryPairEqualTheLeaguesReport) {
    // The league is played once and read twice: its own CSV report gives the expected figures, and
    // tarnstat works them out again from the unit logs. Later runs of tarnstat reuse the same
    // argument list with options replaced by position.
    TempDir dir;
    std::vector<std::string> leagueArgs = {"--all", "-c5",    "-j2",   "--out",
                                           "L",     "random", "match", "t000"};
    // The positions in the list matter here: entry 1 is the number of cards, and the last entry is
    // the player dropped. Three players make 3 pairs, two make 1.
    if (slowGames) {
        leagueArgs[1] = "-c4";
        leagueArgs.pop_back();
    }
    size_t pairCount = slowGames ? 1 : 3;
    ASSERT_EQ(runProgram(TARNLEAGUE_BINARY, leagueArgs, "", dir.path()).status, 0);
    RunResult league = runProgram(TARNLEAGUE_BINARY, {"--report", "L", "--csv"}, "", dir.path());
    std::map<std::pair<std::string, std::string>, CsvRow> rows;
    // Rows with an empty opponent do not belong to a pair and are left out. The key keeps the
    // order of the names, so tarnstat must name each pair the same way round as the league.
    for (const CsvRow& row : csvTable(league.out, 0))
        if (!row.at("opponent").empty()) rows[{row.at("player"), row.at("opponent")}] = row;
    std::vector<std::string> args = {"--csv"};
    for (const std::string& log : unitLogs(dir.file("L"))) args.push_back(log);
    RunResult r = runTarnstat(args, dir.path());
    EXPECT_EQ(r.err, "");
    std::vector<CsvRow> pairs = csvTable(r.out, 1);
    ASSERT_EQ(pairs.size(), pairCount);
    for (const CsvRow& pair : pairs) {
        SCOPED_TRACE(pair.at("first") + " against " + pair.at("second"));
        // The count is checked before the row is fetched, because operator[] would quietly insert
        // an empty row for an unknown pair.
        ASSERT_EQ(rows.count({pair.at("first"), pair.at("second")}), 1u);
        const CsvRow& row = rows[{pair.at("first"), pair.at("second")}];
        EXPECT_EQ(pair.at("games"), "268912");  // every start state from both seats
        // The same figures stand under different column names, so the two lists must keep the same
        // order: games against distinct_games, score_pct against win_pct. Here each game is
        // distinct, as no start state and seat come twice.
        EXPECT_EQ(pick(pair, {"distinct_games", "wins", "ties", "losses", "win_pct", "mean_diff"}),
                  pick(row, {"games", "wins", "ties", "losses", "score_pct", "mean_diff"}));
        EXPECT_LT(std::stol(pair.at("distinct_moves")), 268912);  // equal games, other states
    }
    // After the insertion the list starts with "-j2" and "--verify", followed by the logs. Entry 1
    // is overwritten with "-v" further down, so that last run does not verify.
    args[0] = "--verify";
    args.insert(args.begin(), "-j2");
    r = runTarnstat(args, dir.path());
    EXPECT_EQ(r.status, 0);
    // A heading, a row per seat order, the replays; then the pairs, the histograms left to -v.
    std::string games = std::to_string(268912 * pairCount);
    // Three pairs give 396 logs and 806736 games, one pair 132 and 268912. The "A" after the line
    // break ties the heading to the line that must follow it.
    EXPECT_NE(r.out.find(": " + std::to_string(132 * pairCount) + " logs, " + games +
                         " finished games\nA "),
              std::string::npos)
        << r.out;
    // The bound keeps the report from growing with the logs: 23 lines for three pairs, though 396
    // logs were read.
    EXPECT_LE(lines(r.out).size(), 14 + 3 * pairCount) << r.out;
    EXPECT_TRUE(hasLine(r.out, "  replay: " + games + " of " + games +
                                   " games replay exactly, 0 differ, 0 not checked"));
    EXPECT_TRUE(hasLine(r.out, "The histograms of the point differences: tarnstat -v."));
    EXPECT_EQ(r.out.find("Point difference, "), std::string::npos);
    args[1] = "-v";
    r = runTarnstat(args, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Point difference, "), std::string::npos);
    EXPECT_FALSE(hasLine(r.out, "The histograms of the point differences: tarnstat -v."));
}

TEST(CommandLine, FollowsTheCompanionsConventions) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 12345\n");
    ASSERT_EQ(runTarn({"-n30", "-c5", "t000", "random"}, "", dir.path()).status, 0);
    RunResult help = runTarnstat({"--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    // An option must begin its help line after two blanks and be followed by a blank, so "-v" is
    // not satisfied by "--verify" nor "--" by "--version".
    for (const char* option :
         {"-v", "--verify", "-j N, --jobs N", "--csv", "--json", "-h, --help", "--version", "--"})
        EXPECT_NE(help.out.find("\n  " + std::string(option) + " "), std::string::npos) << option;
    RunResult version = runTarnstat({"--version"}, dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("tarnstat (TARN ", 0), 0u) << version.out;
    // --opt=value beside --opt value, and the short forms; the report is the same.
    std::string report = runTarnstat({"--verify", "-j1"}, dir.path()).out;
    // Neither the number of workers nor naming the default log may change a byte of the report.
    // Options are also accepted after the log's name.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--verify", "--jobs=3"},
                                                 {"--jobs", "2", "--verify"},
                                                 {"-j4", "--verify", "tarn.log"},
                                                 {"tarn.log", "-j", "2", "--verify"}}) {
        RunResult r = runTarnstat(args, dir.path());
        EXPECT_EQ(r.out, report) << args[0];
        EXPECT_EQ(r.status, 0) << args[0];
    }
    const std::string usage = "usage: tarnstat [-v] [--verify] [-j N] [--csv | --json] [LOG ...]\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // Short options may be joined: in "-vq" the v is accepted and only the q is named. The
    // messages about the range stop before its upper end, so the test does not depend on that
    // limit.
    for (const Case& c :
         {Case{{"--bogus"}, "tarnstat: unknown option --bogus\n"},
          Case{{"-vq"}, "tarnstat: unknown option -q\n"},
          Case{{"--verify=yes"}, "tarnstat: unknown option --verify=yes\n"},
          Case{{"-j"}, "tarnstat: -j needs a number of workers\n"},
          Case{{"--jobs"}, "tarnstat: -j needs a number of workers\n"},
          Case{{"-j0"}, "tarnstat: -j takes a number of workers from 1 to "},
          Case{{"--jobs=x"}, "tarnstat: -j takes a number of workers from 1 to "},
          Case{{"-j", "99999999"}, "tarnstat: -j takes a number of workers from 1 to "}}) {
        RunResult r = runTarnstat(c.args, dir.path());
        EXPECT_EQ(r.status, 2) << c.args[0];
        // The error output must begin with the message and end with the usage line; what stands
        // between, such as the upper limit of -j, is left open.
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - usage.size()), usage) << c.args[0];
        EXPECT_EQ(r.out, "");
    }
    // "--" ends the options: a log may be named like one.
    writeFile(dir.file("-v"), readFile(dir.file("tarn.log")));
    // The report opens with the log's name. The 8 characters of "tarn.log" are replaced with "-v"
    // before the two reports are compared.
    EXPECT_EQ(runTarnstat({"--verify", "--", "-v"}, dir.path()).out,
              runTarnstat({"--verify", "tarn.log"}, dir.path()).out.replace(0, 8, "-v"));
}

// The report of a single worker is the standard, and more workers must match it byte for byte,
// errors and status included. The logs are spoiled first so that the comparison also covers
// replays that differ, a run cut short and a file that cannot be read.
TEST(CommandLine, VerifyOnWorkersReportsAsOneProcessDoes) {
    TempDir dir;
    writeFile(dir.file("a.log"), "SEED 12345\n");
    writeFile(dir.file("b.log"), "SEED 7\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-la.log", "-n40", "-c5", "t000", "random"},
          {"-la.log", "-n30", "-c3", "random", "match"},
          {"-lb.log", "-n20", "-c4", "t010", "matchm1"},
          {"-lb.log", "-n25", "-c5", "random", "t001"}})
        ASSERT_EQ(runTarn(args, "", dir.path()).status, 0);
    // A changed move in one run, a cut-off end in the other log, and a log that is missing.
    std::string a = readFile(dir.file("a.log"));
    // The second search starts 40 characters past the first MOVES, so a later line is changed.
    // Offset 7 is the last digit of the first card, the 2 in "MOVES  2 13". A 1 becomes 2 and any
    // other digit becomes 1, so the move is sure to change.
    size_t move = a.find("MOVES", a.find("MOVES") + 40);
    a[move + 7] = a[move + 7] == '1' ? '2' : '1';
    writeFile(dir.file("a.log"), a);
    std::string b = readFile(dir.file("b.log"));
    // The cut begins five characters before the last END_TIME, so it takes the end of the text in
    // front of it too. The last run then stops inside a game, not merely without its closing
    // lines.
    writeFile(dir.file("b.log"), b.substr(0, b.rfind("END_TIME") - 5));
    // One log is named twice and the missing one stands between readable ones, so results that
    // workers finish out of order would show.
    std::vector<std::string> logs = {"a.log", "missing.log", "b.log", "a.log"};
    for (const char* form : {"-v", "--csv", "--json"}) {
        // The worker option is kept at index 2, where the loop below replaces it.
        std::vector<std::string> args = {"--verify", form, "-j1"};
        args.insert(args.end(), logs.begin(), logs.end());
        RunResult one = runTarnstat(args, dir.path());
        EXPECT_EQ(one.status, 2);
        // The single-worker report must really hold both kinds of failure, or the equal reports
        // below would prove little.
        EXPECT_NE(one.out.find("differs at game"), std::string::npos);
        EXPECT_NE(one.out.find("cut off in game"), std::string::npos);
        // Seven workers are more than the four logs named, so some may find no log of their own to
        // take.
        for (const char* jobs : {"-j2", "-j7"}) {
            args[2] = jobs;
            RunResult many = runTarnstat(args, dir.path());
            EXPECT_EQ(many.out, one.out) << form << " " << jobs;
            EXPECT_EQ(many.err, one.err);
            EXPECT_EQ(many.status, one.status);
        }
    }
}

TEST(CommandLine, ReadsAGzipLogAsThePlainOne) {
#ifndef TARN_LOGFILE_ZLIB
    GTEST_SKIP() << "built without zlib";
#else
    ASSERT_TRUE(readsGzipLogs());
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 12345\n");
    ASSERT_EQ(runTarn({"-n50", "-c5", "t000", "random"}, "", dir.path()).status, 0);
    ASSERT_EQ(runTarn({"-n20", "random", "match"}, "", dir.path()).status, 0);
    std::string plain = readFile(dir.file("tarn.log"));
    for (const char* name : {"tarn.log.gz", "packed"}) {  // known by its bytes, not its name
        gzFile out = gzopen(dir.file(name).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(gzwrite(out, plain.data(), (unsigned)plain.size()), (int)plain.size());
        gzclose(out);
        RunResult packed = runTarnstat({"--verify", "-v", name}, dir.path());
        RunResult expected = runTarnstat({"--verify", "-v", "tarn.log"}, dir.path());
        EXPECT_EQ(packed.out, expected.out.replace(0, 8, name));
        EXPECT_EQ(packed.status, 0);
    }
#endif
}

#ifdef TARN_LOGFILE_ZLIB

// The text, repeated so many times, compressed as gzip(1) does it into path.
void writeGzip(const std::string& path, const std::string& text, size_t times = 1) {
    gzFile out = gzopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    for (size_t i = 0; i < times; i++)
        ASSERT_EQ(gzwrite(out, text.data(), (unsigned)text.size()), (int)text.size());
    ASSERT_EQ(gzclose(out), Z_OK);
}

// How much more memory a run that reads more may show for reasons of its own (the allocator,
// the pages of the program touched): far less than the megabytes a bomb adds.
constexpr long BombMemorySlackKb = 4096;

// tarnstat run in dir under a mount namespace of its own, with a tmpfs of one page mounted on
// /tmp and filled, and TMPDIR naming it; status 99 where no namespace can be made or no tmpfs
// mounted (unshare(1) itself may fail, in a container, before the script runs). The program
// is run from a copy in dir, which the shell's working directory keeps in reach: the build
// may itself lie under /tmp, which the tmpfs hides.
RunResult runTarnstatWithFullTmp(const std::vector<std::string>& args, const std::string& dir) {
    const std::string mounted = dir + "/tmp-mounted", copy = dir + "/tarnstat-copy";
    std::string script =
        "cp \"$0\" tarnstat-copy || exit 99; "
        "mount -t tmpfs -o size=4k tarn-test /tmp || exit 99; : >tmp-mounted; "
        "cat /dev/zero >/tmp/fill 2>/dev/null; TMPDIR=/tmp; export TMPDIR; "
        "exec ./tarnstat-copy \"$@\"";
    std::vector<std::string> all = {"-m", "sh", "-c", script, TARNSTAT_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    ::unlink(mounted.c_str());
    RunResult r = runProgram("/usr/bin/unshare", all, "", dir);
    if (::access(mounted.c_str(), F_OK) != 0) r.status = 99;
    ::unlink(mounted.c_str());
    ::unlink(copy.c_str());
    return r;
}

#endif

// A compressed log is read whole, as the plain log it holds, or not at all (status 2, with
// what is wrong): whatever room the temporary directory or the file-size limit leaves, and in
// the same memory whatever it inflates to.
TEST(CommandLine, ReadsACompressedLogWholeOrNotAtAll) {
#ifndef TARN_LOGFILE_ZLIB
    GTEST_SKIP() << "built without zlib";
#else
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 12345\n");
    ASSERT_EQ(runTarn({"-n2000", "-c5", "random", "match"}, "", dir.path()).status, 0);
    ASSERT_EQ(runTarn({"-n300", "t000", "random"}, "", dir.path()).status, 0);
    const std::string plain = readFile(dir.file("tarn.log"));
    ASSERT_GT(plain.size(), 100000u);  // far beyond the file-size limit below
    writeGzip(dir.file("whole.gz"), plain);
    const std::string packed = readFile(dir.file("whole.gz"));
    writeFile(dir.file("cut.gz"), packed.substr(0, packed.size() / 2));
    std::string flipped = packed;
    flipped[packed.size() / 3] = (char)(flipped[packed.size() / 3] ^ 0x10);
    writeFile(dir.file("damaged.gz"), flipped);
    // What the plain log gives, with the compressed one's name; and the summary alone.
    auto asWhole = [&](std::vector<std::string> args) {
        args.push_back("tarn.log");
        RunResult r = runTarnstat(args, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out.replace(0, 8, "whole.gz");
    };
    const std::string verified = asWhole({"--verify", "-v"}), listed = asWhole({"-v"});
    const std::string none = "\nReplay: 0 of 0 runs replay exactly, 0 differ, 0 not checked\n";
    const std::vector<std::string> verify = {"--verify", "-v"}, list = {"-v"};
    enum Setting { Plainly, FileSizeLimit, FileSizeSignal, FullTmp };
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* log;
        Setting setting;
        int status;
        std::string out, err;  // err: a prefix of it
    } cases[] = {
        // clang-format off
        {"whole", verify, "whole.gz", Plainly, 0, verified, ""},
        {"a file-size limit below what it inflates to", verify, "whole.gz", FileSizeLimit, 0,
         verified, ""},
        {"the same, its signal not ignored", verify, "whole.gz", FileSizeSignal, 0, verified, ""},
        // (--verify keeps its workers' findings in a temporary file, which a full TMPDIR denies)
        {"a full TMPDIR", list, "whole.gz", FullTmp, 0, listed, ""},
        {"cut short", verify, "cut.gz", Plainly, 2, none,
         "tarnstat: cannot read cut.gz: damaged gzip data (cut off before its end)\n"},
        {"a byte changed", verify, "damaged.gz", Plainly, 2, none,
         "tarnstat: cannot read damaged.gz: damaged gzip data ("},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.push_back(c.log);
        RunLimits limits;
        limits.fileSizeLimit = c.setting == FileSizeLimit || c.setting == FileSizeSignal ? 4096 : 0;
        limits.fileSizeSignalIgnored = c.setting != FileSizeSignal;
        RunResult r = c.setting == FullTmp
                          ? runTarnstatWithFullTmp(args, dir.path())
                          : runProgram(TARNSTAT_BINARY, args, "", dir.path(), limits);
        if (c.setting == FullTmp && r.status == 99) {
            std::cout << "[   SKIP   ] no tmpfs can be mounted here: " << r.err;
            continue;
        }
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        if (c.err.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.err.compare(0, c.err.size(), c.err), 0) << r.err;
        }
    }

    // Bombs: logs of NUL bytes, one inflating to eight times what the other does, read in the
    // same memory (one line too long, no runs).
    std::vector<long> peaks;
    for (size_t megabytes : {32, 256}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB of NUL bytes");
        writeGzip(dir.file("bomb.gz"), std::string(1 << 20, '\0'), megabytes);
        RunResult r = runTarnstat({"bomb.gz"}, dir.path());
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "bomb.gz: no runs\n");
        EXPECT_EQ(r.err, "tarnstat: bomb.gz:1: line too long for a line of the log\n");
        peaks.push_back(r.peakKb);
    }
    EXPECT_LT(peaks[1], peaks[0] + BombMemorySlackKb) << peaks[0] << " KB, then " << peaks[1];
#endif
}

// The help and the version that standard output cannot take (a full device) are a failure,
// status 1, for every program alike (the companions say so; tarn's messages are its own).
TEST(CommandLine, HelpAndVersionThatCannotBeWrittenEndWithStatusOne) {
    TempDir dir;
    for (const char* program : {TARN_BINARY, TARNSTAT_BINARY, TARNLEAGUE_BINARY, TARNSOLVE_BINARY})
        for (const char* option : {"--help", "--version"}) {
            SCOPED_TRACE(std::string(program) + " " + option);
            RunResult full =
                runProgram("/bin/sh", {"-c", "exec \"$0\" \"$1\" >/dev/full", program, option}, "",
                           dir.path());
            EXPECT_EQ(full.status, 1) << full.err;
            EXPECT_EQ(runProgram(program, {option}, "", dir.path()).status, 0);
        }
}

}  // namespace tarn
