// tarnleague end to end: the built program run from temporary directories, its games checked
// against tarn and tarnstat, runs killed and resumed, shards run through GNU parallel, the
// sequential test, the progress line on a terminal, and refused command lines.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/checksum.h"
#include "base/table.h"
#include "logfile/logfile.h"
#include "support.h"
#include "tarnleague/plan/compress.h"
#include "tarnleague/plan/directory.h"
#include "tarnleague/plan/unitresult.h"

namespace tarn {

namespace {

RunResult runLeague(const std::vector<std::string>& args, const std::string& dir,
                    const std::string& input = "") {
    return runProgram(TARNLEAGUE_BINARY, args, input, dir);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// The names in a directory, sorted.
std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every file of a league's directory by name: logs without their time values, results
// without their log's length and checksum, costs without their times, the plan as it is.
std::map<std::string, std::string> leagueFiles(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const std::string& name : namesIn(dir)) {
        std::string text = readFile(dir + "/" + name);
        auto endsWith = [&name](const std::string& end) {
            return name.size() > end.size() && name.substr(name.size() - end.size()) == end;
        };
        files[name] = endsWith(".log")      ? withoutTimes(text)
                      : endsWith(".result") ? withoutLogSum(text)
                      : endsWith(".cost")   ? withoutCostTimes(text)
                                            : text;
    }
    return files;
}

// One game's block of a league's log: the SEED line before it, the players, its MOVES and
// FINAL_SCORE lines and its final SEED value.
struct Block {
    std::string start, nameA, nameB, end;
    std::vector<std::string> play;
    bool ended = false;  // END_TIME seen: the next SEED line is the block's last
};

std::vector<Block> blocksOf(const std::string& log) {
    std::vector<Block> blocks;
    std::string seed;
    for (const std::string& line : lines(log)) {
        std::string key = line.substr(0, line.find(' '));
        std::string value = line.size() > key.size() ? line.substr(key.size() + 1) : "";
        if (key == "START_TIME") blocks.push_back(Block{seed, "", "", "", {}, false});
        if (key == "SEED") seed = value;
        if (blocks.empty()) continue;
        Block& b = blocks.back();
        if (key == "STRATA") b.nameA = value;
        if (key == "STRATB") b.nameB = value;
        if (key == "MOVES" || key == "FINAL_SCORE") b.play.push_back(line);
        if (key == "END_TIME") b.ended = true;
        if (key == "SEED" && b.ended && b.end.empty()) b.end = value;
    }
    return blocks;
}

// Every block of every log of a directory.
std::vector<Block> leagueBlocks(const std::string& dir) {
    std::vector<Block> blocks;
    for (const std::string& name : namesIn(dir))
        if (name.size() > 4 && name.substr(name.size() - 4) == ".log")
            for (const Block& b : blocksOf(readFile(dir + "/" + name))) blocks.push_back(b);
    return blocks;
}

// The block tarn -n1 writes on a log ending in "SEED start".
Block tarnBlock(const std::string& start, const std::string& a, const std::string& b, int cards) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED " + start + "\n");
    RunResult r = runTarn({"-n1", "-c" + std::to_string(cards), a, b}, "", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<Block> blocks = blocksOf(readFile(dir.file("tarn.log")));
    return blocks.empty() ? Block() : blocks.back();
}

// A program on the path (the first executable of that name), or "".
std::string onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "");
    for (std::string d; std::getline(dirs, d, ':');)
        if (!d.empty() && access((d + "/" + name).c_str(), X_OK) == 0) return d + "/" + name;
    return "";
}

// Removes a directory of files, if it is there.
void removeDir(const std::string& path) {
    for (const std::string& name : namesIn(path)) unlink((path + "/" + name).c_str());
    rmdir(path.c_str());
}

// Copies every file of a league's directory into a new directory.
void copyLeague(const std::string& from, const std::string& to) {
    mkdir(to.c_str(), 0755);
    for (const std::string& name : namesIn(from))
        writeFile(to + "/" + name, readFile(from + "/" + name));
}

std::string binaryDir() {
    std::string binary = TARNLEAGUE_BINARY;
    return binary.substr(0, binary.rfind('/'));
}

// How much more memory a run may show than another for reasons of its own: far less than
// the 64 MB a bomb inflates to.
constexpr long UnitMemorySlackKb = 16384;

const std::string usageLine = "usage: tarnleague [options] PLAYER PLAYER [PLAYER ...]\n";

}  // namespace

// Names that are not two or more distinct computer players, and options that do not fit,
// are refused before anything is made; a bad command line is followed by the usage.
TEST(TarnLeague, RefusesTheInteractivePlayerUnknownNamesAndCommandLinesThatDoNotFit) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
        bool usage;  // the usage lines follow the message
        int status;
    };
    // -j takes up to four workers per processor this process may run on.
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    const std::string jobsMost = std::to_string(4 * CPU_COUNT(&set));
    const std::string jobsLimit = std::to_string(4 * CPU_COUNT(&set) + 1);
    const std::string human = " is the interactive player; a league plays computer players only\n";
    const std::vector<Case> cases = {
        {{"t000", "human"}, "tarnleague: human" + human, false, 2},
        {{"Human", "t000"}, "tarnleague: Human" + human, false, 2},
        {{"t000", "nobody", "human"},
         "tarnleague: strategy nobody is unknown.\n" + leagueHelpListing,
         false,
         2},
        {{"t000", "random", "T000"}, "tarnleague: T000 is named twice\n", false, 2},
        {{"MATCHMA", "random", "matchmA"}, "tarnleague: matchmA is named twice\n", false, 2},
        {{"random", "matchm "},
         "tarnleague: player \"matchm \": a league's plan cannot hold a name with a blank or a "
         "control character\n",
         false,
         2},
        {{"random", "t000", "match\tp"},
         "tarnleague: player \"match\\x09p\": a league's plan cannot hold a name with a blank "
         "or a control character\n",
         false,
         2},
        {{"t000"}, "tarnleague: a league needs two players or more\n", true, 2},
        {{"-c14", "t000", "random"},
         "tarnleague: -c cannot take 14 (cards are 1 to 13)\n",
         true,
         2},
        {{"--games", "0", "t000", "random"},
         "tarnleague: --games cannot take 0 (1 to 134456 start states)\n",
         true,
         2},
        {{"--games", "t000", "random"},
         "tarnleague: --games cannot take t000 (1 to 134456 start states)\n",
         true,
         2},
        {{"--all", "--games", "5", "t000", "random"},
         "tarnleague: choose one of --games, --all and --sprt\n",
         true,
         2},
        {{"--sprt", "elo0=5", "elo1=0", "alpha=0.05", "beta=0.05", "t000", "random"},
         "tarnleague: --sprt needs elo0=E0 elo1=E1 alpha=A beta=B, with E0 < E1 and A and B "
         "between 0 and 1\n",
         true,
         2},
        {{"--sprt", "elo0=0", "elo1=5", "alpha=0.05", "beta=0.05", "t000", "random", "match"},
         "tarnleague: --sprt plays exactly two players\n",
         true,
         2},
        {{"--shard", "3/2", "t000", "random"}, "tarnleague: --shard cannot take 3/2\n", true, 2},
        {{"--shard", "2/4", "--games", "16", "--seed", "1", "t000", "random"},
         "tarnleague: this league has 1 unit of work: at most as many shards\n",
         false,
         2},
        {{"--shard", "2/4", "--games", "5000", "t000", "random"},
         "tarnleague: --shard 2/4 without --seed: every shard must draw the same start states, "
         "so give each the same --seed S (--plan 4 prints all 4 commands with one)\n",
         true,
         2},
        {{"-c5", "t000", "random", "--shard", "1/2"},
         "tarnleague: --shard 1/2 without --seed: every shard must draw the same start states, "
         "so give each the same --seed S (--plan 2 prints all 2 commands with one)\n",
         true,
         2},
        {{"-j", "0", "t000", "random"}, "tarnleague: -j cannot take 0\n", true, 2},
        {{"--frob", "t000", "random"}, "tarnleague: unknown option --frob\n", true, 2},
        {{"--report"}, "tarnleague: --report needs a directory\n", true, 2},
        {{"--games=0", "t000", "random"},
         "tarnleague: --games cannot take 0 (1 to 134456 start states)\n",
         true,
         2},
        {{"-j", jobsLimit, "t000", "random"},
         "tarnleague: -j cannot take " + jobsLimit + " (at most " + jobsMost +
             ": four per processor)\n",
         true,
         2},
        {{"--all=1", "t000", "random"}, "tarnleague: --all takes no value\n", true, 2},
        {{"--s", "1", "t000", "random"},
         "tarnleague: ambiguous option --s (--seed, --sprt, --shard, --svg)\n",
         true,
         2},
        {{"--resume", "a", "--resume", "b"}, "tarnleague: --resume takes one directory\n", true, 2},
        {{"--resume", "a", "-j", "2", "-j", "3"},
         "tarnleague: --resume takes each option once: -j is given twice\n",
         true,
         2},
        {{"--csv", "--resume", "a", "--csv"},
         "tarnleague: --resume takes each option once: --csv is given twice\n",
         true,
         2},
        {{"--resume", "a", "--games", "5"},
         "tarnleague: --resume takes the league's plan from a: --games cannot go with it\n",
         true,
         2},
        {{"--check"}, "tarnleague: --check needs a directory\n", true, 2},
        {{"--report", "a", "--seed", "5"},
         "tarnleague: --report takes the league's plan from its directories: --seed cannot go "
         "with it\n",
         true,
         2},
        {{"--logs", "zip", "t000", "random"},
         "tarnleague: --logs cannot take zip (plain, gzip or none)\n",
         true,
         2},
        {{"--logs=none", "--pgn", "g.pgn", "t000", "random"},
         "tarnleague: --pgn reads the games from the units' logs: it cannot go with --logs none\n",
         true,
         2},
        {{"--resume", "a", "--report", "b"},
         "tarnleague: choose one of --resume, --report, --check and --plan\n",
         true,
         2},
        {{"--report", "nowhere"},
         "tarnleague: nowhere: no league here (no league.plan)\n",
         false,
         1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        RunResult r = runLeague(c.args, dir.path());
        std::string expected = c.err + (c.usage ? usageLine : "");
        EXPECT_EQ(r.err.substr(0, expected.size()), expected) << c.args[0];
        if (!c.usage) {
            EXPECT_EQ(r.err, expected) << c.args[0];
        }
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_EQ(r.out, "") << c.args[0];
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>()) << c.args[0];
    }
}

// In a Slurm job the workers fit the task's CPUs: SLURM_CPUS_PER_TASK sets the count that -j
// defaults to and that bounds it (four per processor), whatever the node has.
TEST(TarnLeague, InASlurmJobTheWorkersFitTheTasksCpus) {
    TempDir dir;
    auto inJob = [&dir](const std::string& cpus, std::vector<std::string> args) {
        args.insert(args.begin(), {"SLURM_JOB_ID=7", "SLURM_CPUS_PER_TASK=" + cpus,
                                   "SLURM_CPUS_ON_NODE=" + cpus, TARNLEAGUE_BINARY});
        return runProgram("/usr/bin/env", args, "", dir.path());
    };
    for (const std::string cpus : {"1", "2"}) {  // no more than any machine has
        const std::string most = std::to_string(4 * std::stoi(cpus));
        const std::string beyond = std::to_string(4 * std::stoi(cpus) + 1);
        RunResult refused = inJob(cpus, {"-j", beyond, "t000", "random"});
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(lines(refused.err)[0], "tarnleague: -j cannot take " + beyond + " (at most " +
                                             most + ": four per processor)")
            << cpus;
        RunResult ran = inJob(cpus, {"-j", most, "--games", "3", "-c3", "--seed", "1", "--out",
                                     "j" + cpus, "t000", "random"});
        EXPECT_EQ(ran.status, 0) << ran.err;
    }
}

// Every game of a league is byte for byte the game tarn -n1 plays from its start state, and
// every pair plays the same distinct states from both seats: a sample drawn from the seed,
// and the first and last states of the enumeration.
TEST(TarnLeague, EveryGameIsTheGameTarnPlaysFromItsStartState) {
    TempDir dir;
    RunResult r = runLeague({"--games", "5", "--seed", "99", "-c13", "t000", "random", "matchp1"},
                            dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<Block> blocks = leagueBlocks(dir.file("league"));
    ASSERT_EQ(blocks.size(), 3u * 5 * 2);
    std::map<std::pair<std::string, std::string>, std::set<std::string>> seats;
    for (const Block& b : blocks) {
        seats[{b.nameA, b.nameB}].insert(b.start);
        Block tarn = tarnBlock(b.start, b.nameA, b.nameB, 13);
        EXPECT_EQ(b.play, tarn.play) << b.start << " " << b.nameA << " " << b.nameB;
        EXPECT_EQ(b.end, tarn.end) << b.start;
        EXPECT_EQ(b.play.size(), 14u);
    }
    ASSERT_EQ(seats.size(), 6u);  // three pairs, both seats
    for (const auto& [players, states] : seats) {
        EXPECT_EQ(states.size(), 5u);
        EXPECT_EQ(states, seats.begin()->second);
    }

    // A stake matcher's offset keeps its case, as tarn reads it: matchmA (the stake minus 17)
    // and matchma (minus 49) are two players, each logged as tarn logs it.
    TempDir offsets;
    r = runLeague({"--games", "3", "--seed", "7", "-c6", "MatchmA", "matchma", "RANDOM"},
                  offsets.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(readFile(offsets.file("league/league.plan")))[1],
              "players matchmA matchma random");
    std::set<std::string> names;
    for (const Block& b : leagueBlocks(offsets.file("league"))) {
        names.insert(b.nameA);
        Block tarn = tarnBlock(b.start, b.nameA, b.nameB, 6);
        EXPECT_EQ(b.play, tarn.play) << b.start << " " << b.nameA << " " << b.nameB;
    }
    EXPECT_EQ(names, (std::set<std::string>{"matchmA", "matchma", "random"}));

    // --all in shards of one unit: the first starts at state 0, the last (units of 1024 start
    // states, the 132nd holding the last 312) ends at 134455.
    for (const char* shard : {"1/132", "132/132"}) {
        TempDir all;
        RunResult run = runLeague({"--all", "--shard", shard, "-c4", "t000", "match"}, all.path());
        ASSERT_EQ(run.status, 0) << run.err;
        // Its report is the shard's own: its figures are no sample of the league's.
        std::string k = std::string(shard).substr(0, std::string(shard).find('/'));
        ASSERT_FALSE(run.out.empty());
        EXPECT_EQ(lines(run.out)[0],
                  "Shard " + k + " of 132: 1 of its 1 units finished, of the league's 132");
        EXPECT_NE(run.out.find("\nThe figures are those of shard " + k +
                               " of 132 alone: " + (k == "1" ? "1024" : "312") +
                               " game pairs; --report over the directories of all 132 shards "
                               "gives the league's.\n"),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(run.out.find("sample"), std::string::npos) << run.out;
        std::vector<Block> games = leagueBlocks(all.file("league"));
        ASSERT_EQ(games.size(),
                  shard[0] == '1' && shard[1] == '/' ? 2048u : 2u * (134456 - 131 * 1024));
        for (size_t i : {(size_t)0, (size_t)1, (size_t)2, games.size() - 2, games.size() - 1}) {
            Block tarn = tarnBlock(games[i].start, games[i].nameA, games[i].nameB, 4);
            EXPECT_EQ(games[i].play, tarn.play) << games[i].start;
            EXPECT_EQ(games[i].end, tarn.end) << games[i].start;
        }
        EXPECT_EQ(games.front().start, shard[0] == '1' && shard[1] == '/' ? "0" : "134144");
        EXPECT_EQ(games.back().start, shard[0] == '1' && shard[1] == '/' ? "1023" : "134455");
    }
}

// tarnstat --verify replays every game of a league's logs; a gauntlet's logs hold only the
// first player's pairs, and its report leaves the other pairs empty.
TEST(TarnLeague, TarnstatReplaysEveryGameOfAGauntletsLogs) {
    TempDir dir;
    RunResult r = runLeague({"--gauntlet", "--games", "20", "-c6", "--csv", "--out", "g", "random",
                             "t010", "match", "t101"},
                            dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> logs;
    for (const std::string& name : namesIn(dir.file("g")))
        if (name.find(".log") != std::string::npos) logs.push_back("g/" + name);
    RunResult verify = runProgram(
        TARNSTAT_BINARY,
        [&] {
            std::vector<std::string> args = {"--verify"};
            args.insert(args.end(), logs.begin(), logs.end());
            return args;
        }(),
        "", dir.path());
    EXPECT_EQ(lines(verify.out).back(),
              "Replay: 120 of 120 runs replay exactly, 0 differ, 0 not checked");
    EXPECT_EQ(verify.status, 0);
    EXPECT_EQ(verify.err, "");
    for (const Block& b : leagueBlocks(dir.file("g")))
        EXPECT_TRUE(b.nameA == "random" || b.nameB == "random") << b.nameA << " " << b.nameB;
    // CSV rows: player, opponent, games. The challengers played random only.
    std::map<std::pair<std::string, std::string>, std::string> games;
    for (const std::string& line : lines(r.out)) {
        std::vector<std::string> cells;
        std::istringstream in(line);
        for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
        if (cells.size() > 3) games[{cells[1], cells[2]}] = cells[3];
    }
    EXPECT_EQ(games[std::make_pair(std::string("random"), std::string(""))], "120");
    EXPECT_EQ(games[std::make_pair(std::string("t010"), std::string("random"))], "40");
    EXPECT_EQ(games[std::make_pair(std::string("t010"), std::string("match"))], "0");
    EXPECT_EQ(games[std::make_pair(std::string("match"), std::string("t101"))], "0");
}

namespace {

// Whom a signal is sent to: the program, its whole process group (as Ctrl-C does), or one
// of its workers.
enum class Target { Program, Group, Worker };

// The first child process of pid, or 0.
pid_t firstChild(pid_t pid) {
    std::string path =
        "/proc/" + std::to_string((long)pid) + "/task/" + std::to_string((long)pid) + "/children";
    long child = 0;
    std::istringstream(readFile(path)) >> child;
    return (pid_t)child;
}

// The number of unit results in a league's directory.
size_t resultsIn(const std::string& dir) {
    size_t count = 0;
    for (const std::string& name : namesIn(dir))
        count += name.size() > 7 && name.substr(name.size() - 7) == ".result";
    return count;
}

// Starts the program in dir (in a process group of its own, output to files there), sends
// the signal to the target once the league's directory out holds the given number of unit
// results, and returns the program's wait status.
int runAndSignal(const std::vector<std::string>& args, const std::string& dir,
                 const std::string& out, size_t results, int signal, Target target) {
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        if (chdir(dir.c_str()) != 0) _exit(126);
        int outFd = open("killed.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int errFd = open("killed.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(outFd, 1);
        dup2(errFd, 2);
        std::vector<char*> argv = {const_cast<char*>(TARNLEAGUE_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TARNLEAGUE_BINARY, argv.data());
        _exit(127);
    }
    setpgid(pid, pid);
    int status = 0;
    bool ended = false;
    waitUntil([&] {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        return ended || resultsIn(dir + "/" + out) >= results;
    });
    if (!ended) {
        pid_t to = target == Target::Group    ? -pid
                   : target == Target::Worker ? firstChild(pid)
                                              : pid;
        if (to != 0) kill(to, signal);
        waitpid(pid, &status, 0);
    }
    return status;
}

}  // namespace

// Runs killed at random points, each once some more units are finished (the parent alone
// with SIGKILL, the whole group with SIGKILL, Ctrl-C's SIGINT to the group, SIGTERM, a worker
// with SIGKILL, as if it had crashed), then resumed: the report, the logged games and the
// results are those of a run never interrupted, and nothing temporary is left.
TEST(TarnLeague, KilledRunsResumeToTheSameReportAndTheSameGames) {
    TempDir dir;
    const std::vector<std::string> league = {"--games", "1600", "--seed", "11",
                                             "-c13",    "t000", "t010",   "random"};
    std::vector<std::string> reference = league;
    reference.insert(reference.end(), {"-j2", "--out", "reference"});
    RunResult whole = runLeague(reference, dir.path());
    ASSERT_EQ(whole.status, 0) << whole.err;

    std::vector<std::string> killed = league;
    killed.insert(killed.end(), {"-j3", "--out", "killed"});
    struct Kill {
        int signal;
        Target target;
        int status;  // the wait status it leaves when it lands mid-run
    };
    const size_t units = 48;
    const std::vector<Kill> kills = {{SIGKILL, Target::Program, SIGKILL},
                                     {SIGINT, Target::Group, 130 << 8},
                                     {SIGKILL, Target::Worker, 1 << 8},
                                     {SIGKILL, Target::Group, SIGKILL},
                                     {SIGTERM, Target::Program, 130 << 8}};
    std::mt19937 random((unsigned)std::random_device()());
    int interrupted = 0;
    for (const Kill& k : kills) {
        // Sent once a few more units are finished, at most half of those still to play.
        size_t before = resultsIn(dir.file("killed"));
        size_t more = std::uniform_int_distribution<size_t>(
            1, std::max<size_t>(1, (units - before) / 2))(random);
        int status = runAndSignal(killed, dir.path(), "killed", before + more, k.signal, k.target);
        if (status != 0) {
            EXPECT_EQ(status, k.status)
                << "signal " << k.signal << " once " << before + more << " units were finished";
            interrupted++;
        }
        std::string err = readFile(dir.file("killed.err"));
        if (k.target == Target::Worker && status == k.status) {
            EXPECT_NE(err.find(" killed by signal 9\ntarnleague: finished units are kept in "
                               "killed; run again to go on\n"),
                      std::string::npos)
                << err;
        }
    }
    EXPECT_GE(interrupted, 1) << "no kill landed before the run ended";
    RunResult resumed = runLeague({"--resume", "killed"}, dir.path());
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(withoutCosts(resumed.out), withoutCosts(whole.out));
    std::map<std::string, std::string> files = leagueFiles(dir.file("killed"));
    EXPECT_EQ(files, leagueFiles(dir.file("reference")));
    EXPECT_EQ(files.size(), 1 + 3 * (size_t)(3 * 16));  // plan, 48 units of 100 states
    // The same command again finds the league finished and says the same.
    RunResult again = runLeague(killed, dir.path());
    EXPECT_EQ(withoutCosts(again.out), withoutCosts(whole.out));
    EXPECT_EQ(again.err, "tarnleague: resuming killed: 48 of 48 units finished\n");
}

// A plan of shards run through GNU parallel on this machine, merged by --report, is the
// single run's report byte for byte in all three forms; the shards overlap nowhere, and a
// report of only some of them says what it lacks.
TEST(TarnLeague, APlanRunThroughGnuParallelMergesToTheSingleRunsReport) {
    std::string parallel = onPath("parallel");
    if (parallel.empty())
        GTEST_SKIP() << "GNU parallel is not installed (Debian's parallel package)";
    if (runProgram(parallel, {"--version"}, "", "/").out.find("GNU parallel") == std::string::npos)
        GTEST_SKIP() << parallel << " is not GNU parallel";
    TempDir dir;
    const std::vector<std::string> players = {"t000", "random", "match", "t001"};
    std::vector<std::string> plan = {"--plan", "3",   "--seed", "5", "--games",
                                     "40",     "-c7", "--out",  "sh"};
    plan.insert(plan.end(), players.begin(), players.end());
    RunResult commands = runLeague(plan, dir.path());
    ASSERT_EQ(commands.status, 0) << commands.err;
    ASSERT_EQ(lines(commands.out).size(), 3u);
    EXPECT_EQ(
        lines(commands.out)[1],
        "tarnleague --shard 2/3 --seed 5 --games 40 -c7 --out sh/shard-2 t000 random match t001");
    std::string path =
        "PATH=" + binaryDir() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    RunResult ran = runProgram("/usr/bin/env", {path, "parallel", "--will-cite", "-j3"},
                               commands.out, dir.path());
    ASSERT_EQ(ran.status, 0) << ran.out << ran.err;

    std::vector<std::string> single = {"--seed", "5", "--games", "40", "-c7", "--out", "one"};
    single.insert(single.end(), players.begin(), players.end());
    const std::vector<std::string> shards = {"sh/shard-1", "sh/shard-2", "sh/shard-3"};
    for (const char* form : {"", "--csv", "--json"}) {
        std::vector<std::string> args = single,
                                 report = {"--report", "sh/shard-3", "sh/shard-1", "sh/shard-2"};
        if (*form) args.push_back(form), report.push_back(form);
        RunResult one = runLeague(args, dir.path());
        ASSERT_EQ(one.status, 0) << one.err;
        RunResult merged = runLeague(report, dir.path());
        EXPECT_EQ(merged.status, 0) << merged.err;
        EXPECT_EQ(merged.err, "");
        EXPECT_EQ(withoutCosts(merged.out), withoutCosts(one.out)) << form;
    }
    // Shards missing: the partial report, marked, and status 3 in every form.
    for (const std::string form : {"", "--csv", "--json"}) {
        std::vector<std::string> args = {"--report", "sh/shard-1", "sh/shard-3"};
        if (!form.empty()) args.push_back(form);
        RunResult part = runLeague(args, dir.path());
        EXPECT_EQ(part.status, 3) << form;
        EXPECT_EQ(part.err,
                  "tarnleague: 12 of the league's 18 units are finished here; the report covers "
                  "those\n");
        std::vector<std::string> out = lines(part.out);
        ASSERT_GE(out.size(), 2u);
        const std::string of = "artial report: 12 of the league's 18 units";
        const std::string mark = form.empty() ? "P" + of
                                 : form == "--csv"
                                     ? "# p" + of
                                     : "  \"partial\": {\"units_finished\": 12, \"units\": 18},";
        EXPECT_EQ(out[form == "--json" ? 1 : 0], mark) << form;
    }
    // One shard's directory alone: its own report, finished or not, and no sample.
    for (const std::string form : {"", "--csv", "--json"}) {
        std::vector<std::string> args = {"--report", "sh/shard-2"};
        if (!form.empty()) args.push_back(form);
        RunResult own = runLeague(args, dir.path());
        EXPECT_EQ(own.status, 3) << form;
        std::vector<std::string> out = lines(own.out);
        ASSERT_GE(out.size(), 3u);
        const std::string shard = "hard 2 of 3: 6 of its 6 units finished, of the league's 18";
        const std::string mark = form.empty()      ? "S" + shard
                                 : form == "--csv" ? "# s" + shard
                                                   : "  \"shard\": {\"shard\": 2, \"shards\": 3, "
                                                     "\"units_finished\": 6, \"units\": 6},";
        EXPECT_EQ(out[form == "--json" ? 1 : 0], mark) << form;
        EXPECT_EQ(own.out.find("a sample"), std::string::npos) << own.out;
        if (form == "--json") {
            EXPECT_EQ(out[2], "  \"partial\": {\"units_finished\": 6, \"units\": 18},");
        } else if (form.empty()) {
            EXPECT_NE(own.out.find("\nThe figures are those of shard 2 of 3 alone: "),
                      std::string::npos);
        }
    }
    EXPECT_NE(ran.out.find("Shard 2 of 3: 6 of its 6 units finished, of the league's 18\n"),
              std::string::npos)
        << "the shard's run reports as the shard";
    copyLeague(dir.file("sh/shard-2"), dir.file("short"));
    ASSERT_EQ(unlink(dir.file("short/u000011.result").c_str()), 0);
    ASSERT_EQ(unlink(dir.file("short/u000011.log").c_str()), 0);
    RunResult shortOne = runLeague({"--report", "short"}, dir.path());
    EXPECT_EQ(shortOne.status, 3);
    EXPECT_EQ(lines(shortOne.out)[0],
              "Shard 2 of 3: 5 of its 6 units finished, of the league's 18");
    RunResult twice = runLeague({"--report", "sh/shard-1", "sh/shard-2", "sh/shard-1"}, dir.path());
    EXPECT_EQ(twice.status, 1);
    EXPECT_EQ(twice.err, "tarnleague: unit 0 is in both sh/shard-1 and sh/shard-1\n");
    std::vector<std::string> six = single;
    six[1] = "6";
    six[6] = "six";
    ASSERT_EQ(runLeague(six, dir.path()).status, 0);
    RunResult other = runLeague({"--report", "sh/shard-1", "six"}, dir.path());
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.err, "tarnleague: six holds another league than sh/shard-1\n");
}

// A sequential test stops after the first unit (32 start states, in the seed's order) after
// which the LLR of the game pairs so far is beyond a bound, whatever the number of workers;
// the directory keeps exactly the units it counted.
TEST(TarnLeague, ASequentialTestStopsAfterTheFirstUnitThatCrossesABound) {
    struct Case {
        std::vector<std::string> players;
        std::string verdict;
        SprtVerdict expected;
    };
    const std::vector<Case> cases = {
        {{"t000", "t010"}, "Verdict: H1 accepted (elo1)", SprtVerdict::AcceptH1},
        {{"matchp1", "match"}, "Verdict: H0 accepted (elo0)", SprtVerdict::AcceptH0},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string first;
        for (const char* jobs : {"-j1", "-j4"}) {
            std::vector<std::string> args = {"--sprt",    "elo0=0", "elo1=20", "alpha=0.05",
                                             "beta=0.05", "-c5",    "--seed",  "3",
                                             jobs,        "--out",  jobs + 1};
            args.insert(args.end(), c.players.begin(), c.players.end());
            RunResult r = runLeague(args, dir.path());
            ASSERT_EQ(r.status, 0) << r.err;
            if (first.empty()) first = r.out;
            EXPECT_EQ(withoutCosts(r.out), withoutCosts(first)) << jobs;
        }
        std::vector<std::string> out = lines(first);
        ASSERT_GE(out.size(), 4u);
        EXPECT_EQ(out[0], "Sequential test of " + c.players[0] + " against " + c.players[1] +
                              ": elo0 0, elo1 20, alpha 0.05, beta 0.05");
        EXPECT_EQ(out[2], c.verdict);
        EXPECT_EQ(out[3], "");

        LeaguePlan plan;
        int error = 0;
        ASSERT_EQ(readPlanFile(dir.file("j4"), plan, error), PlanRead::Ok);
        Finished finished;
        ASSERT_EQ(readFinished(dir.file("j4"), plan, finished), 0);
        long long units = (long long)finished.results.size();
        ASSERT_GE(units, 2);
        long long counts[PairOutcomes] = {};
        SprtResult before{}, after{};
        for (long long u = 0; u < units; u++) {
            const UnitResult& r = finished.results[(size_t)u];
            ASSERT_EQ(r.unit, u);  // units 0 .. units-1, nothing beyond
            for (int k = 0; k < PairOutcomes; k++) counts[k] += r.tally.counts[k];
            before = after;
            after = sprt(counts, 0, 20, 0.05, 0.05);
        }
        EXPECT_EQ(before.verdict, SprtVerdict::Continue);
        EXPECT_EQ(after.verdict, c.expected);
        EXPECT_EQ(out[1], "LLR " + fixed(after.llr, 3) + ", bounds -2.944 and 2.944, after " +
                              std::to_string(32 * units) + " game pairs (" +
                              std::to_string(64 * units) + " games)");
        EXPECT_EQ(leagueBlocks(dir.file("j4")).size(), (size_t)(64 * units));
        RunResult report = runLeague({"--report", "j1"}, dir.path());
        EXPECT_EQ(report.out, first);
    }
}

// A sample of 200 start states of five players at five cards cannot tell the strongest on
// points (t101 over every start state, by 0.12 points a game): the verdict says which players
// it cannot tell apart and how often each was the strongest of 2000 resamples of the start
// states, and names nobody alone.
TEST(TarnLeague, ASampleTooSmallToTellSaysWhomItCannotTellApart) {
    TempDir dir;
    RunResult r = runLeague({"--games", "200", "--seed", "3", "-c5", "--logs", "none", "random",
                             "match", "t000", "t100", "t101"},
                            dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::regex untold(
        "Strongest on points: cannot tell ([a-z0-9]+, )*[a-z0-9]+ and [a-z0-9]+ apart \\(the "
        "strongest in ([0-9.]+%, )*[0-9.]+% and [0-9.]+% of 2000 resamples\\)\\.");
    std::string first = lines(r.out)[0];
    EXPECT_TRUE(std::regex_match(first, untold)) << first;
    EXPECT_NE(first.find("t101"), std::string::npos) << first;
    EXPECT_NE(first.find("match"), std::string::npos) << first;
}

// With --all every pair plays every start state: the report says the figures are exact. At
// one card every game is tied, so nobody is stronger on either aim.
TEST(TarnLeague, EveryStartStateMakesAnExactReport) {
    TempDir dir;
    RunResult r = runLeague({"--all", "-c1", "random", "match"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(r.out)[0], "Stronger on points: neither: match and random are level.");
    EXPECT_EQ(lines(r.out)[1],
              "Stronger on score, the chance of winning: neither: match and random are level.");
    EXPECT_EQ(lines(r.out)[2], "The figures are exact: every pair played all 134456 start states.");
    EXPECT_EQ(lines(r.out)[4], "League of 2 players, 1 card: 134456 game pairs, 268912 games");
    EXPECT_NE(r.out.find("Every pair played all 134456 start states: the figures are exact for "
                         "this generator.\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(runLeague({"--report", "league"}, dir.path()).out, r.out);
}

// On a terminal the progress line is drawn on standard error, at most ten times a second,
// and ends with a final line; on a pipe there is none of it. The report is the same.
TEST(TarnLeague, ProgressIsDrawnOnATerminalAndNotOnAPipe) {
    std::string tmux = onPath("tmux");
    if (tmux.empty()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    const std::string args = "--games 1500 --seed 2 -j2 -c13 t000 t010 random";
    std::string socket = "tarnleague-test-" + std::to_string((long)getpid());
    auto run = [&](const std::vector<std::string>& words) {
        std::vector<std::string> all = {"-L", socket, "-f", "/dev/null"};
        all.insert(all.end(), words.begin(), words.end());
        return runProgram(tmux, all, "", dir.path());
    };
    std::string command = "tmux -L " + socket + " wait-for go; cd " + dir.path() + " && " +
                          TARNLEAGUE_BINARY + " " + args + " --out tty > tty.out; tmux -L " +
                          socket + " wait-for -S done";
    ASSERT_EQ(run({"new-session", "-d", "-s", "league", "-x", "160", "-y", "20", command}).status,
              0);
    ASSERT_EQ(run({"pipe-pane", "-t", "league", "-o", "cat > " + dir.file("pane.raw")}).status, 0);
    auto start = std::chrono::steady_clock::now();
    run({"wait-for", "-S", "go"});
    run({"wait-for", "done"});
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    waitForText(dir.file("pane.raw"), " taken, leader by score ");  // the final line, piped out
    std::string raw = readFile(dir.file("pane.raw"));
    run({"kill-server"});
    EXPECT_NE(raw.find(" of 9000 games, "), std::string::npos) << raw;
    EXPECT_NE(raw.find("9000 of 9000 games, "), std::string::npos) << raw;
    EXPECT_NE(raw.find(" games/s, "), std::string::npos);
    EXPECT_NE(raw.find(" left"), std::string::npos);
    EXPECT_NE(raw.find(", leader by score "), std::string::npos);
    EXPECT_NE(raw.find(" taken, leader by score "), std::string::npos);
    long redraws = std::count(raw.begin(), raw.end(), '\r');
    EXPECT_GE(redraws, 2);
    EXPECT_LE(redraws, 10 * seconds + 3) << seconds << " s";

    std::vector<std::string> piped = {"--out", "pipe"};
    std::istringstream words(args);
    for (std::string w; words >> w;) piped.push_back(w);
    RunResult r = runLeague(piped, dir.path());
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.err.find('\r'), std::string::npos);
    EXPECT_EQ(r.err.find("games/s"), std::string::npos);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(withoutCosts(readFile(dir.file("tty.out"))), withoutCosts(r.out));
}

namespace {

// The league every damaged-file case starts from: 3 players, 40 start states at 5 cards,
// 16 states a unit: 9 units.
const std::vector<std::string> smallLeague = {"--games", "40",   "-c5",    "--seed",
                                              "42",      "t000", "random", "match"};

std::vector<std::string> withArgs(std::vector<std::string> args,
                                  const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

}  // namespace

// Files that do not belong, that disagree with each other or are missing: a unit of another
// league refuses the directory, naming the file; a unit whose log disagrees with its result
// is named, left out of the report (marked partial) and played again on resume; --check
// finds what the cheap length comparison cannot; a directory of units without a plan is not
// adopted.
TEST(TarnLeague, DamagedForeignAndMissingFilesAreNamedAndNeverCountedSilently) {
    TempDir dir;
    ASSERT_EQ(runLeague(withArgs(smallLeague, {"--out", "base"}), dir.path()).status, 0);
    std::vector<std::string> other = smallLeague;
    other[4] = "43";
    ASSERT_EQ(runLeague(withArgs(other, {"--out", "seed43"}), dir.path()).status, 0);
    RunResult whole = runLeague({"--report", "base"}, dir.path());
    ASSERT_EQ(whole.status, 0);
    const std::string base = dir.file("base");
    auto file = [&dir](const std::string& name) { return dir.file("L/" + name); };
    // A score digit changed in place: the same length, another checksum.
    auto editScore = [&](const std::string& name) {
        std::string log = readFile(file(name));
        size_t at = log.find("FINAL_SCORE") + std::string("FINAL_SCORE").size();
        at = log.find_first_of("0123456789", at);
        log[at] = log[at] == '9' ? '8' : (char)(log[at] + 1);
        writeFile(file(name), log);
    };
    struct Case {
        std::string what;
        std::function<void()> damage;
        std::vector<std::string> args;
        int status;
        std::string err;        // the whole of standard error
        std::string firstLine;  // of standard output
    };
    const std::string another =
        ": is a unit of another league, or another unit of this one: it "
        "does not belong in L\n";
    const std::string length = ": its length is not the one its result records; the unit is ";
    const std::string checksum = ": its checksum is not the one its result records; the unit is ";
    const std::string leftOut = "; 1 damaged unit is left out (tarnleague --resume plays it again)";
    const std::string summary =
        "tarnleague: L: 1 of 9 units disagree with their logs; tarnleague --resume L plays them "
        "again\n";
    const std::string eight =
        "tarnleague: 8 of the league's 9 units are finished here; the "
        "report covers those\n";
    // Unit 4 of the same league played from another seed.
    const auto unitOfSeed43 = [&] {
        for (const char* n : {"u000004.log", "u000004.result"})
            writeFile(file(n), readFile(dir.file("seed43/") + n));
    };
    const std::vector<Case> cases = {
        {"another seed's unit",
         unitOfSeed43,
         {"--report", "L"},
         1,
         "tarnleague: L/u000004.result" + another,
         ""},
        {"another seed's unit, resumed",
         unitOfSeed43,
         {"--resume", "L"},
         1,
         "tarnleague: L/u000004.result" + another,
         ""},
        {"another unit's result and log",
         [&] {
             writeFile(file("u000004.result"), readFile(file("u000001.result")));
             writeFile(file("u000004.log"), readFile(file("u000001.log")));
         },
         {"--report", "L"},
         1,
         "tarnleague: L/u000004.result" + another,
         ""},
        {"an emptied log",
         [&] { writeFile(file("u000007.log"), ""); },
         {"--report", "L"},
         3,
         "tarnleague: L/u000007.log" + length + "left out\n" + eight,
         "Partial report: 8 of the league's 9 units" + leftOut},
        {"an emptied log, resumed",
         [&] { writeFile(file("u000007.log"), ""); },
         {"--resume", "L"},
         0,
         "tarnleague: L/u000007.log" + length + "played again\n" +
             "tarnleague: resuming L: 8 of 9 units finished\n",
         lines(whole.out)[0]},
        {"a log cut mid-game",
         [&] {
             std::string log = readFile(file("u000002.log"));
             writeFile(file("u000002.log"), log.substr(0, log.size() / 2));
         },
         {"--check", "L"},
         1,
         "tarnleague: L/u000002.log: its length is not the one its result records\n" + summary,
         "L: 9 units, 8 agree with their logs, 1 disagree"},
        {"an edited score",
         [&] { editScore("u000003.log"); },
         {"--report", "L"},
         3,
         "tarnleague: L/u000003.log" + checksum + "left out\n" + eight,
         "Partial report: 8 of the league's 9 units" + leftOut},
        {"an edited score, resumed",
         [&] { editScore("u000003.log"); },
         {"--resume", "L"},
         0,
         "tarnleague: L/u000003.log" + checksum + "played again\n" +
             "tarnleague: resuming L: 8 of 9 units finished\n",
         lines(whole.out)[0]},
        {"an edited score, checked",
         [&] { editScore("u000003.log"); },
         {"--check", "L"},
         1,
         "tarnleague: L/u000003.log: its checksum is not the one its result records\n" + summary,
         "L: 9 units, 8 agree with their logs, 1 disagree"},
        {"a damaged result",
         [&] { writeFile(file("u000005.result"), "tarnleague result 2\n"); },
         {"--report", "L"},
         3,
         "tarnleague: L/u000005.result: is damaged; the unit is left out\n" + eight,
         "Partial report: 8 of the league's 9 units" + leftOut},
        {"a result whose log is gone (a commit cut short)",
         [&] { unlink(file("u000006.log").c_str()); },
         {"--report", "L", "--csv"},
         3,
         eight,
         "# partial report: 8 of the league's 9 units"},
        {"a result whose log is gone, as JSON",
         [&] { unlink(file("u000006.log").c_str()); },
         {"--report", "L", "--json"},
         3,
         eight,
         "{"},
        {"no plan, and another league's command",
         [&] { unlink(file("league.plan").c_str()); },
         {"--games", "40", "-c7", "--seed", "42", "--out", "L", "match", "random", "t000"},
         1,
         "tarnleague: L holds units of a league but no league.plan: they are not taken for "
         "this league's; choose another --out\n",
         ""},
    };
    for (const Case& c : cases) {
        removeDir(dir.file("L"));
        copyLeague(base, dir.file("L"));
        c.damage();
        std::map<std::string, std::string> before = leagueFiles(dir.file("L"));
        RunResult r = runLeague(c.args, dir.path());
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_EQ(lines(r.out).empty() ? "" : lines(r.out)[0], c.firstLine) << c.what;
        if (c.firstLine == "{") {  // the JSON report's first member says it is partial
            EXPECT_EQ(lines(r.out)[1], "  \"partial\": {\"units_finished\": 8, \"units\": 9},");
        }
        if (c.args[0] == "--check") {  // what it found is kept, and nothing else changed
            std::map<std::string, std::string> after = leagueFiles(dir.file("L"));
            EXPECT_EQ(after.count("league.damaged"), 1u) << c.what;
            after.erase("league.damaged");
            EXPECT_EQ(after, before) << c.what << ": files changed";
        } else if (c.args[0] != "--resume" || c.status != 0) {
            EXPECT_EQ(leagueFiles(dir.file("L")), before) << c.what << ": files changed";
        } else {  // played again: the league is whole, and checks out
            EXPECT_EQ(withoutCosts(r.out), withoutCosts(whole.out)) << c.what;
            EXPECT_EQ(runLeague({"--check", "L"}, dir.path()).status, 0) << c.what;
        }
    }
}

// A result's line with that key ("wins"), and the text with the line's value replaced.
std::string resultValue(const std::string& result, const std::string& key) {
    size_t at = result.find("\n" + key + " ") + key.size() + 2;
    return result.substr(at, result.find('\n', at) - at);
}
std::string withResultValue(const std::string& result, const std::string& key,
                            const std::string& value) {
    size_t at = result.find("\n" + key + " ") + key.size() + 2;
    return result.substr(0, at) + value + result.substr(result.find('\n', at));
}

// What --check finds wrong, even where every file agrees with every other, is kept: --report
// then says the league is damaged in its first line and leaves the unit out, and --resume
// plays it again, to the league's own report and files.
TEST(TarnLeague, DamageThatACheckFindsIsRepairedByResuming) {
    TempDir dir;
    ASSERT_EQ(runLeague(withArgs(smallLeague, {"--out", "base"}), dir.path()).status, 0);
    std::vector<std::string> other = smallLeague;
    other[4] = "43";
    ASSERT_EQ(runLeague(withArgs(other, {"--out", "seed43"}), dir.path()).status, 0);
    RunResult whole = runLeague({"--report", "base"}, dir.path());
    ASSERT_EQ(whole.status, 0);
    auto file = [&dir](const std::string& name) { return dir.file("L/" + name); };
    struct Case {
        const char* what;
        std::function<void()> damage;
        long long unit;
    } cases[] = {
        {"a score edited in its log",
         [&] {
             std::string log = readFile(file("u000003.log"));
             size_t at = log.find_first_of("0123456789", log.find("FINAL_SCORE") + 11);
             log[at] = log[at] == '9' ? '8' : (char)(log[at] + 1);
             writeFile(file("u000003.log"), log);
         },
         3},
        {"its result's wins and losses swapped, consistently",
         [&] {
             std::string r = readFile(file("u000005.result"));
             std::string wins = resultValue(r, "wins"), losses = resultValue(r, "losses");
             ASSERT_NE(wins, losses);
             writeFile(file("u000005.result"),
                       withResultValue(withResultValue(r, "wins", losses), "losses", wins));
         },
         5},
        {"another league's unit with this league's key",
         [&] {
             std::string key = resultValue(readFile(file("u000004.result")), "league");
             writeFile(file("u000004.log"), readFile(dir.file("seed43/u000004.log")));
             writeFile(file("u000004.result"),
                       withResultValue(readFile(dir.file("seed43/u000004.result")), "league", key));
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeDir(dir.file("L"));
        copyLeague(dir.file("base"), dir.file("L"));
        c.damage();
        const std::string log = "L/u00000" + std::to_string(c.unit) + ".log";
        RunResult checked = runLeague({"--check", "L"}, dir.path());
        EXPECT_EQ(checked.status, 1);
        EXPECT_EQ(checked.out, "L: 9 units, 8 agree with their logs, 1 disagree\n");
        EXPECT_EQ(lines(checked.err).back(),
                  "tarnleague: L: 1 of 9 units disagree with their logs; tarnleague --resume L "
                  "plays them again");
        RunResult reported = runLeague({"--report", "L"}, dir.path());
        EXPECT_EQ(reported.status, 3);
        EXPECT_EQ(lines(reported.out).at(0),
                  "Partial report: 8 of the league's 9 units; 1 damaged unit is left out "
                  "(tarnleague --resume plays it again)");
        EXPECT_NE(reported.err.find(log + ": "), std::string::npos) << reported.err;
        RunResult resumed = runLeague({"--resume", "L"}, dir.path());
        EXPECT_EQ(resumed.status, 0) << resumed.err;
        EXPECT_EQ(withoutCosts(resumed.out), withoutCosts(whole.out));
        EXPECT_EQ(runLeague({"--check", "L"}, dir.path()).status, 0);
        EXPECT_EQ(leagueFiles(dir.file("L")), leagueFiles(dir.file("base")));
    }
}

// A check interrupted while it plays the units again says so of the directory checked, which
// it leaves as it was, and names no scratch directory (it is gone).
TEST(TarnLeague, AnInterruptedCheckNamesOnlyWhatExists) {
    TempDir dir;
    ASSERT_EQ(runLeague({"--games", "1600", "--seed", "11", "-c13", "-j2", "--out", "L", "t000",
                         "t010", "random"},
                        dir.path())
                  .status,
              0);
    std::map<std::string, std::string> before = leagueFiles(dir.file("L"));
    ASSERT_EQ(mkdir(dir.file("tmp").c_str(), 0755), 0);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        setenv("TMPDIR", dir.file("tmp").c_str(), 1);
        int err = open("check.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        execl(TARNLEAGUE_BINARY, TARNLEAGUE_BINARY, "--check", "L", "-j2", (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    bool ended = false;
    // Interrupted once its scratch directory holds a unit played again.
    waitUntil([&] {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        std::vector<std::string> scratch = namesIn(dir.file("tmp"));
        return ended || (!scratch.empty() && resultsIn(dir.file("tmp/" + scratch[0])) > 0);
    });
    ASSERT_FALSE(ended) << "the check ended before it was interrupted";
    kill(pid, SIGINT);
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
    EXPECT_EQ(readFile(dir.file("check.err")),
              "tarnleague: interrupted; the check of L was not finished (nothing in it changed)\n");
    EXPECT_EQ(namesIn(dir.file("tmp")), std::vector<std::string>());
    EXPECT_EQ(leagueFiles(dir.file("L")), before);
}

// Players whose every game pair scores alike (t000 and t200 play the same game) give the
// test no spread at all; it still decides for elo0 within a few thousand game pairs.
TEST(TarnLeague, TheSequentialTestAcceptsElo0ForPlayersThatPlayAlike) {
    TempDir dir;
    RunResult r = runLeague({"--sprt", "elo0=0", "elo1=20", "alpha=0.05", "beta=0.05", "-c7",
                             "--seed", "5", "t000", "t200"},
                            dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out = lines(r.out);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[2], "Verdict: H0 accepted (elo0)");
    long long pairs = -1;
    ASSERT_EQ(
        std::sscanf(out[1].c_str(), "LLR %*s bounds %*s and %*s after %lld game pairs", &pairs), 1)
        << out[1];
    EXPECT_GE(pairs, 64);  // not on the first unit's evidence alone
    EXPECT_LE(pairs, 4096);
}

// A finished league run again with more players plays only the new pairs, keeps every file
// it had, and reports byte for byte what a league of all the players from the start
// reports; named again, it is the same league.
TEST(TarnLeague, AnExtendedLeagueReportsAsALeagueOfAllItsPlayersFromTheStart) {
    TempDir dir;
    const std::vector<std::string> settings = {"--games", "40", "-c5", "--seed", "7"};
    const std::vector<std::string> first = {"t000", "random", "match"};
    const std::vector<std::string> all = {"t000", "random", "match", "t010", "matchp1"};
    for (bool gauntlet : {false, true}) {
        std::vector<std::string> s = settings;
        if (gauntlet) s.push_back("--gauntlet");
        ASSERT_EQ(runLeague(withArgs(withArgs(s, {"--out", "grown"}), first), dir.path()).status,
                  0);
        std::map<std::string, std::string> before = leagueFiles(dir.file("grown"));
        RunResult grown = runLeague(withArgs(withArgs(s, {"--out", "grown"}), all), dir.path());
        ASSERT_EQ(grown.status, 0) << grown.err;
        size_t newPairs = gauntlet ? 2 : 7;
        EXPECT_EQ(grown.err.substr(0, grown.err.find('\n') + 1),
                  "tarnleague: extending grown with 2 players: " + std::to_string(newPairs) +
                      " new pairs to play\n");
        std::map<std::string, std::string> after = leagueFiles(dir.file("grown"));
        EXPECT_EQ(after.size(), before.size() + 3 * 3 * newPairs);  // 3 units a pair
        for (const auto& [name, text] : before) {
            if (name != "league.plan") {
                EXPECT_EQ(after[name], text) << name;
            }
        }
        RunResult fresh = runLeague(withArgs(withArgs(s, {"--out", "fresh"}), all), dir.path());
        ASSERT_EQ(fresh.status, 0) << fresh.err;
        EXPECT_EQ(withoutCosts(grown.out), withoutCosts(fresh.out)) << gauntlet;
        for (const char* form : {"--csv", "--json"})
            EXPECT_EQ(withoutCosts(runLeague({"--report", "grown", form}, dir.path()).out),
                      withoutCosts(runLeague({"--report", "fresh", form}, dir.path()).out))
                << form;
        // Named again, in other cases (names are taken as the registry spells them).
        const std::vector<std::string> shouted = {"T000", "Random", "MATCH", "t010", "MatchP1"};
        RunResult again = runLeague(withArgs(withArgs(s, {"--out", "grown"}), shouted), dir.path());
        std::string units = gauntlet ? "12 of 12" : "30 of 30";
        EXPECT_EQ(again.err, "tarnleague: resuming grown: " + units + " units finished\n");
        EXPECT_EQ(runLeague({"--check", "grown"}, dir.path()).status, 0);
        removeDir(dir.file("grown"));
        removeDir(dir.file("fresh"));
    }
}

// A league's logs kept plain, compressed or not at all give the same report; compressed logs
// hold the plain logs' games and are checked and replayed alike; --pgn writes one record
// per game whatever the form.
TEST(TarnLeague, LogsPlainCompressedOrNoneReportAlikeAndGameRecordsFollowThem) {
    TempDir dir;
    const std::vector<std::string> league = {"--games", "20",   "-c6",    "--seed",
                                             "3",       "t000", "random", "match"};
    RunResult plain =
        runLeague(withArgs(league, {"--out", "plain", "--pgn", "plain.pgn"}), dir.path());
    ASSERT_EQ(plain.status, 0) << plain.err;
    RunResult none = runLeague(withArgs(league, {"--out", "none", "--logs", "none"}), dir.path());
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(withoutCosts(none.out), withoutCosts(plain.out));
    for (const std::string& name : namesIn(dir.file("none")))
        EXPECT_EQ(name.find(".log"), std::string::npos) << name;
    RunResult checked = runLeague({"--check", "none"}, dir.path());
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(checked.out, "none: 6 units, 0 agree with their logs, 0 disagree, 6 kept no log\n");
    std::string pgn = readFile(dir.file("plain.pgn"));
    size_t records = 0;
    for (size_t at = pgn.find("[Event "); at != std::string::npos; at = pgn.find("[Event ", at + 1))
        records++;
    EXPECT_EQ(records, 3u * 20 * 2);
    EXPECT_EQ(runLeague({"--report", "plain", "--pgn", "again.pgn"}, dir.path()).status, 0);
    EXPECT_EQ(readFile(dir.file("again.pgn")), pgn);
    // A PGN reader of its own (Debian's pgn-extract) reads every record and its result.
    std::string reader = onPath("pgn-extract");
    if (reader.empty() && access("/usr/games/pgn-extract", X_OK) == 0)
        reader = "/usr/games/pgn-extract";
    for (const char* result : {"1-0", "0-1", "1/2-1/2"}) {
        if (reader.empty()) break;
        RunResult read =
            runProgram(reader, {"-s", std::string("-Tr") + result, "plain.pgn"}, "", dir.path());
        EXPECT_EQ(read.status, 0) << read.err;
        size_t tagged = 0, kept = 0;
        for (size_t at = pgn.find(std::string("[Result \"") + result + "\"]");
             at != std::string::npos;
             at = pgn.find(std::string("[Result \"") + result + "\"]", at + 1))
            tagged++;
        for (const std::string& line : lines(read.out)) kept += line.rfind("[Event ", 0) == 0;
        EXPECT_EQ(kept, tagged) << result;
        EXPECT_GT(kept, 0u) << result;
    }

    RunResult gz = runLeague(withArgs(league, {"--out", "gz", "--logs", "gzip", "--pgn", "gz.pgn"}),
                             dir.path());
    if (gz.status == 2 && gz.err.find("no zlib") != std::string::npos)
        GTEST_SKIP() << "this build has no zlib";
    ASSERT_EQ(gz.status, 0) << gz.err;
    EXPECT_EQ(withoutCosts(gz.out), withoutCosts(plain.out));
    EXPECT_EQ(readFile(dir.file("gz.pgn")), pgn);
    long long plainBytes = 0, gzBytes = 0;
    for (const std::string& name : namesIn(dir.file("plain")))
        if (name.find(".log") != std::string::npos) {
            plainBytes += (long long)readFile(dir.file("plain/" + name)).size();
            std::string packed = readFile(dir.file("gz/" + name + ".gz"));
            gzBytes += (long long)packed.size();
            std::string why, unpacked(1 << 20, '\0');
            std::FILE* file = openLogForReading(dir.file("gz/" + name + ".gz"), why);
            ASSERT_NE(file, nullptr) << why;
            unpacked.resize(std::fread(&unpacked[0], 1, unpacked.size(), file));
            std::fclose(file);
            EXPECT_EQ(withoutTimes(unpacked), withoutTimes(readFile(dir.file("plain/" + name))));
        }
    EXPECT_LT(gzBytes * 5, plainBytes);
    EXPECT_EQ(runLeague({"--check", "gz"}, dir.path()).out,
              "gz: 6 units, 6 agree with their logs, 0 disagree\n");
    std::string name = dir.file("gz/u000001.log.gz");
    std::string packed = readFile(name);
    writeFile(name, packed.substr(0, packed.size() - 9) + "123456789");  // same length
    RunResult damaged = runLeague({"--check", "gz"}, dir.path());
    EXPECT_EQ(damaged.status, 1);
    EXPECT_EQ(damaged.err.substr(0, damaged.err.find('\n')),
              "tarnleague: gz/u000001.log.gz: its checksum is not the one its result records");
}

// A unit played again in another form leaves only its new log: a log of the old form that no
// result counts is gone, so that every log in the directory is one that counts.
TEST(TarnLeague, AUnitPlayedAgainLeavesOnlyItsNewLog) {
    TempDir dir;
    ASSERT_EQ(runLeague({"--games", "20", "-c5", "--seed", "3", "--out", "L", "t000", "random"},
                        dir.path())
                  .status,
              0);
    ASSERT_EQ(unlink(dir.file("L/u000001.result").c_str()), 0);  // its log counts no more
    RunResult resumed = runLeague({"--resume", "L", "--logs", "gzip"}, dir.path());
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(
        namesIn(dir.file("L")),
        (std::vector<std::string>{"league.plan", "u000000.cost", "u000000.log", "u000000.result",
                                  "u000001.cost", "u000001.log.gz", "u000001.result"}));
    RunResult verified = runProgram(
        TARNSTAT_BINARY, {"--verify", "L/u000000.log", "L/u000001.log.gz"}, "", dir.path());
    EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
    EXPECT_EQ(runLeague({"--check", "L"}, dir.path()).status, 0);
}

// Off a terminal a run says how it stands every --progress-every seconds, a line each: a
// run held up for longer than that (stopped, then continued) says it as it goes on.
TEST(TarnLeague, OffATerminalAStandingsLineComesEverySoManySeconds) {
    TempDir dir;
    std::vector<std::string> args = {"--games",          "6000", "-c13",  "--seed", "1",    "-j1",
                                     "--progress-every", "1",    "--out", "a",      "t000", "t010"};
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        int err = open("run.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int out = open("run.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv = {const_cast<char*>(TARNLEAGUE_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TARNLEAGUE_BINARY, argv.data());
        _exit(127);
    }
    ASSERT_TRUE(waitUntil([&] { return resultsIn(dir.file("a")) >= 1; })) << "a unit finished";
    kill(pid, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    kill(pid, SIGCONT);
    int status = 0;
    waitpid(pid, &status, 0);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::vector<std::string> err = lines(readFile(dir.file("run.err")));
    ASSERT_GE(err.size(), 1u);
    EXPECT_LE((double)err.size(), seconds);
    std::regex standing(
        "tarnleague: [0-9]+ of 12000 games, [0-9]+ games/s, [0-9:?]+ left"
        "(, leader by score t0[01]0 [0-9.]+%)?");
    for (const std::string& line : err) EXPECT_TRUE(std::regex_match(line, standing)) << line;
    args[1] = "300";
    args[7] = "0";
    args[9] = "b";
    RunResult quiet = runLeague(args, dir.path());
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
}

// --anchor holds the named player at 0 in the joint fit, on a run and on --report alike; a
// name that is no player of the league is a usage error before anything is played.
TEST(TarnLeague, TheAnchorOfTheJointFitIsChosenByName) {
    TempDir dir;
    RunResult r =
        runLeague({"--games", "20", "--seed", "5", "-c5", "random", "match", "t000"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("fit of all games at once, random at 0:"), std::string::npos) << r.out;
    RunResult anchored = runLeague({"--report", "league", "--anchor", "T000"}, dir.path());
    ASSERT_EQ(anchored.status, 0) << anchored.err;
    EXPECT_NE(anchored.out.find("fit of all games at once, t000 at 0:"), std::string::npos);
    // Only the joint fit moves: every line before the standings is the same.
    EXPECT_EQ(anchored.out.substr(0, anchored.out.find("\nStandings")),
              r.out.substr(0, r.out.find("\nStandings")));
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--report", "league", "--anchor", "t010"},
             {"--out", "other", "--anchor", "t010", "random", "match"}}) {
        RunResult bad = runLeague(args, dir.path());
        EXPECT_EQ(bad.status, 2) << args[0];
        EXPECT_EQ(bad.err, "tarnleague: --anchor t010 is no player of this league\n");
        EXPECT_EQ(bad.out, "");
    }
    EXPECT_NE(access(dir.file("other").c_str(), F_OK), 0);
}

// --svg draws the report as one SVG file: well-formed XML that a real renderer draws at the
// size it states, the same file on a run and on --report.
TEST(TarnLeague, ThePictureIsAnSvgFileThatRendersAtItsStatedSize) {
    std::string rsvg = onPath("rsvg-convert");
    if (rsvg.empty()) GTEST_SKIP() << "rsvg-convert is not installed (scripts/deps test)";
    TempDir dir;
    RunResult r = runLeague({"--games", "20", "--seed", "5", "-c5", "--svg", "run.svg", "random",
                             "match", "t000", "t<&>"},
                            dir.path());
    ASSERT_EQ(r.status, 2);  // no player t<&>: nothing drawn
    EXPECT_NE(access(dir.file("run.svg").c_str(), F_OK), 0);
    r = runLeague(
        {"--games", "20", "--seed", "5", "-c5", "--svg", "run.svg", "random", "match", "t000"},
        dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    RunResult again = runLeague({"--report", "league", "--svg", "again.svg"}, dir.path());
    ASSERT_EQ(again.status, 0) << again.err;
    std::string svg = readFile(dir.file("run.svg"));
    EXPECT_EQ(readFile(dir.file("again.svg")), svg);
    // A picture that cannot be written fails the run after the report is out.
    RunResult unwritten = runLeague({"--report", "league", "--svg", "no/such/dir.svg"}, dir.path());
    EXPECT_EQ(unwritten.status, 1);
    EXPECT_EQ(unwritten.err,
              "tarnleague: cannot write no/such/dir.svg: No such file or directory\n");
    EXPECT_EQ(unwritten.out, again.out);
    std::string xmllint = onPath("xmllint");
    if (!xmllint.empty()) {
        EXPECT_EQ(runProgram(xmllint, {"--noout", "run.svg"}, "", dir.path()).status, 0);
    }
    RunResult drawn = runProgram(rsvg, {"-o", "run.png", "run.svg"}, "", dir.path());
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    // The PNG's width and height (big-endian at bytes 16 and 20) are the SVG's.
    std::string png = readFile(dir.file("run.png"));
    ASSERT_GT(png.size(), 24u);
    auto word = [&](size_t at) {
        return ((unsigned)(unsigned char)png[at] << 24) |
               ((unsigned)(unsigned char)png[at + 1] << 16) |
               ((unsigned)(unsigned char)png[at + 2] << 8) | (unsigned)(unsigned char)png[at + 3];
    };
    unsigned width = 0, height = 0;
    ASSERT_EQ(std::sscanf(svg.c_str() + svg.find("<svg"),
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                          "width=\"%u\" height=\"%u\"",
                          &width, &height),
              2);
    EXPECT_EQ(word(16), width);
    EXPECT_EQ(word(20), height);
    EXPECT_GT(width, 0u);
    EXPECT_GT(height, 0u);
    // Every player's name and every score % of the cross table is in it.
    for (const char* text : {">random<", ">match<", ">t000<"})
        EXPECT_NE(svg.find(text), std::string::npos) << text;
    for (const std::string& line : lines(r.out.substr(r.out.find("Score % of the row")))) {
        if (line.empty()) break;
        std::istringstream cells(line);
        std::string cell;
        cells >> cell;
        while (cells >> cell) {
            if (cell.find('.') != std::string::npos) {
                EXPECT_NE(svg.find(">" + cell + "<"), std::string::npos) << cell;
            }
        }
    }
}

namespace {

// Puts bytes in place of a unit's compressed log, with its result made to record their length
// and checksum, as a forger would.
void forgeUnitLog(const std::string& dir, long long unit, const std::string& bytes) {
    std::string log = dir + "/" + unitLogName(unit, LogForm::Gzip);
    writeFile(log, bytes);
    std::string result = readFile(unitResultPath(dir, unit));
    size_t line = result.rfind("\nlog ") + 1;
    result = result.substr(0, line) + "log " + unitLogName(unit, LogForm::Gzip) + " " +
             std::to_string(bytes.size()) + " " + hex16(fnv1a64(bytes.data(), bytes.size())) + "\n";
    writeFile(unitResultPath(dir, unit), result);
}

}  // namespace

// A compressed unit's log is read in the same memory whatever it inflates to, and never
// half-read: a bomb or a cut-off stream forged to pass the length and checksum is named by
// --check and by --pgn, each failing the run, whose records then hold the other units' games.
TEST(TarnLeague, CompressedUnitsAreReadInTheSameMemoryAndNeverHalfRead) {
    TempDir dir;
    ASSERT_EQ(runLeague({"--games", "20", "-c6", "--seed", "3", "--logs", "gzip", "--out", "gz",
                         "t000", "random", "match"},
                        dir.path())
                  .status,
              0);
    RunResult whole = runLeague({"--check", "gz"}, dir.path());
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_EQ(runLeague({"--report", "gz", "--pgn", "whole.pgn"}, dir.path()).status, 0);
    const std::string packed = readFile(dir.file("gz/u000001.log.gz"));
    // Made by gzip(1), so that this process (whose memory a child starts with) holds no 64 MB.
    ASSERT_EQ(runProgram("/bin/sh", {"-c", "head -c 67108864 /dev/zero | gzip -c >bomb.gz"}, "",
                         dir.path())
                  .status,
              0);
    const std::string bomb = readFile(dir.file("bomb.gz"));
    const std::string log = "tarnleague: gz/u000001.log.gz";
    struct Case {
        const char* what;
        std::string bytes;
        std::string checked, recorded;  // the first line of each run's standard error
    } cases[] = {
        {"a bomb of 64 MB", bomb, log + ": its first line is not its unit's LEAGUE_UNIT line",
         "tarnleague: unit 1: its log holds 0 of its 32 games"},
        {"cut off", packed.substr(0, packed.size() / 2), log + ": is not a whole gzip file",
         "tarnleague: cannot read gz/u000001.log.gz: damaged gzip data (cut off before its end); "
         "its games are not in forged.pgn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forgeUnitLog(dir.file("gz"), 1, c.bytes);
        RunResult recorded = runLeague({"--report", "gz", "--pgn", "forged.pgn"}, dir.path());
        EXPECT_EQ(recorded.status, 1);
        EXPECT_EQ(recorded.err,
                  c.recorded + "\ntarnleague: forged.pgn holds 88 of the units' 120 games\n");
        EXPECT_LT(recorded.peakKb, whole.peakKb + UnitMemorySlackKb);
        std::string pgn = readFile(dir.file("forged.pgn"));
        EXPECT_EQ(std::count(pgn.begin(), pgn.end(), '['), 7 * 88);
        RunResult checked = runLeague({"--check", "gz"}, dir.path());
        EXPECT_EQ(checked.status, 1);
        EXPECT_EQ(checked.err.substr(0, checked.err.find('\n')), c.checked);
        EXPECT_LT(checked.peakKb, whole.peakKb + UnitMemorySlackKb);
        unlink(dir.file("gz/league.damaged").c_str());  // the next case starts as the first
    }
}

namespace {

// What stands at a name: "regular 600", "symlink", "fifo", "char device", "directory",
// "none".
std::string kindAt(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return "none";
    if (S_ISLNK(info.st_mode)) return "symlink";
    if (S_ISFIFO(info.st_mode)) return "fifo";
    if (S_ISCHR(info.st_mode)) return "char device";
    if (S_ISDIR(info.st_mode)) return "directory";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", (unsigned)(info.st_mode & 0777));
    return std::string("regular ") + mode;
}

// A reader of a FIFO, started before the writer: cat in a process of its own, its output in a
// file beside the FIFO.
pid_t readFifo(const std::string& fifo) {
    pid_t pid = fork();
    if (pid == 0) {
        int out = open((fifo + ".read").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        execl("/bin/cat", "cat", fifo.c_str(), (char*)nullptr);
        _exit(127);
    }
    return pid;
}

}  // namespace

// --svg and --pgn write what they name as a shell's redirection would, and a regular file
// whole at once: an existing file keeps its mode, a symlink stays and its file is written,
// a FIFO or a device is written through (a full one fails the run, status 1), and a league's
// own file is refused before anything is read. Nothing else at the name changes.
TEST(TarnLeague, OutputFilesAreWrittenAsTheUserNamedThem) {
    TempDir dir;
    ASSERT_EQ(
        runLeague({"--games", "20", "-c5", "--seed", "3", "--out", "L", "t000", "random", "match"},
                  dir.path())
            .status,
        0);
    const std::string plan = readFile(dir.file("L/league.plan"));
    mode_t mask = umask(0);
    umask(mask);
    char made[16];  // what a new file is, as kindAt says it
    std::snprintf(made, sizeof made, "regular %03o", (unsigned)(0666 & ~mask));
    // As root a device node of the test's own, so that nothing outside it is at stake.
    bool root = geteuid() == 0;
    std::string null = root ? "null" : "/dev/null", full = root ? "full" : "/dev/full";
    auto device = [root](unsigned minor) {
        return [root, minor](const std::string& path) {
            if (root) mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor));
        };
    };
    struct Case {
        const char* what;
        std::string target;                            // as named on the command line
        std::function<void(const std::string&)> make;  // what stands there before, given its path
        std::string kind;                              // what stands there after
        std::string written;                           // the file that gets the output, "" for none
        int status;
        std::string err;  // after "tarnleague: "; OPTION and TARGET are put in
    };
    auto regular = [&](mode_t mode) {
        return [mode](const std::string& path) {
            writeFile(path, "old\n");
            chmod(path.c_str(), mode);
        };
    };
    auto nothing = [](const std::string&) {};
    const std::vector<Case> cases = {
        {"a new file", "new", nothing, made, "new", 0, ""},
        {"a regular file", "old", regular(0644), "regular 644", "old", 0, ""},
        {"a file of mode 600", "private", regular(0600), "regular 600", "private", 0, ""},
        {"a symlink", "link",
         [&](const std::string& path) {
             regular(0640)(dir.file("real"));
             symlink("real", path.c_str());
         },
         "symlink", "real", 0, ""},
        {"a FIFO", "fifo", [](const std::string& path) { mkfifo(path.c_str(), 0644); }, "fifo",
         "fifo.read", 0, ""},
        {"a device", null, device(3), "char device", "", 0, ""},
        {"a full device", full, device(7), "char device", "", 1, "CANNOT: No space left on device"},
        {"a directory", "adir", [](const std::string& path) { mkdir(path.c_str(), 0755); },
         "directory", "", 1, "CANNOT: Is a directory"},
        {"the league's plan", "L/league.plan", nothing, made, "", 2,
         "OPTION TARGET: that is one of a league's own files; name another"},
        {"a unit's log", "L/u000000.log", nothing, made, "", 2,
         "OPTION TARGET: that is one of a league's own files; name another"},
        {"a symlink to the league's plan", "planlink",
         [](const std::string& path) { symlink("L/league.plan", path.c_str()); }, "symlink", "", 2,
         "OPTION TARGET: that is one of a league's own files; name another"},
    };
    for (const char* option : {"--svg", "--pgn"}) {
        RunResult fresh = runLeague({"--report", "L", option, "expected"}, dir.path());
        ASSERT_EQ(fresh.status, 0) << fresh.err;
        const std::string expected = readFile(dir.file("expected"));
        ASSERT_FALSE(expected.empty());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(option) + " to " + c.what);
            std::string path = c.target[0] == '/' ? c.target : dir.file(c.target);
            if (c.target[0] != '/' && c.target.compare(0, 2, "L/") != 0) unlink(path.c_str());
            c.make(path);
            pid_t reader = c.kind == "fifo" ? readFifo(path) : 0;
            std::string unit = readFile(dir.file("L/u000000.log"));
            RunResult r = runLeague({"--report", "L", option, c.target}, dir.path());
            if (reader > 0) {
                if (kindAt(path) != "fifo") kill(reader, SIGKILL);  // it waits for no writer
                waitpid(reader, nullptr, 0);
            }
            EXPECT_EQ(r.status, c.status);
            std::string err = c.err;
            if (err.compare(0, 6, "CANNOT") == 0)
                err.replace(0, 6,
                            std::string(option) == "--svg" ? "cannot write TARGET" : "TARGET");
            if (err.find("OPTION") != std::string::npos) err.replace(err.find("OPTION"), 6, option);
            if (err.find("TARGET") != std::string::npos)
                err.replace(err.find("TARGET"), 6, c.target);
            EXPECT_EQ(r.err, err.empty() ? "" : "tarnleague: " + err + "\n");
            EXPECT_EQ(kindAt(path), c.kind);
            if (!c.written.empty()) {
                EXPECT_EQ(readFile(dir.file(c.written)), expected);
            }
            EXPECT_EQ(readFile(dir.file("L/league.plan")), plan);
            EXPECT_EQ(readFile(dir.file("L/u000000.log")), unit);
        }
    }
    // No temporary file is left beside any of them.
    for (const std::string& name : namesIn(dir.path()))
        EXPECT_EQ(name.find(".tmp."), std::string::npos) << name;
}

}  // namespace tarn
