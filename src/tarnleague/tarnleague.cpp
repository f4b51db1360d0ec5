#include "tarnleague.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base.h"
#include "ledger.h"
#include "picture.h"
#include "registry.h"
#include "runner.h"
#include "strategy.h"
#include "table.h"
#include "text.h"

static const char* const usage =
    "usage: tarnleague [options] PLAYER PLAYER [PLAYER ...]\n"
    "       tarnleague --resume DIR [-j N] [--csv | --json] [--anchor NAME] [--svg FILE]\n"
    "       tarnleague --report DIR [DIR ...] [--csv | --json] [--anchor NAME] [--svg FILE]\n"
    "options: -cN  --games N  --all  --seed S  --gauntlet  -j N  --out DIR\n"
    "         --sprt elo0=E0 elo1=E1 alpha=A beta=B  --plan N  --shard K/N  --csv  --json\n"
    "         --anchor NAME  --svg FILE\n";

static const char* const defaultOut = "league";

enum class Action { Run, Resume, Report, Plan, Help };

// The command line, read.
struct CommandLine {
    Action action = Action::Run;
    LeaguePlan plan;  // players not yet resolved: the names as typed
    bool seedGiven = false, gamesGiven = false, allGiven = false, sprtGiven = false;
    bool shardGiven = false;
    std::string out = defaultOut;
    std::vector<std::string> dirs;  // of --resume and --report
    int jobs = 0;                   // 0: one per processor
    long long planShards = 0;
    ReportForm form = ReportForm::Text;
    std::string anchor;  // the joint fit's anchor as typed, "" for the default
    std::string svg;     // the picture's file, "" for none
};

// ---------------------------------------------------------------- reading the command line

// Reads a whole word as an unsigned decimal number no greater than most.
static bool readCount(const std::string& word, unsigned long long most, unsigned long long& value) {
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    value = std::strtoull(word.c_str(), nullptr, 10);
    return errno == 0 && value <= most;
}

// Reads a whole word as a finite double.
static bool readReal(const std::string& word, double& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtod(word.c_str(), &end);
    return !word.empty() && end == word.c_str() + word.size() && errno == 0 && std::isfinite(value);
}

// Reads the four words of --sprt, elo0=E0 elo1=E1 alpha=A beta=B in any order.
static bool readSprt(char** words, SprtBounds& b) {
    const char* keys[] = {"elo0=", "elo1=", "alpha=", "beta="};
    double* values[] = {&b.elo0, &b.elo1, &b.alpha, &b.beta};
    bool seen[4] = {};
    for (int w = 0; w < 4; w++) {
        std::string word = words[w];
        int k = 0;
        while (k < 4 && word.compare(0, std::strlen(keys[k]), keys[k]) != 0) k++;
        if (k == 4 || seen[k] || !readReal(word.substr(std::strlen(keys[k])), *values[k]))
            return false;
        seen[k] = true;
    }
    return b.elo0 < b.elo1 && b.alpha > 0 && b.alpha < 1 && b.beta > 0 && b.beta < 1;
}

// Reads "K/N" with 1 <= K <= N.
static bool readShard(const std::string& word, int& shard, int& shards) {
    size_t slash = word.find('/');
    unsigned long long k = 0, n = 0;
    if (slash == std::string::npos || !readCount(word.substr(0, slash), 1000000, k) ||
        !readCount(word.substr(slash + 1), 1000000, n) || k < 1 || k > n)
        return false;
    shard = (int)k;
    shards = (int)n;
    return true;
}

// The value word of an option: the rest of the word (-j8, -c5) or the next word.
static const char* optionValue(int argc, char** argv, int& i, size_t attached) {
    std::string word = argv[i];
    if (attached > 0 && word.size() > attached) return argv[i] + attached;
    return i + 1 < argc ? argv[++i] : nullptr;
}

// Takes up an option that has a value; false, with the message, when the value is bad.
static bool valueOption(const std::string& name, const char* value, CommandLine& c,
                        std::string& message) {
    unsigned long long n = 0;
    bool ok = value != nullptr;
    if (!ok) {
    } else if (name == "-c") {
        ok = readCount(value, Suitsize, n) && n >= 1;
        c.plan.cards = (int)n;
    } else if (name == "-j") {
        ok = readCount(value, 4096, n) && n >= 1;
        c.jobs = (int)n;
    } else if (name == "--games") {
        ok = readCount(value, (unsigned long long)StartStates, n) && n >= 1;
        c.plan.games = (long long)n;
        c.gamesGiven = true;
    } else if (name == "--seed") {
        ok = readCount(value, UINT64_MAX, n);
        c.plan.seed = n;
        c.seedGiven = true;
    } else if (name == "--plan") {
        ok = readCount(value, 1000000, n) && n >= 1;
        c.planShards = (long long)n;
        c.action = Action::Plan;
    } else if (name == "--shard") {
        ok = readShard(value, c.plan.shard, c.plan.shards);
        c.shardGiven = true;
    } else if (name == "--anchor" || name == "--svg") {
        ok = *value != '\0';
        (name == "--anchor" ? c.anchor : c.svg) = value;
    } else if (name == "--out" || name == "--resume") {
        ok = *value != '\0';
        if (name == "--out") c.out = value;
        if (name == "--resume") c.dirs.push_back(value), c.action = Action::Resume;
    }
    if (!ok)
        message = value == nullptr
                      ? name + " needs a value"
                      : name + " cannot take " + value +
                            (name == "-c"        ? " (cards are 1 to 13)"
                             : name == "--games" ? format(" (1 to %lld start states)", StartStates)
                                                 : "");
    return ok;
}

// Takes up a flag; false when the word is none.
static bool flagOption(const std::string& word, CommandLine& c) {
    if (word == "--all")
        c.allGiven = true;
    else if (word == "--gauntlet")
        c.plan.gauntlet = true;
    else if (word == "--csv")
        c.form = ReportForm::Csv;
    else if (word == "--json")
        c.form = ReportForm::Json;
    else if (word == "--report")
        c.action = Action::Report;
    else if (word == "-h" || word == "--help")
        c.action = Action::Help;
    else
        return false;
    return true;
}

// Takes up one option word at argv[i] (and its values); false with the message when bad.
static bool readOption(int argc, char** argv, int& i, CommandLine& c, std::string& message) {
    std::string word = argv[i];
    if (flagOption(word, c)) return true;
    if (word == "--sprt") {
        if (i + 4 >= argc || !readSprt(argv + i + 1, c.plan.sprt)) {
            message =
                "--sprt needs elo0=E0 elo1=E1 alpha=A beta=B, with E0 < E1 and A and B "
                "between 0 and 1";
            return false;
        }
        i += 4;
        c.sprtGiven = true;
        return true;
    }
    for (const char* name : {"-c", "-j"})
        if (word.compare(0, 2, name) == 0)
            return valueOption(name, optionValue(argc, argv, i, 2), c, message);
    for (const char* name :
         {"--games", "--seed", "--plan", "--shard", "--out", "--resume", "--anchor", "--svg"})
        if (word == name) return valueOption(name, optionValue(argc, argv, i, 0), c, message);
    message = "unknown option " + word;
    return false;
}

// Checks that the options go together; the message says why not.
static bool optionsAgree(CommandLine& c, const std::vector<std::string>& words,
                         std::string& message) {
    LeaguePlan& plan = c.plan;
    if (c.action == Action::Report) {
        c.dirs = words;
        if (c.dirs.empty()) message = "--report needs a directory";
        return !c.dirs.empty();
    }
    if (c.action == Action::Resume) {
        if (!words.empty()) message = "--resume takes a directory and no players";
        return words.empty();
    }
    plan.players = words;
    if (words.size() < 2) message = "a league needs two players or more";
    if ((int)c.allGiven + (int)c.gamesGiven + (int)c.sprtGiven > 1)
        message = "choose one of --games, --all and --sprt";
    if (c.sprtGiven && words.size() != 2) message = "--sprt plays exactly two players";
    if (c.sprtGiven && (c.shardGiven || c.action == Action::Plan))
        message = "a sequential test cannot be split into shards";
    if (!message.empty()) return false;
    plan.choice = c.allGiven    ? StateChoice::All
                  : c.sprtGiven ? StateChoice::Sprt
                                : StateChoice::Sample;
    if (plan.choice == StateChoice::Sample && !c.gamesGiven) plan.games = 1000;
    if (plan.choice != StateChoice::Sample) plan.games = 0;
    return true;
}

// Reads the command line; returns -1 to go on, else the exit status.
static int readCommandLine(int argc, char** argv, CommandLine& c) {
    std::vector<std::string> words;
    std::string message;
    for (int i = 1; i < argc && message.empty(); i++) {
        std::string word = argv[i];
        if (word.size() >= 2 && word[0] == '-')
            readOption(argc, argv, i, c, message);
        else
            words.push_back(word);
    }
    if (c.action == Action::Help) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (message.empty()) optionsAgree(c, words, message);
    if (message.empty()) return -1;
    std::fprintf(stderr, "tarnleague: %s\n%s", message.c_str(), usage);
    return 1;
}

// ---------------------------------------------------------------- players

// Resolves every name of the plan to a player, which keeps its name in the plan. Returns -1,
// or the exit status after the message: 2 for a name no player or two players have, or the
// interactive player; 1 for a player named twice.
static int resolvePlayers(LeaguePlan& plan, std::vector<Strategy*>& players) {
    for (std::string& name : plan.players) {
        Strategy* player = nullptr;
        Lookup found = findStrategy(name.c_str(), player);
        if (found == Lookup::Ambiguous) {
            std::fprintf(stderr, "tarnleague: ambiguous definition for strategy \"%s\"\n",
                         name.c_str());
            return 2;
        }
        if (found == Lookup::Unknown) {
            std::fprintf(stderr, "tarnleague: strategy %s is unknown.\n", name.c_str());
            std::fputs("\n Valid strategies listed below:\n", stderr);
            printStrategyHelp(stderr);
            return 2;
        }
        players.push_back(player);
        if (player->isInteractive()) {
            std::fprintf(stderr,
                         "tarnleague: %s is the interactive player; a league plays computer "
                         "players only\n",
                         name.c_str());
            return 2;
        }
        name = player->name;
        for (size_t j = 0; j + 1 < players.size(); j++)
            if (equalsIgnoreCase(players[j]->name.c_str(), name.c_str())) {
                std::fprintf(stderr, "tarnleague: %s is named twice\n", name.c_str());
                return 1;
            }
    }
    return -1;
}

static void deletePlayers(std::vector<Strategy*>& players) {
    for (Strategy* p : players) delete p;
    players.clear();
}

// The processors this process may run on.
static int processorCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? (int)n : 1;
}

// ---------------------------------------------------------------- the plan of shards

// A word as the shell reads it back: quoted unless it is made of safe characters only.
static std::string shellWord(const std::string& word) {
    if (!word.empty() &&
        word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                               "0123456789_-+=/.,:@%") == std::string::npos)
        return word;
    std::string quoted = "'";
    for (char ch : word) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

// Prints one command per shard, each a whole league run of its own directory.
static int printPlan(const CommandLine& c, const LeaguePlan& plan) {
    if (c.planShards > unitCount(plan)) {
        std::fprintf(stderr, "tarnleague: this league has %s of work: at most as many shards\n",
                     counted(unitCount(plan), "unit").c_str());
        return 1;
    }
    for (long long k = 1; k <= c.planShards; k++) {
        std::string command = format("tarnleague --shard %lld/%lld", k, c.planShards);
        if (plan.choice == StateChoice::All)
            command += " --all";
        else
            command +=
                format(" --seed %llu --games %lld", (unsigned long long)plan.seed, plan.games);
        if (plan.gauntlet) command += " --gauntlet";
        command += format(" -c%d --out ", plan.cards) + shellWord(c.out + format("/shard-%lld", k));
        for (const std::string& p : plan.players) command += " " + shellWord(p);
        std::printf("%s\n", command.c_str());
    }
    return 0;
}

// ---------------------------------------------------------------- the report

// The results ordered by unit, for the sequential test.
static std::vector<const UnitResult*> resultsByUnit(const LeaguePlan& plan,
                                                    const std::vector<UnitResult>& results) {
    std::vector<const UnitResult*> byUnit((size_t)unitCount(plan), nullptr);
    for (const UnitResult& r : results)
        if (r.unit >= 0 && r.unit < (long long)byUnit.size()) byUnit[(size_t)r.unit] = &r;
    return byUnit;
}

// The sequential test's outcome: the bounds asked for, the LLR and its bounds, the games.
static void printSprt(const LeaguePlan& plan, const SprtProgress& p) {
    const SprtBounds& b = plan.sprt;
    long long pairs = 0;
    for (long long c : p.counts) pairs += c;
    std::printf("Sequential test of %s against %s: elo0 %s, elo1 %s, alpha %s, beta %s\n",
                plan.players[0].c_str(), plan.players[1].c_str(), format("%g", b.elo0).c_str(),
                format("%g", b.elo1).c_str(), format("%g", b.alpha).c_str(),
                format("%g", b.beta).c_str());
    std::printf("LLR %s, bounds %s and %s, after %s (%s)\n", fixed(p.result.llr, 3).c_str(),
                fixed(p.result.lower, 3).c_str(), fixed(p.result.upper, 3).c_str(),
                counted(pairs, "game pair").c_str(), counted(2 * pairs, "game").c_str());
    const char* verdict = p.result.verdict == SprtVerdict::AcceptH1   ? "H1 accepted (elo1)"
                          : p.result.verdict == SprtVerdict::AcceptH0 ? "H0 accepted (elo0)"
                          : p.exhausted ? "no decision: every start state was played"
                                        : "no decision yet: the test is unfinished";
    std::printf("Verdict: %s\n\n", verdict);
}

// The index of the anchor's name among the plan's players (without regard to case), -1 for
// the default; -2 after a message when no player has that name.
static int findAnchor(const LeaguePlan& plan, const std::string& name) {
    if (name.empty()) return -1;
    for (size_t i = 0; i < plan.players.size(); i++)
        if (equalsIgnoreCase(plan.players[i].c_str(), name.c_str())) return (int)i;
    std::fprintf(stderr, "tarnleague: --anchor %s is no player of this league\n", name.c_str());
    return -2;
}

// Prints the report of the finished units (of a sequential test, those it counted), and
// draws its picture when asked; false after a message when the picture cannot be written.
static bool printReport(const LeaguePlan& plan, const std::vector<UnitResult>& results,
                        const CommandLine& c, int anchor) {
    ReportForm form = c.form;
    League league = emptyLeague(plan);
    if (plan.choice == StateChoice::Sprt) {
        SprtProgress p = sprtProgress(plan, resultsByUnit(plan, results));
        if (form == ReportForm::Text) printSprt(plan, p);
        for (const UnitResult& r : results)
            if (r.unit < p.units) addResult(league, plan, r);
    } else {
        for (const UnitResult& r : results) addResult(league, plan, r);
    }
    printLeague(league, form, stdout, anchor);
    if (c.svg.empty()) return true;
    int error = writeFileAtomically(c.svg, leaguePicture(league, anchor));
    if (error == 0) return true;
    std::fprintf(stderr, "tarnleague: cannot write %s: %s\n", c.svg.c_str(), std::strerror(error));
    return false;
}

// Ends with the report written, or status 1 when standard output failed.
static int reportWritten() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fputs("tarnleague: cannot write the report\n", stderr);
    return 1;
}

// ---------------------------------------------------------------- a run

// Creates and locks the league's directory and writes its plan, or checks the plan already
// there: the same league resumes (taking its seed when none was given). Returns -1, or the
// exit status after a message.
static int openLeague(const std::string& dir, LeaguePlan& plan, bool seedGiven, bool& resumed) {
    int error = makeDirectory(dir);
    if (error != 0) {
        std::fprintf(stderr, "tarnleague: cannot make %s: %s\n", dir.c_str(), std::strerror(error));
        return 1;
    }
    int lock = lockDirectory(dir, false, error);
    if (lock < 0 && error == EWOULDBLOCK) {
        std::fprintf(stderr, "tarnleague: another run is using %s; waiting for it to end\n",
                     dir.c_str());
        lock = lockDirectory(dir, true, error);
    }
    if (lock < 0) {
        std::fprintf(stderr, "tarnleague: cannot lock %s: %s\n", dir.c_str(), std::strerror(error));
        return 1;
    }
    LeaguePlan there;
    PlanRead read = readPlanFile(dir, there, error);
    resumed = read == PlanRead::Ok;
    if (resumed && !seedGiven) plan.seed = there.seed;
    if (read == PlanRead::Missing) error = writeFileAtomically(planPath(dir), formatPlan(plan));
    const char* problem = read == PlanRead::Damaged ? "is not a plan of tarnleague"
                          : read == PlanRead::Unreadable || error != 0 ? std::strerror(error)
                          : resumed && formatPlan(there) != formatPlan(plan)
                              ? "holds another league: choose another --out"
                              : nullptr;
    if (problem == nullptr) return -1;
    std::fprintf(stderr, "tarnleague: %s: %s\n", planPath(dir).c_str(), problem);
    return 1;
}

// The units still to play of the plan's shard, in order; damaged ones are removed (they are
// played again).
static std::vector<long long> unitsToPlay(const std::string& dir, const LeaguePlan& plan,
                                          const Finished& finished) {
    std::set<long long> done;
    for (const UnitResult& r : finished.results) done.insert(r.unit);
    for (long long unit : finished.damaged) {
        std::fprintf(stderr, "tarnleague: unit %lld in %s is damaged; it is played again\n", unit,
                     dir.c_str());
        removeUnit(dir, unit);
    }
    std::vector<long long> todo;
    UnitRange range = shardUnits(plan);
    for (long long u = range.begin; u < range.end; u++)
        if (done.count(u) == 0) todo.push_back(u);
    return todo;
}

// Games of a list of units.
static long long gamesOf(const LeaguePlan& plan, long long begin, long long end) {
    long long games = 0;
    for (long long u = begin; u < end; u++) games += 2LL * planUnit(plan, u).states;
    return games;
}

// Says why a run failed.
static void reportFailure(const std::string& dir, const RunFailure& f) {
    if (f.workerPid != 0) {
        int s = f.workerStatus;
        std::string how = WIFSIGNALED(s) ? format("killed by signal %d", WTERMSIG(s))
                                         : format("ended with status %d", WEXITSTATUS(s));
        std::fprintf(stderr, "tarnleague: worker %d %s\n", f.workerPid, how.c_str());
    } else if (f.unit >= 0) {
        std::fprintf(stderr, "tarnleague: %s: %s: %s\n", unitLogPath(dir, f.unit).c_str(),
                     f.step.c_str(), std::strerror(f.error));
    } else {
        std::fprintf(stderr, "tarnleague: cannot %s the workers: %s\n", f.step.c_str(),
                     std::strerror(f.error));
    }
    std::fprintf(stderr, "tarnleague: finished units are kept in %s; run again to go on\n",
                 dir.c_str());
}

// After a sequential test has decided, removes the units played beyond its decision, so the
// directory holds exactly the games it counted.
static void dropUndecided(const std::string& dir, const LeaguePlan& plan,
                          std::vector<UnitResult>& results) {
    if (plan.choice != StateChoice::Sprt) return;
    SprtProgress p = sprtProgress(plan, resultsByUnit(plan, results));
    if (!p.decided) return;
    std::vector<UnitResult> kept;
    for (const UnitResult& r : results) {
        if (r.unit < p.units)
            kept.push_back(r);
        else
            removeUnit(dir, r.unit);
    }
    results.swap(kept);
}

// The work left in the directory, for the workers: the units still to play and the games
// already done. Returns 0 or the errno value of a directory that cannot be read.
static int planRun(const CommandLine& c, const std::string& dir, const LeaguePlan& plan,
                   RunRequest& request, std::vector<UnitResult>& results) {
    tidyDirectory(dir);
    Finished finished;
    int error = readFinished(dir, plan, finished);
    if (error != 0) return error;
    results = finished.results;
    request.plan = &plan;
    request.dir = dir;
    request.todo = unitsToPlay(dir, plan, finished);
    request.jobs = c.jobs > 0 ? c.jobs : processorCount();
    request.progress = isatty(2) != 0;
    UnitRange range = shardUnits(plan);
    if (plan.choice != StateChoice::Sprt)
        request.totalGames = gamesOf(plan, range.begin, range.end);
    for (const UnitResult& r : results) request.doneGames += 2 * r.states;
    return 0;
}

// Says how a run that did not finish ended; returns its exit status.
static int runStopped(const std::string& dir, RunEnd end, const RunFailure& failure) {
    tidyDirectory(dir);
    if (end == RunEnd::Failed) {
        reportFailure(dir, failure);
        return 1;
    }
    std::fprintf(stderr,
                 "tarnleague: interrupted; finished units are kept: the same command or "
                 "tarnleague --resume %s goes on\n",
                 shellWord(dir).c_str());
    return 130;
}

// Plays what is left of the league in its directory and prints the report. Returns the exit
// status.
static int playLeague(const CommandLine& c, const std::string& dir, LeaguePlan& plan,
                      std::vector<Strategy*>& players, bool seedGiven) {
    bool resumed = false;
    int status = openLeague(dir, plan, seedGiven, resumed);
    if (status >= 0) return status;
    if (!resumed && !seedGiven && plan.choice != StateChoice::All)
        std::fprintf(stderr, "tarnleague: seed %llu (--seed %llu plays this league again)\n",
                     (unsigned long long)plan.seed, (unsigned long long)plan.seed);
    RunRequest request;
    std::vector<UnitResult> results;
    int error = planRun(c, dir, plan, request, results);
    if (error != 0) {
        std::fprintf(stderr, "tarnleague: cannot read %s: %s\n", dir.c_str(), std::strerror(error));
        return 1;
    }
    std::vector<std::uint32_t> states = startStates(plan);
    request.states = &states;
    request.players = players;
    UnitRange range = shardUnits(plan);
    if (resumed)
        std::fprintf(stderr, "tarnleague: resuming %s: %lld of %lld units finished\n", dir.c_str(),
                     (long long)results.size(), range.end - range.begin);
    RunFailure failure;
    RunEnd end = runUnits(request, results, failure);
    if (end != RunEnd::Finished) return runStopped(dir, end, failure);
    dropUndecided(dir, plan, results);
    bool drawn = printReport(plan, results, c, findAnchor(plan, c.anchor));
    int written = reportWritten();
    return written != 0 ? written : drawn ? 0 : 1;
}

// ---------------------------------------------------------------- --report and --resume

// Reads a directory's plan; false after a message.
static bool readPlanOf(const std::string& dir, LeaguePlan& plan) {
    int error = 0;
    PlanRead read = readPlanFile(dir, plan, error);
    if (read == PlanRead::Ok) return true;
    const char* why = read == PlanRead::Missing   ? "no league here (no league.plan)"
                      : read == PlanRead::Damaged ? "league.plan is not a plan of tarnleague"
                                                  : std::strerror(error);
    std::fprintf(stderr, "tarnleague: %s: %s\n", dir.c_str(), why);
    return false;
}

// Adds a directory's finished units to the results; false after a message when it is
// another league or holds a unit already taken from another directory.
static bool gatherDirectory(const std::string& dir, const std::string& firstDir,
                            const LeaguePlan& first, LeaguePlan& plan,
                            std::map<long long, std::string>& taken,
                            std::vector<UnitResult>& results) {
    Finished finished;
    int error = readFinished(dir, plan, finished);
    if (error != 0) {
        std::fprintf(stderr, "tarnleague: cannot read %s: %s\n", dir.c_str(), std::strerror(error));
        return false;
    }
    if (!sameLeague(first, plan)) {
        std::fprintf(stderr, "tarnleague: %s holds another league than %s\n", dir.c_str(),
                     firstDir.c_str());
        return false;
    }
    for (long long unit : finished.damaged)
        std::fprintf(stderr, "tarnleague: unit %lld in %s is damaged; it is left out\n", unit,
                     dir.c_str());
    for (const UnitResult& r : finished.results) {
        auto [at, fresh] = taken.emplace(r.unit, dir);
        if (!fresh) {
            std::fprintf(stderr, "tarnleague: unit %lld is in both %s and %s\n", r.unit,
                         at->second.c_str(), dir.c_str());
            return false;
        }
        results.push_back(r);
    }
    return true;
}

// The report over one or several directories (shards of one league). Returns the status.
static int reportDirectories(const CommandLine& c) {
    LeaguePlan first;
    std::map<long long, std::string> taken;
    std::vector<UnitResult> results;
    for (size_t i = 0; i < c.dirs.size(); i++) {
        LeaguePlan plan;
        if (!readPlanOf(c.dirs[i], plan)) return 1;
        if (i == 0) first = plan;
        if (!gatherDirectory(c.dirs[i], c.dirs[0], first, plan, taken, results)) return 1;
    }
    long long units = unitCount(first);
    if (first.choice != StateChoice::Sprt && (long long)results.size() < units)
        std::fprintf(stderr,
                     "tarnleague: %lld of the league's %lld units are finished here; the "
                     "report covers those\n",
                     (long long)results.size(), units);
    int anchor = findAnchor(first, c.anchor);
    if (anchor == -2) return 2;
    bool drawn = printReport(first, results, c, anchor);
    int written = reportWritten();
    return written != 0 ? written : drawn ? 0 : 1;
}

// Plays on in a league's directory, the players and plan taken from its plan file.
static int resumeDirectory(const CommandLine& c) {
    const std::string& dir = c.dirs.back();
    LeaguePlan plan;
    if (!readPlanOf(dir, plan)) return 1;
    if (findAnchor(plan, c.anchor) == -2) return 2;
    std::vector<Strategy*> players;
    int status = resolvePlayers(plan, players);
    if (status < 0) status = playLeague(c, dir, plan, players, true);
    deletePlayers(players);
    return status;
}

int tarnleagueMain(int argc, char** argv) {
    // With TZ unset, the C library looks at the default zone file again at every local time
    // it makes, two per game here; naming that same file keeps the zone and saves the calls.
    if (std::getenv("TZ") == nullptr) setenv("TZ", ":/etc/localtime", 0);
    CommandLine c;
    int status = readCommandLine(argc, argv, c);
    if (status >= 0) return status;
    if (c.action == Action::Report) return reportDirectories(c);
    if (c.action == Action::Resume) return resumeDirectory(c);
    LeaguePlan& plan = c.plan;
    if (!c.seedGiven && plan.choice != StateChoice::All)
        plan.seed = (std::uint64_t)std::time(nullptr);
    if (plan.choice == StateChoice::All) plan.seed = 0;
    if (plan.shards > unitCount(plan)) {
        std::fprintf(stderr, "tarnleague: this league has %s of work: at most as many shards\n",
                     counted(unitCount(plan), "unit").c_str());
        return 1;
    }
    std::vector<Strategy*> players;
    status = resolvePlayers(plan, players);
    if (status < 0 && findAnchor(plan, c.anchor) == -2) status = 2;
    if (status < 0)
        status = c.action == Action::Plan ? printPlan(c, plan)
                                          : playLeague(c, c.out, plan, players, c.seedGiven);
    deletePlayers(players);
    return status;
}
