// tarnleague with outside players, end to end: the two example programs play as tarn's random
// player does, every kind of forfeit is recorded and the league goes on, a league killed
// outright leaves no player behind and resumes, and what cannot be played is refused first.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace tarn {

namespace {

RunResult runLeague(const std::vector<std::string>& args, const std::string& dir) {
    return runProgram(TARNLEAGUE_BINARY, args, "", dir);
}

std::vector<std::string> withArgs(std::vector<std::string> args,
                                  const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Every occurrence of a text replaced by another.
std::string renamed(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

std::vector<std::string> renamed(std::vector<std::string> words, const std::string& from,
                                 const std::string& to) {
    for (std::string& w : words) w = renamed(w, from, to);
    return words;
}

// The examples under a name as long as random's, so that the report's columns stay put.
const std::string python = "name=py_rnd cmd=python3 arg=" EXAMPLES_DIR "/randomplayer.py";
const std::string cExample = "name=py_rnd cmd=" CRANDOM_BINARY;

// A fake player's definition: its name, its mode and further settings.
std::string fake(const std::string& name, const std::string& mode, const std::string& more = "") {
    return "name=" + name + " cmd=" FAKEPLAYER_BINARY " arg=" + mode + (more.empty() ? "" : " ") +
           more;
}

std::vector<std::string> namesIn(const std::string& dir, const std::string& ending) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > ending.size() &&
                name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                names.push_back(dir + "/" + name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// tarnstat --verify of a league's logs, with the definitions given.
RunResult verified(const std::string& dir, const std::vector<std::string>& definitions) {
    std::vector<std::string> args = {"--verify", "-j2"};
    for (const std::string& d : definitions) args.insert(args.end(), {"--engine", d});
    return runProgram(TARNSTAT_BINARY, withArgs(args, namesIn(dir, ".log")), "", "/tmp");
}

// Whether a live process's command line holds the word.
bool processWith(const std::string& word) {
    bool found = false;
    if (DIR* d = opendir("/proc")) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
            std::string proc = std::string("/proc/") + e->d_name;
            std::string stat = readFile(proc + "/stat");
            size_t end = stat.rfind(')');
            bool zombie = end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'Z';
            found =
                found || (!zombie && readFile(proc + "/cmdline").find(word) != std::string::npos);
        }
        closedir(d);
    }
    return found;
}

// One game of a league's log: its start state, its players, and its FORFEIT line's value.
struct LoggedGame {
    long state = -1;
    std::string a, b, forfeit;
};

std::vector<LoggedGame> gamesOf(const std::string& log) {
    std::vector<LoggedGame> games;
    std::istringstream in(log);
    long seed = -1;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("SEED ", 0) == 0) seed = std::stol(line.substr(5));
        if (line.rfind("START_TIME", 0) == 0) games.push_back({seed, "", "", ""});
        if (games.empty()) continue;
        if (line.rfind("STRATA ", 0) == 0) games.back().a = line.substr(7);
        if (line.rfind("STRATB ", 0) == 0) games.back().b = line.substr(7);
        if (line.rfind("FORFEIT ", 0) == 0) games.back().forfeit = line.substr(8);
    }
    return games;
}

}  // namespace

// An example program that takes the game's numbers and plays random's rule gives built-in
// random's report, but for its name and the time values: in every form, in a round robin, a
// gauntlet with --distance and a sequential test; and tarnstat replays its games.
TEST(OutsidePlayers, TheExamplesGiveTheReportOfTheRandomPlayer) {
    TempDir dir;
    struct Case {
        std::vector<std::string> league;  // "%" for the player
        std::vector<std::string> forms;
    };
    const std::vector<Case> cases = {
        {{"--games", "40", "-c5", "--seed", "4", "-j2", "%", "t000", "match"},
         {"", "--csv", "--json"}},
        {{"--games", "30", "-c5", "--seed", "9", "--gauntlet", "--distance", "12", "%", "exact",
          "t010"},
         {""}},
        {{"--sprt", "elo0=0", "elo1=50", "alpha=0.05", "beta=0.05", "-c5", "--seed", "2", "%",
          "match"},
         {""}},
    };
    int out = 0;
    for (const Case& c : cases) {
        for (const std::string& form : c.forms) {
            std::vector<std::string> extra = {"--out", "builtin" + std::to_string(++out)};
            if (!form.empty()) extra.push_back(form);
            RunResult builtIn =
                runLeague(withArgs(renamed(c.league, "%", "random"), extra), dir.path());
            ASSERT_EQ(builtIn.status, 0) << builtIn.err;
            for (const std::string& engine : {python, cExample}) {
                std::string name = "outside" + std::to_string(++out);
                RunResult outside = runLeague(
                    withArgs(renamed(c.league, "%", "py_rnd"),
                             {"--engine", engine, "--out", name, form.empty() ? "-j2" : form}),
                    dir.path());
                ASSERT_EQ(outside.status, 0) << outside.err;
                EXPECT_EQ(withoutCosts(renamed(outside.out, "py_rnd", "random")),
                          withoutCosts(builtIn.out))
                    << engine << " " << form;
                if (!form.empty()) continue;
                RunResult replay = verified(dir.file(name), {engine});
                EXPECT_EQ(replay.status, 0) << replay.out << replay.err;
                EXPECT_NE(replay.out.find(" runs replay exactly, 0 differ, 0 not checked\n"),
                          std::string::npos)
                    << replay.out;
            }
        }
    }
}

// A gauntlet of random against a player of every kind of forfeit: each one, at the second
// turn of every game whose start state is odd, loses that game by its kind of forfeit, scored
// as the loss of every stake; the log ends it on FORFEIT, the result and the report count it,
// and the league goes on. --check plays every forfeit again where it stands, and tarnstat
// replays the logs.
TEST(OutsidePlayers, EveryKindOfForfeitIsRecordedAndTheLeagueGoesOn) {
    TempDir dir;
    struct Kind {
        std::string player, definition, kind;
    };
    const std::vector<Kind> kinds = {
        {"late", fake("late", "hang@2", "st=1"), "timeout"},
        {"stuck", fake("stuck", "hang@2", "hang=1"), "hang"},
        {"gone", fake("gone", "exit@2"), "exit"},
        {"cheat", fake("cheat", "illegal@2"), "illegal"},
        {"noisy", fake("noisy", "garbage@2"), "garbage"},
        {"binary", fake("binary", "nottext@2"), "garbage"},
        {"chatty", fake("chatty", "flood@2"), "flood"},
        {"sulky", fake("sulky", "error@2"), "error"},
    };
    std::vector<std::string> args = {"--gauntlet", "--games", "6",     "-c5", "--seed",
                                     "3",          "-j4",     "--out", "f",   "random"};
    std::vector<std::string> definitions;
    for (const Kind& k : kinds) {
        args.push_back(k.player);
        definitions.push_back(k.definition);
    }
    for (const std::string& d : definitions) args.insert(args.end(), {"--engine", d});
    RunResult r = runLeague(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;

    std::map<std::string, long long> forfeited;  // by player, from the logs
    long long games = 0;
    for (const std::string& log : namesIn(dir.file("f"), ".log"))
        for (const LoggedGame& g : gamesOf(readFile(log))) {
            games++;
            std::string player = g.a == "random" ? g.b : g.a;
            std::string kind;
            for (const Kind& k : kinds)
                if (k.player == player) kind = k.kind;
            std::string side = g.a == "random" ? "B " : "A ";
            EXPECT_EQ(g.forfeit, g.state % 2 == 1 ? side + kind : "") << player << " " << g.state;
            forfeited[player] += g.state % 2 == 1;
        }
    EXPECT_EQ(games, 2 * 6 * (long long)kinds.size());
    // The report's table of forfeits: each player's own kind, as many as the logs hold.
    size_t table = r.out.find("\nGames lost by forfeit, by kind");
    ASSERT_NE(table, std::string::npos) << r.out;
    std::vector<std::string> rows;
    std::istringstream in(r.out.substr(table + 1));
    for (std::string line; std::getline(in, line) && !line.empty();) rows.push_back(line);
    ASSERT_EQ(rows.size(), 2 + kinds.size() + 1);  // the heading, the header, the players
    const std::vector<std::string> order = {"timeout", "hang",  "exit", "illegal",
                                            "garbage", "flood", "error"};
    for (const Kind& k : kinds) {
        ASSERT_GT(forfeited[k.player], 0) << k.player;
        auto row = std::find_if(rows.begin(), rows.end(), [&](const std::string& line) {
            return line.rfind(k.player + " ", 0) == 0;
        });
        ASSERT_NE(row, rows.end()) << k.player;
        std::istringstream cells(*row);
        std::string name;
        long long total = 0, count = 0;
        cells >> name >> total;
        EXPECT_EQ(total, forfeited[k.player]) << *row;
        for (const std::string& kind : order) {
            cells >> count;
            EXPECT_EQ(count, kind == k.kind ? total : 0) << *row << " " << kind;
        }
    }
    RunResult check = runLeague({"--check", "f", "-j2"}, dir.path());
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out, "f: 8 units, 8 agree with their logs, 0 disagree\n");
    RunResult replay = verified(dir.file("f"), definitions);
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_NE(replay.out.find("Replay: 96 of 96 runs replay exactly, 0 differ, 0 not checked\n"),
              std::string::npos)
        << replay.out;
}

// kill -9 of a running league leaves none of its outside players (nor its workers) behind,
// and the league resumes to the report of a run never interrupted.
TEST(OutsidePlayers, ALeagueKilledOutrightLeavesNoPlayerBehindAndResumes) {
    TempDir dir;
    std::string marker = "marker-" + std::to_string((long)getpid());
    const std::vector<std::string> league = {"--games",
                                             "300",
                                             "-c13",
                                             "--seed",
                                             "6",
                                             "-j2",
                                             "py_rnd",
                                             "c_rand",
                                             "t000",
                                             "--engine",
                                             python + " arg=" + marker,
                                             "--engine",
                                             "name=c_rand cmd=" CRANDOM_BINARY " arg=" + marker};
    RunResult whole = runLeague(withArgs(league, {"--out", "whole"}), dir.path());
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_FALSE(processWith(marker));

    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        dup2(devNull, 2);
        std::vector<std::string> words = withArgs(league, {"--out", "killed"});
        std::vector<char*> argv = {const_cast<char*>(TARNLEAGUE_BINARY)};
        for (std::string& w : words) argv.push_back(&w[0]);
        argv.push_back(nullptr);
        execv(TARNLEAGUE_BINARY, argv.data());
        _exit(127);
    }
    int status = 0;
    bool ended = false;
    waitUntil([&] {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        return ended || namesIn(dir.file("killed"), ".result").size() >= 2;
    });
    ASSERT_FALSE(ended) << "the league ended before it could be killed";
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    EXPECT_TRUE(waitUntil([&] { return !processWith(marker); })) << "a process is left behind";

    RunResult resumed = runLeague({"--resume", "killed"}, dir.path());
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(withoutCosts(resumed.out), withoutCosts(whole.out));
    EXPECT_FALSE(processWith(marker));
}

// What cannot be played is refused before any game: a player that cannot start (leaving no
// league behind), a definition taking a name of tarn's, another definition of a league's
// player; a player that is not replayable is named, plays, and is not checked; --plan's
// commands carry the definitions.
TEST(OutsidePlayers, WhatCannotBePlayedIsRefusedFirst) {
    TempDir dir;
    RunResult missing =
        runLeague({"--games", "8", "-c3", "--engine", "name=p cmd=/no/such/player", "p", "random"},
                  dir.path());
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "tarnleague: player p cannot start: No such file or directory\n");
    EXPECT_TRUE(namesIn(dir.file("league"), ".plan").empty());
    RunResult silent = runLeague(
        {"--games", "8", "-c3", "--engine", fake("p", "silent", "hang=0.2"), "p", "random"},
        dir.path());
    EXPECT_EQ(silent.status, 2);
    EXPECT_EQ(silent.err, "tarnleague: player p cannot start: no answer to hello within 0.2 s\n");
    RunResult taken = runLeague({"--engine", "name=T000 cmd=x", "t000", "random"}, dir.path());
    EXPECT_EQ(taken.status, 2);
    EXPECT_EQ(taken.err.substr(0, taken.err.find('\n')),
              "tarnleague: --engine: T000 is the name of a player of tarn's own");

    const std::vector<std::string> league = {"--games", "20", "-c3", "--seed", "1",
                                             "--out",   "u",  "u",   "random"};
    RunResult played =
        runLeague(withArgs(league, {"--engine", fake("u", "unreplayable")}), dir.path());
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_NE(played.err.find("tarnleague: u is not replayable"), std::string::npos) << played.err;
    RunResult check = runLeague({"--check", "u"}, dir.path());
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out,
              "u: 2 units, 0 agree with their logs, 0 disagree, 2 not checked: a player is not "
              "replayable\n");
    RunResult other = runLeague(withArgs(league, {"--engine", fake("u", "random")}), dir.path());
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.err, "tarnleague: u/league.plan: holds another league: choose another --out\n");

    RunResult plan = runLeague(
        {"--plan", "2", "--seed", "5", "--games", "40", "--engine", python, "py_rnd", "random"},
        dir.path());
    ASSERT_EQ(plan.status, 0) << plan.err;
    EXPECT_EQ(plan.out.substr(0, plan.out.find('\n')),
              "tarnleague --shard 1/2 --seed 5 --games 40 --engine '" + python +
                  "' -c13 --out league/shard-1 py_rnd random");
}

}  // namespace tarn
