#include "tarnleague.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base.h"
#include "cmdline.h"
#include "distance.h"
#include "ledger.h"
#include "picture.h"
#include "registry.h"
#include "runner.h"
#include "standings.h"
#include "strategy.h"
#include "table.h"
#include "text.h"

// What a step of the control came to: done, or the exit status and the message that say why
// not. The message is printed line by line after the program's name; usage adds the usage
// lines, players the list of players.
struct Status {
    int exit = 0;
    std::string message;
    bool usage = false, players = false;
    bool ok() const { return exit == 0 && message.empty(); }
};

static Status done() {
    return Status();
}

static Status failure(int exit, const std::string& message) {
    Status s;
    s.exit = exit;
    s.message = message;
    return s;
}

static Status usageError(const std::string& message) {
    Status s = failure(UsageStatus, message);
    s.usage = true;
    return s;
}

// Prints a status's message; returns its exit status.
static int finish(const Status& s) {
    size_t at = 0;
    while (at < s.message.size()) {
        size_t end = s.message.find('\n', at);
        if (end == std::string::npos) end = s.message.size();
        std::fprintf(stderr, "tarnleague: %s\n", s.message.substr(at, end - at).c_str());
        at = end + 1;
    }
    if (s.players) std::fputs(leagueStrategyListing().c_str(), stderr);
    if (s.usage) std::fputs(usageText(), stderr);
    return s.exit;
}

// ---------------------------------------------------------------- players

// Resolves every name of the plan to a player, which keeps its name in the plan (as the
// registry spells it). Status 2 for a name no player or two players have, the interactive
// player, or a player named twice.
static Status resolvePlayers(LeaguePlan& plan, std::vector<Strategy*>& players) {
    for (std::string& name : plan.players) {
        Resolution r = resolveStrategyName(name.c_str(), Voice::Companion);
        if (r.lookup != Lookup::Found) {
            Status s = failure(2, r.message);
            s.players = r.listing;
            return s;
        }
        Strategy* player = r.player;
        players.push_back(player);
        if (player->isInteractive())
            return failure(
                2, name + " is the interactive player; a league plays computer players only");
        name = player->name;
        for (size_t j = 0; j + 1 < players.size(); j++)
            if (equalsIgnoreCase(players[j]->name.c_str(), name.c_str()))
                return failure(UsageStatus, name + " is named twice");
    }
    return done();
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

// A plan with more shards than units.
static Status tooManyShards(const LeaguePlan& plan) {
    return failure(UsageStatus, "this league has " + counted(unitCount(plan), "unit") +
                                    " of work: at most as many shards");
}

// Prints one command per shard, each a whole league run of its own directory.
static Status printPlan(const CommandLine& c, const LeaguePlan& plan) {
    if (c.planShards > unitCount(plan)) return tooManyShards(plan);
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
    return done();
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

// The report written, or status 1 when standard output failed.
static Status reportWritten() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return done();
    return failure(1, "cannot write the report");
}

// The index of the anchor's name among the plan's players (without regard to case), -1 for
// the default; a usage status when no player has that name.
static Status findAnchor(const LeaguePlan& plan, const std::string& name, int& anchor) {
    anchor = -1;
    if (name.empty()) return done();
    for (size_t i = 0; i < plan.players.size(); i++)
        if (equalsIgnoreCase(plan.players[i].c_str(), name.c_str())) {
            anchor = (int)i;
            return done();
        }
    return failure(UsageStatus, "--anchor " + name + " is no player of this league");
}

// Prints the report of the finished units (of a sequential test, those it counted), and
// with --svg draws its picture.
static Status printReport(const LeaguePlan& plan, const std::vector<UnitResult>& results,
                          const CommandLine& c) {
    int anchor = -1;
    Status status = findAnchor(plan, c.anchor, anchor);
    if (!status.ok()) return status;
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
    if (c.distance != 0) printDistances(leagueDistances(plan, league, c.distance), stdout);
    status = reportWritten();
    if (!status.ok() || c.svg.empty()) return status;
    int error = writeFileAtomically(c.svg, leaguePicture(league, anchor));
    return error == 0 ? done() : failure(1, "cannot write " + c.svg + ": " + std::strerror(error));
}

// ---------------------------------------------------------------- a run

// "PATH: what the errno value says".
static Status systemFailure(const std::string& path, int error) {
    return failure(1, path + ": " + std::strerror(error));
}

// Creates and locks the league's directory and writes its plan, or checks the plan already
// there: the same league resumes (taking its seed when none was given).
static Status openLeague(const std::string& dir, LeaguePlan& plan, bool seedGiven, bool& resumed) {
    int error = makeDirectory(dir);
    if (error != 0) return failure(1, "cannot make " + dir + ": " + std::strerror(error));
    int lock = lockDirectory(dir, false, error);
    if (lock < 0 && error == EWOULDBLOCK) {
        std::fprintf(stderr, "tarnleague: another run is using %s; waiting for it to end\n",
                     dir.c_str());
        lock = lockDirectory(dir, true, error);
    }
    if (lock < 0) return failure(1, "cannot lock " + dir + ": " + std::strerror(error));
    LeaguePlan there;
    PlanRead read = readPlanFile(dir, there, error);
    resumed = read == PlanRead::Ok;
    if (resumed && !seedGiven) plan.seed = there.seed;
    if (read == PlanRead::Missing) error = writeFileAtomically(planPath(dir), formatPlan(plan));
    if (read == PlanRead::Damaged)
        return failure(1, planPath(dir) + ": is not a plan of tarnleague");
    if (read == PlanRead::Unreadable || error != 0) return systemFailure(planPath(dir), error);
    if (resumed && formatPlan(there) != formatPlan(plan))
        return failure(1, planPath(dir) + ": holds another league: choose another --out");
    return done();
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

// Why a run failed, and that its finished units are kept.
static Status runFailed(const std::string& dir, const RunFailure& f) {
    std::string why;
    if (f.workerPid != 0) {
        int s = f.workerStatus;
        std::string how = WIFSIGNALED(s) ? format("killed by signal %d", WTERMSIG(s))
                                         : format("ended with status %d", WEXITSTATUS(s));
        why = format("worker %d ", f.workerPid) + how;
    } else if (f.unit >= 0) {
        why = unitLogPath(dir, f.unit) + ": " + f.step + ": " + std::strerror(f.error);
    } else {
        why = "cannot " + f.step + " the workers: " + std::strerror(f.error);
    }
    return failure(1, why + "\nfinished units are kept in " + dir + "; run again to go on");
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
// already done.
static Status planRun(const CommandLine& c, const std::string& dir, const LeaguePlan& plan,
                      RunRequest& request, std::vector<UnitResult>& results) {
    tidyDirectory(dir);
    Finished finished;
    int error = readFinished(dir, plan, finished);
    if (error != 0) return failure(1, "cannot read " + dir + ": " + std::strerror(error));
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
    return done();
}

// How a run that did not finish ended.
static Status runStopped(const std::string& dir, RunEnd end, const RunFailure& failure) {
    tidyDirectory(dir);
    if (end == RunEnd::Failed) return runFailed(dir, failure);
    Status s;
    s.exit = 130;
    s.message = "interrupted; finished units are kept: the same command or tarnleague --resume " +
                shellWord(dir) + " goes on";
    return s;
}

// Plays what is left of the league in its directory and prints the report.
static Status playLeague(const CommandLine& c, const std::string& dir, LeaguePlan& plan,
                         std::vector<Strategy*>& players, bool seedGiven) {
    bool resumed = false;
    Status status = openLeague(dir, plan, seedGiven, resumed);
    if (!status.ok()) return status;
    if (!resumed && !seedGiven && plan.choice != StateChoice::All)
        std::fprintf(stderr, "tarnleague: seed %llu (--seed %llu plays this league again)\n",
                     (unsigned long long)plan.seed, (unsigned long long)plan.seed);
    RunRequest request;
    std::vector<UnitResult> results;
    status = planRun(c, dir, plan, request, results);
    if (!status.ok()) return status;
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
    return printReport(plan, results, c);
}

// ---------------------------------------------------------------- --report and --resume

// Reads a directory's plan.
static Status readPlanOf(const std::string& dir, LeaguePlan& plan) {
    int error = 0;
    PlanRead read = readPlanFile(dir, plan, error);
    if (read == PlanRead::Ok) return done();
    if (read == PlanRead::Missing) return failure(1, dir + ": no league here (no league.plan)");
    if (read == PlanRead::Damaged)
        return failure(1, dir + ": league.plan is not a plan of tarnleague");
    return systemFailure(dir, error);
}

// Adds a directory's finished units to the results; refused when it is another league or
// holds a unit already taken from another directory.
static Status gatherDirectory(const std::string& dir, const std::string& firstDir,
                              const LeaguePlan& first, LeaguePlan& plan,
                              std::map<long long, std::string>& taken,
                              std::vector<UnitResult>& results) {
    Finished finished;
    int error = readFinished(dir, plan, finished);
    if (error != 0) return failure(1, "cannot read " + dir + ": " + std::strerror(error));
    if (!sameLeague(first, plan)) return failure(1, dir + " holds another league than " + firstDir);
    for (long long unit : finished.damaged)
        std::fprintf(stderr, "tarnleague: unit %lld in %s is damaged; it is left out\n", unit,
                     dir.c_str());
    for (const UnitResult& r : finished.results) {
        auto [at, fresh] = taken.emplace(r.unit, dir);
        if (!fresh)
            return failure(1, format("unit %lld is in both ", r.unit) + at->second + " and " + dir);
        results.push_back(r);
    }
    return done();
}

// The report over one or several directories (shards of one league).
static Status reportDirectories(const CommandLine& c) {
    LeaguePlan first;
    std::map<long long, std::string> taken;
    std::vector<UnitResult> results;
    for (size_t i = 0; i < c.dirs.size(); i++) {
        LeaguePlan plan;
        Status status = readPlanOf(c.dirs[i], plan);
        if (i == 0) first = plan;
        if (status.ok())
            status = gatherDirectory(c.dirs[i], c.dirs[0], first, plan, taken, results);
        if (!status.ok()) return status;
    }
    long long units = unitCount(first);
    if (first.choice != StateChoice::Sprt && (long long)results.size() < units)
        std::fprintf(stderr,
                     "tarnleague: %lld of the league's %lld units are finished here; the "
                     "report covers those\n",
                     (long long)results.size(), units);
    return printReport(first, results, c);
}

// Plays on in a league's directory, the players and plan taken from its plan file.
static Status resumeDirectory(const CommandLine& c) {
    const std::string& dir = c.dirs[0];
    LeaguePlan plan;
    Status status = readPlanOf(dir, plan);
    if (!status.ok()) return status;
    int anchor = -1;
    status = findAnchor(plan, c.anchor, anchor);
    if (!status.ok()) return status;
    std::vector<Strategy*> players;
    status = resolvePlayers(plan, players);
    if (status.ok()) status = playLeague(c, dir, plan, players, true);
    deletePlayers(players);
    return status;
}

// A new league: its plan from the command line, played in --out (or its shard commands).
static Status runLeague(CommandLine& c) {
    LeaguePlan& plan = c.plan;
    if (!c.seedGiven && plan.choice != StateChoice::All)
        plan.seed = (std::uint64_t)std::time(nullptr);
    if (plan.choice == StateChoice::All) plan.seed = 0;
    if (plan.shards > unitCount(plan)) return tooManyShards(plan);
    std::vector<Strategy*> players;
    Status status = resolvePlayers(plan, players);
    int anchor = -1;
    if (status.ok()) status = findAnchor(plan, c.anchor, anchor);
    if (status.ok())
        status = c.action == Action::Plan ? printPlan(c, plan)
                                          : playLeague(c, c.out, plan, players, c.seedGiven);
    deletePlayers(players);
    return status;
}

// What the command line asks for.
static Status control(int argc, char** argv) {
    CommandLine c;
    std::string message = readCommandLine(argc, argv, processorCount(), c);
    if (!message.empty()) return usageError(message);
    switch (c.action) {
        case Action::Help:
            std::fputs(helpText().c_str(), stdout);
            return done();
        case Action::Version:
            std::printf("tarnleague (%s)\n", versionBanner());
            return done();
        case Action::Report:
            return reportDirectories(c);
        case Action::Resume:
            return resumeDirectory(c);
        default:
            return runLeague(c);
    }
}

int tarnleagueMain(int argc, char** argv) {
    // With TZ unset, the C library looks at the default zone file again at every local time
    // it makes, two per game here; naming that same file keeps the zone and saves the calls.
    if (std::getenv("TZ") == nullptr) setenv("TZ", ":/etc/localtime", 0);
    return finish(control(argc, argv));
}
