// tarnstat --verify and the judging of repeats: replays of logs that tarn wrote.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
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
    // A first run whose start time is no time (tarn writes "?" where the calendar fails).
    writeFile(dir.file("tarn.log"),
              runStart("?", "random", "match") + game(2, 1) + runEnd + "SEED 12345\n");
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
                  // Cut off before its END lines, it is compared as far as it goes.
                  "differs at game 1 turn 1: logged 3 1, replayed 3 3 (already the first move: a "
                  "run played from a preset deal cannot be told from an edited one)"}));
    EXPECT_EQ(lines(r.out).back(), "Replay: 1 of 4 runs replay exactly, 1 differs, 2 not checked");
    EXPECT_EQ(r.status, 1);
}

// A run with no SEED line before it started from the calendar time just before its START_TIME:
// the seconds around it are replayed, in the reader's zone and then in every other one. Each
// log here is a run tarn played from a known seed, made into a new log's first run by taking
// its SEED line away and writing its START_TIME as the text of another second or zone.
TEST(Verify, RecoversTheSeedOfARunThatLogsNone) {
    const long long seed = 1798744255;  // Thu Dec 31 19:10:55 2026 UTC
    const std::string found = "replays exactly; seed 1798744255, recovered from the start time";
    struct Case {
        std::vector<std::string> args;
        std::string input;
        long long shown;  // the second START_TIME names
        int offset;       // the zone it is written in, seconds east of UTC
        std::string verdict;
    };
    const std::vector<Case> cases = {
        {{"-n3", "-c5", "t000", "random"}, "", seed, 0, found},
        {{"-n3", "-c5", "t000", "random"}, "", seed + 10, 0, found},  // ten seconds before
        {{"-n3", "-c5", "t000", "random"}, "", seed - 1, 0, found},   // a second after
        {{"-n3", "-c5", "t000", "random"},
         "",
         seed + 11,
         0,
         "not checked: first run in the file: its starting seed is not logged, and no seed around "
         "its start time replays it"},
        {{"-n2", "-c5", "random", "match"},
         "",
         seed,
         5 * 3600 + 45 * 60,
         found + " read as UTC+05:45"},
        {{"-n2", "-c5", "random", "match"}, "", seed, -12 * 3600, found + " read as UTC-12:00"},
        // A person's games: the computer's draws and the final SEED tell the seeds apart.
        {{"-c4", "t010", "human"}, "1\n2\n3\n4\ny\n4\n3\n2\n1\nn\n", seed, 0, found},
        {{"-c4", "human", "t010"}, "1\n2\n3\n4\ny\n2\n", seed, 0, found},  // abandoned in game 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back() + " at " + std::to_string(c.shown - seed) +
                     " s, offset " + std::to_string(c.offset));
        TempDir dir;
        writeFile(dir.file("tarn.log"), "SEED " + std::to_string(seed) + "\n");
        ASSERT_LE(runTarn(c.args, c.input, dir.path()).status, 1);
        const std::string log = readFile(dir.file("tarn.log"));
        writeFile(dir.file("tarn.log"), asNewLog(log, startTimeText(c.shown, c.offset)));
        RunResult r = runTarnstat({"--verify"}, dir.path());
        EXPECT_EQ(replayLines(r.out), std::vector<std::string>{c.verdict}) << r.out;
    }

    // Two people who tie every turn score nothing whatever the deal: without a final SEED
    // line to compare, every seed fits, and none is taken.
    TempDir dir;
    writeFile(dir.file("tarn.log"), runStart(startTimeText(seed, 0), "human", "human") +
                                        game3(1, 1, 2, 2, 3, 3, 0, 0) + runEnd);
    RunResult r = runTarnstat({"--verify"}, dir.path());
    EXPECT_EQ(replayLines(r.out),
              std::vector<std::string>{
                  "not checked: first run in the file: its starting seed is not logged, and seeds "
                  "1798744255 and 1798744254 around its start time both replay it (no draw of a "
                  "computer player tells them apart)"});
    EXPECT_EQ(r.status, 0);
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
    std::unique_ptr<Strategy> a, b;
    ASSERT_EQ(findStrategy("t000", a), Lookup::Found);
    ASSERT_EQ(findStrategy("t010", b), Lookup::Found);
    std::map<std::uint32_t, long> startedAt;
    Game game;
    long g = 1;
    for (; startedAt.count(getRandomSeed()) == 0 && g <= 2000; g++) {
        startedAt[getRandomSeed()] = g;
        playGame(game, a.get(), b.get(), nullptr);
    }
    EXPECT_EQ(from, g);
    EXPECT_EQ(period, g - startedAt[getRandomSeed()]);

    // The log agrees: from that game on every game is the one a period before it.
    std::vector<std::string> blocks = gameBlocks(readFile(dir.file("tarn.log")));
    ASSERT_EQ(blocks.size(), 2000u);
    ASSERT_LT(from + period, 2000);
    for (size_t k = (size_t)from - 1; k < blocks.size(); k++)
        ASSERT_EQ(blocks[k], blocks[k - (size_t)period]) << "game " << k + 1;
    // Its distinct games are the start states before the cycle comes back; its distinct move
    // sequences are fewer where different states dealt equal games.
    std::set<std::string> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(runs[0]["distinct_moves"], std::to_string(distinct.size()));
    EXPECT_EQ(runs[0]["distinct_games"], std::to_string(from - 1));
    EXPECT_LT(distinct.size(), (size_t)from - 1);
    EXPECT_EQ(lines(runTarnstat({}, dir.path()).out)[3],
              "     warning: game " + std::to_string(from) + " starts where game " +
                  std::to_string(from - period) +
                  " did: from there on the run repeats a cycle of " + std::to_string(period) +
                  " games");
}

namespace {

// Starts tarn in dir with the arguments and stops it with a signal: sent once its log in dir
// holds a whole game, or for SIGPIPE by closing its standard output, a pipe, once it has
// written something. Returns how it ended (128 + the signal when the signal ended it).
int signalTarn(const std::vector<std::string>& args, const std::string& dir, int signal) {
    int out[2];
    if (pipe(out) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGPIPE, SIG_DFL);
        close(out[0]);
        int devnull = open("/dev/null", O_RDWR);
        if (chdir(dir.c_str()) != 0 || devnull < 0) _exit(127);
        dup2(devnull, 0);
        dup2(signal == SIGPIPE ? out[1] : devnull, 1);
        dup2(devnull, 2);
        std::vector<char*> argv{const_cast<char*>(TARN_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TARN_BINARY, argv.data());
        _exit(127);
    }
    close(out[1]);
    if (signal == SIGPIPE) {
        char byte;
        if (read(out[0], &byte, 1) != 1) kill(pid, SIGKILL);
    } else {
        if (!waitForText(dir + "/tarn.log", "FINAL_SCORE")) kill(pid, SIGKILL);
        kill(pid, signal);
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// The cells of the last CSV run row of a report, by name.
CsvRow lastRun(const std::string& out) {
    std::vector<CsvRow> runs = csvTable(out, 0);
    return runs.empty() ? CsvRow() : runs.back();
}

}  // namespace

// Every ending that tarn writes: a computer run stopped by a signal (its last game cut off,
// the block completed by the end lines) or by a failed write is verified up to its last
// logged turn and called stopped; a person's run whose input ran out is abandoned.
TEST(Verify, ReadsEveryEndingThatTarnWrites) {
    struct Case {
        std::string name;
        std::vector<std::string> args;  // in a directory whose tarn.log holds "SEED 12345"
        int signal;                     // sent once a game is logged, or 0
        std::string input;
        long fileSizeLimit;
    };
    // Bounded runs, should a signal not come through: a few hundred MB of log at most.
    const std::vector<Case> cases = {
        {"SIGINT", {"-n2000000", "random", "random"}, SIGINT, "", 0},
        {"SIGTERM", {"-n2000000", "-c5", "random", "matchp1"}, SIGTERM, "", 0},
        {"SIGPIPE", {"-v", "-n2000000", "t010", "t000"}, SIGPIPE, "", 0},
        {"a failed write", {"-n200", "t000", "match"}, 0, "", 2000},
        {"input ran out", {"-c3", "human", "match"}, 0, "1\n2\n3\ny\n2\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir.file("tarn.log"), "SEED 12345\n");
        if (c.signal != 0) {
            EXPECT_EQ(signalTarn(c.args, dir.path(), c.signal), 128 + c.signal);
        } else {
            // A write that fails is taken back; a limit that leaves room for the end lines
            // after the game that failed (the log then ends on a whole game and its END lines).
            RunLimits limits;
            for (limits.fileSizeLimit = c.fileSizeLimit;
                 limits.fileSizeLimit < c.fileSizeLimit + 400; limits.fileSizeLimit += 20) {
                writeFile(dir.file("tarn.log"), "SEED 12345\n");
                EXPECT_EQ(runTarn(c.args, c.input, dir.path(), limits).status, 1);
                if (c.fileSizeLimit == 0 ||
                    readFile(dir.file("tarn.log")).find("END_TIME") != std::string::npos)
                    break;
            }
        }
        std::string log = readFile(dir.file("tarn.log"));
        ASSERT_NE(log.find("END_TIME"), std::string::npos) << log.substr(0, 400);
        bool cutInGame = log.rfind("MOVES") > log.rfind("FINAL_SCORE");
        RunResult r = runTarnstat({"--csv", "--verify"}, dir.path());
        CsvRow run = lastRun(r.out);
        EXPECT_EQ(run["replay"], "replays exactly") << r.out;
        EXPECT_EQ(r.status, 0) << r.err;
        bool person = c.name == "input ran out";
        std::string note = run["notes"];
        if (cutInGame)
            EXPECT_EQ(note, (person ? "abandoned in game " : "stopped in game ") +
                                std::to_string(std::stol(run["games"]) + 1));
        else
            EXPECT_EQ(note, "");
    }
}

// A run cut off before its END lines (tarn killed, the log cut short) fails --verify: it is
// compared as far as it goes, and then reported as cut off.
TEST(Verify, ARunCutOffBeforeItsEndLinesFails) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 12345\n");
    ASSERT_EQ(runTarn({"-n20", "-c5", "t000", "random"}, "", dir.path()).status, 0);
    std::string log = readFile(dir.file("tarn.log"));
    MoveLine move = findMove(log, 1, 7, 3);
    ASSERT_NE(move.offset, std::string::npos);
    struct Case {
        size_t cut;  // bytes kept
        std::string replay;
    };
    size_t endOfMove = move.offset + move.length + 1;
    size_t endOfGame = log.find('\n', log.find("FINAL_SCORE", endOfMove)) + 1;
    for (const Case& c : {Case{endOfMove, "cut off in game 7 turn 3 (no END lines)"},
                          Case{endOfMove - 3, "cut off in game 7 turn 2 (no END lines)"},
                          Case{endOfGame, "cut off after game 7 (no END lines)"}}) {
        SCOPED_TRACE(c.replay);
        writeFile(dir.file("tarn.log"), log.substr(0, c.cut));
        RunResult r = runTarnstat({"--verify"}, dir.path());
        EXPECT_EQ(replayLines(r.out), std::vector<std::string>{c.replay});
        EXPECT_EQ(lines(r.out).back(),
                  "Replay: 0 of 1 run replays exactly, 0 differ, 1 cut off, 0 not checked");
        EXPECT_EQ(r.status, 1);
    }
}

}  // namespace tarn
